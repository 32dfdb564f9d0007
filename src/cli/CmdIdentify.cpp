// identify: finds the module on the port and names it, with the launcher's own logic (polling starts
// at once instead of after three seconds). Prints "<code> <name>", e.g. "72 KT-LIN".
#include "app/Launcher.h"
#include "cli/Cli.h"
#include "form/Settings.h"
#include "link/AsynComm32.h"
#include "link/PortNames.h"

#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace kt::cli {

namespace {

int identify(const Options& opt) {
    if (!opt.port.isEmpty() && comNumber(opt.port) == 0 && !opt.port.startsWith('/')) {
        std::fprintf(
            stderr, "%s\n",
            qPrintable(cliText("msgCliPortName",
                               QStringLiteral("identify: a --port COM nevet (COM3) vagy eszközútvonalat "
                                              "(/dev/ttyUSB0) vár: %1"))
                           .arg(opt.port)));
        return Usage;
    }
    // The launcher remembers the port, the language and the start folder in the settings; naming the
    // module changes none of them, so it works on a copy of the settings.
    const auto real = openSettings(opt);
    QTemporaryDir scratch;
    const QString copy = scratch.filePath("settings.ini");
    if (QFile::exists(real->fileName())) QFile::copy(real->fileName(), copy);
    const auto settings = std::make_unique<SettingsStore>(copy);
    AsynComm32 port;
    usePortMap(port, *settings);
    Launcher launcher(port, *settings);
    identifyModule(opt, launcher, port);

    if (Launcher::isProduct(launcher.productCode())) {
        std::printf("%d %s\n", launcher.productCode(), qPrintable(launcher.form().text("Label10")));
        return Ok;
    }
    const QString where =
        port.devicePath().isEmpty() || port.devicePath() == shortPortName(port.deviceName())
            ? shortPortName(port.deviceName())
            : QStringLiteral("%1 (%2)").arg(shortPortName(port.deviceName()), port.devicePath());
    QString reason;
    if (!port.lastError().isEmpty())
        reason = cliText("msgCliDoctorHint",
                         QStringLiteral(
                             "%1 (a \"ktsetuper-cli doctor\" megmondja, mi az oka és hogyan javítható)"))
                     .arg(port.lastError());
    else if (launcher.productCode() != 0)
        reason = cliText("msgCliUnknownProduct",
                         QStringLiteral(
                             "a(z) %1 porton lévő modul %2 termékkóddal válaszolt, ez nem ismert termék"))
                     .arg(where, QString::number(launcher.productCode()));
    else
        reason = cliText("msgCliNoModuleWithin",
                         QStringLiteral("%2 másodpercen belül nem válaszolt modul ezen: %1"))
                     .arg(where, QString::number(opt.timeoutSeconds));
    std::fprintf(stderr, "identify: %s\n", qPrintable(reason));
    return NoModule;
}

} // namespace

std::unique_ptr<SettingsStore> openSettings(const Options& opt) {
    return opt.settingsFile.isEmpty() ? std::make_unique<SettingsStore>()
                                      : std::make_unique<SettingsStore>(opt.settingsFile);
}

void usePortMap(AsynComm32& port, const SettingsStore& settings) {
    const QString portMap = settings.read("portmap");
    port.setPortResolver([portMap](const QString& name) { return resolvePortName(name, portMap); });
}

int identifyModule(const Options& opt, Launcher& launcher, AsynComm32& port, bool* lowRate) {
    if (!opt.port.isEmpty()) launcher.setPortOverride(opt.port);
    if (!opt.startDir.isEmpty()) launcher.setStartDir(opt.startDir);
    launcher.setFirstTickDelay(0);
    QEventLoop loop;
    QObject::connect(&launcher, &Launcher::replyReceived, &loop, [&] {
        if (launcher.linkState() == Launcher::Polling && Launcher::isProduct(launcher.productCode()))
            loop.quit();
    });
    QTimer::singleShot(int(opt.timeoutSeconds * 1000), &loop, &QEventLoop::quit);
    launcher.activate();
    if (!Launcher::isProduct(launcher.productCode())) loop.exec();
    port.close();
    // The rate alternation leaves the "GPS" box checked when the product answered at 4800 baud.
    if (lowRate) *lowRate = launcher.form().checked("CheckBox21");
    return Launcher::isProduct(launcher.productCode()) ? launcher.productCode() : 0;
}

KT_CLI_COMMAND_ABOUT("identify", "identify", "msgCliAboutIdentify",
                     "a modul megkeresése a porton, termékkódjának és nevének kiírása", identify);

} // namespace kt::cli
