// identify: finds the module on the port and names it, with the launcher's own logic (polling starts
// at once instead of after three seconds). Prints "<code> <name>", e.g. "72 KT-LIN".
#include "cli/Cli.h"
#include "cli/ModuleSession.h"
#include "link/AsynComm32.h"
#include "link/PortNames.h"

#include <cstdio>

namespace kt::cli {

namespace {

int identify(const Options& opt) {
    // A given --port must be a COM name or start with '/'. For example, "COM3" and "/dev/ttyUSB0"
    // pass, but "ttyUSB0" is refused before any port is opened.
    if (!opt.port.isEmpty() && comNumber(opt.port) == 0 && !opt.port.startsWith('/')) {
        std::fprintf(
            stderr, "%s\n",
            qPrintable(cliText("msgCliPortName",
                               QStringLiteral("identify: a --port COM nevet (COM3) vagy eszközútvonalat "
                                              "(/dev/ttyUSB0) vár: %1"))
                           .arg(opt.port)));
        return Usage;
    }
    ModuleSession s(opt);
    s.find();
    const Identification& found = s.found();
    // Only a known product counts as found. Its code and name go to stdout, so scripts can read
    // them.
    if (found.isProduct()) {
        std::printf("%d %s\n", found.code, qPrintable(found.name));
        return Ok;
    }
    const AsynComm32& port = s.port();
    // The short port name is shown alone when there is no device path or the path is that same
    // name. Otherwise it is shown as "short (path)".
    const QString where =
        port.devicePath().isEmpty() || port.devicePath() == shortPortName(port.deviceName())
            ? shortPortName(port.deviceName())
            : QStringLiteral("%1 (%2)").arg(shortPortName(port.deviceName()), port.devicePath());
    QString reason;
    // Reasons are tried in order, and only the first that applies is printed: the port is held by
    // another program, the named port does not exist, another port error (pointing to doctor), the
    // module answered with an unknown product code, or no answer arrived within the timeout.
    if (port.heldElsewhere())
        reason = cliText("msgCliPortTaken", QStringLiteral("a(z) %1 portot egy másik program tartja: %2"))
                     .arg(shortPortName(port.deviceName()), port.lastError());
    else if (!s.missingPort().isEmpty())
        reason = cliText("msgCliNoSuchPort", QStringLiteral("nincs ilyen port: %1")).arg(s.missingPort());
    else if (!port.lastError().isEmpty())
        reason = cliText("msgCliDoctorHint",
                         QStringLiteral(
                             "%1 (a \"ktsetuper-cli doctor\" megmondja, mi az oka és hogyan javítható)"))
                     .arg(port.errorText(cliText));
    else if (found.code != 0)
        reason = cliText("msgCliUnknownProduct",
                         QStringLiteral(
                             "a(z) %1 porton lévő modul %2 termékkóddal válaszolt, ez nem ismert termék"))
                     .arg(where, QString::number(found.code));
    else
        reason = cliText("msgCliNoModuleWithin",
                         QStringLiteral("%2 másodpercen belül nem válaszolt modul ezen: %1"))
                     .arg(where, QString::number(opt.timeoutSeconds));
    // Every failure goes to stderr with the "identify:" prefix and ends with NoModule.
    std::fprintf(stderr, "identify: %s\n", qPrintable(reason));
    return NoModule;
}

} // namespace

KT_CLI_COMMAND_ABOUT("identify", "identify", "msgCliAboutIdentify",
                     "a modul megkeresése a porton, termékkódjának és nevének kiírása", identify);
KT_CLI_HELP("identify", {}, 0, 0, exitCodes({Ok, Usage, NoModule}), "--port /dev/ttyUSB0 identify");

} // namespace kt::cli
