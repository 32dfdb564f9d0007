// Event log readout of 4,096 records at 256000 baud (USB, firmware 8.8) against ktsim pacing its
// replies at the line rate. Prints the measured time, the wire time of the bytes moved (ten bit times
// per byte, both directions; the rate switch frame at 9600 baud) and their ratio. The status window's
// update after a status record is a direct model write in the receive handler (no tick in between).
#include "form/Dialogs.h"
#include "form/Settings.h"
#include "link/AsynComm32.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"
#include "module/engine/EventLog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    constexpr int kRecords = 4096;

    QProcess sim;
    sim.start(KT_SIM_PATH, {"--product", "72", "--firmware", "88", "--events", QString::number(kRecords),
                            "--pace", "--exit-with-parent"});
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) {
        std::fprintf(stderr, "ktsim did not start\n");
        return 1;
    }
    const QString device = QString::fromLocal8Bit(sim.readLine()).trimmed();

    QTemporaryDir dir;
    kt::SettingsStore settings(dir.filePath("settings.ini"));
    kt::ConsoleDialogs dialogs;
    kt::ModuleData m;
    m.productCode = 72;
    m.firmwareVersion = 88;
    m.pendingAction = 255;
    kt::AsynComm32 port;
    port.setPortResolver([](const QString& name) { return name; });
    kt::Engine engine(m, port, settings, dialogs);
    engine.portOverride = device;
    engine.usbConnection = true;
    engine.setNormalRate();
    engine.startTimers();

    QEventLoop loop;
    QObject::connect(&engine, &kt::Engine::eventLogFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(300000, &loop, &QEventLoop::quit);
    QElapsedTimer t;
    t.start();
    kt::startEventLogRead(engine);
    loop.exec();
    const double seconds = t.nsecsElapsed() / 1e9;
    const int rows = engine.eventLogWindow().rowCount("StringGrid1") - 1;
    const int answers = (rows + 4) / 4; // the last answer carries the end mark
    const double wire = 6 * 10.0 / kt::kNormalBaud + answers * (6 + 256) * 10.0 / kt::kHighBaud;
    std::printf("event log %d records in %d requests: measured %.3f s  wire %.3f s  ratio %.4f%s\n", rows,
                answers, seconds, wire, seconds / wire, rows == kRecords ? "" : "  INCOMPLETE");
    sim.terminate();
    sim.waitForFinished(3000);
    return rows == kRecords ? 0 : 1;
}
