// ktsetuper: the configuration tool. Creates every window at start, the main window first, and runs
// until the main window closes (closing a product window closes it too).
//
//   ktsetuper [--settings FILE] [--start-dir DIR] [--simulate [CODE]]
//
// --simulate starts the module simulator (ktsim) for product CODE (default 72) on a pseudo-terminal
// and runs the program against it, with settings of its own so the user's stored port stays as it is.
#include "app/Launcher.h"
#include "form/Settings.h"
#include "gui/AppIcon.h"
#include "gui/MainWindow.h"
#include "link/AsynComm32.h"
#include "link/PortNames.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

// The simulator binary: $KT_SIM, beside this program, in the build tree (build/src/gui -> build/sim),
// or on the PATH.
QString findSimulator() {
    const QString env = qEnvironmentVariable("KT_SIM");
    if (!env.isEmpty()) return env;
    const QDir here(QCoreApplication::applicationDirPath());
    for (const QString& candidate :
         {here.filePath("ktsim"), here.filePath("../../sim/ktsim"), here.filePath("../sim/ktsim")}) {
        const QFileInfo fi(candidate);
        if (fi.isFile() && fi.isExecutable()) return fi.canonicalFilePath();
    }
    return QStandardPaths::findExecutable("ktsim");
}

// Starts ktsim and returns its device path ("" with a reason in `error` on failure).
QString startSimulator(QProcess& sim, int code, QString& error) {
    const QString exe = findSimulator();
    if (exe.isEmpty()) {
        error = "the module simulator ktsim was not found (set KT_SIM to its path)";
        return {};
    }
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(exe, {"--product", QString::number(code), "--exit-with-parent"});
    if (!sim.waitForStarted(3000)) {
        error = QStringLiteral("cannot start %1: %2").arg(exe, sim.errorString());
        return {};
    }
    for (int i = 0; i < 100 && !sim.canReadLine(); ++i)
        sim.waitForReadyRead(50);
    const QString path = QString::fromLocal8Bit(sim.readLine()).trimmed();
    if (path.isEmpty()) error = "the module simulator did not start";
    return path;
}

} // namespace

int main(int argc, char** argv) {
    // "--simulate CODE" takes an optional value; the parser knows only required ones.
    QStringList args;
    int simulateCode = 0;
    for (int i = 0; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == "--simulate" || a.startsWith("--simulate=")) {
            simulateCode = 72;
            QString value = a.section('=', 1);
            if (value.isEmpty() && i + 1 < argc && QString::fromLocal8Bit(argv[i + 1]).toInt() > 0)
                value = QString::fromLocal8Bit(argv[++i]);
            if (!value.isEmpty()) simulateCode = value.toInt();
            if (simulateCode <= 0 || simulateCode > 255) {
                std::fprintf(stderr, "ktsetuper: --simulate takes a product code (72 to 76)\n");
                return 1;
            }
            continue;
        }
        args << a;
    }

    QApplication app(argc, argv);
    QApplication::setOrganizationName("GSM");
    QApplication::setApplicationName("KT-SETUPER");
    QApplication::setApplicationVersion(KT_VERSION_STRING);
    // Lets the desktop match the windows to the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName(kt::gui::kAppId);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "KT-SETUPER: configuration and service tool for KT modules.\n"
        "--simulate [CODE]  run against the module simulator (product CODE, default 72)");
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption settingsOpt("settings", "Settings file to use instead of the user's.", "FILE");
    const QCommandLineOption startDirOpt("start-dir", "Folder of the program's own files.", "DIR");
    parser.addOptions({settingsOpt, startDirOpt});
    parser.process(args);

    QProcess sim;
    QString simPath, simError;
    if (simulateCode) simPath = startSimulator(sim, simulateCode, simError);

    QString settingsFile = parser.value(settingsOpt);
    if (settingsFile.isEmpty() && simulateCode) {
        settingsFile = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                           .filePath("GSM/KT-SETUPER-simulate.ini");
    }
    auto settings = settingsFile.isEmpty() ? std::make_unique<kt::SettingsStore>()
                                           : std::make_unique<kt::SettingsStore>(settingsFile);
    // The simulator's device is the module's port for every window of this run.
    if (!simPath.isEmpty()) settings->write("comport", simPath);

    QString startDir = parser.value(startDirOpt);
    if (startDir.isEmpty()) startDir = kt::defaultStartDir();
    QDir().mkpath(startDir);

    kt::AsynComm32 port;
    const QString portMap = settings->read("portmap");
    port.setPortResolver([portMap](const QString& name) { return kt::resolvePortName(name, portMap); });
    kt::Launcher launcher(port, *settings);
    launcher.setStartDir(QFileInfo(startDir).absoluteFilePath());

    // Every window exists from the start, the main window first; the product windows stay hidden until
    // the hand-over opens one of them. Closing a product window ends the program.
    kt::gui::Windows windows(launcher, *settings,
                             [portMap](const QString& name) { return kt::resolvePortName(name, portMap); });
    QObject::connect(&windows, &kt::gui::Windows::ended, &app, &QCoreApplication::quit);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&] {
        port.close();
        if (sim.state() != QProcess::NotRunning) {
            sim.terminate();
            sim.waitForFinished(2000);
        }
    });

    windows.main().show();
    // Start-up measurement (bench/): leave as soon as the main window is up.
    if (qEnvironmentVariableIsSet("KT_EXIT_AFTER_SHOWN"))
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    if (!simError.isEmpty()) launcher.form().setText("PortStatus", simError);
    return app.exec();
}
