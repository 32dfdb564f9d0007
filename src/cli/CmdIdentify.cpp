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
    if (!opt.port.isEmpty() && comNumber(opt.port) == 0 && !opt.port.startsWith('/')) {
        std::fprintf(stderr, "identify: --port takes a COM name (COM3) or a device path (/dev/ttyUSB0): %s\n",
                     qPrintable(opt.port));
        return Usage;
    }
    ModuleSession s(opt);
    s.find();
    const Identification& found = s.found();
    if (found.isProduct()) {
        std::printf("%d %s\n", found.code, qPrintable(found.name));
        return Ok;
    }
    const AsynComm32& port = s.port();
    const QString where =
        port.devicePath().isEmpty() || port.devicePath() == shortPortName(port.deviceName())
            ? shortPortName(port.deviceName())
            : QStringLiteral("%1 (%2)").arg(shortPortName(port.deviceName()), port.devicePath());
    QString reason;
    if (!port.lastError().isEmpty())
        reason = port.lastError() + " (\"ktsetuper-cli doctor\" tells why and how to fix it)";
    else if (found.code != 0)
        reason =
            QStringLiteral("the module on %1 answered with product code %2, which is not a known product")
                .arg(where)
                .arg(found.code);
    else
        reason = QStringLiteral("no module answered on %1 within %2 s").arg(where).arg(opt.timeoutSeconds);
    std::fprintf(stderr, "identify: %s\n", qPrintable(reason));
    return NoModule;
}

} // namespace

KT_CLI_COMMAND("identify", "identify  find the module on the port and print its product code and name",
               identify);

} // namespace kt::cli
