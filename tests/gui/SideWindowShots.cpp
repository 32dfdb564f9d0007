// Pictures of the status window and the event log window against ktsim (a tool, not a test):
//   xvfb-run -a build/tests/gui/side_window_shots OUTDIR
// writes OUTDIR/status-window.png, OUTDIR/event-log-window.png and OUTDIR/wiring-window.png.
#include "form/Dialogs.h"
#include "form/Settings.h"
#include "gui/ModuleWindow.h"
#include "gui/SideWindows.h"
#include "link/AsynComm32.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"
#include "support/SimProcess.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

using namespace kt;

namespace {

// Polls every 20 ms through QTest::qWait, which also runs the event loop, so the engine's timers
// and port traffic keep moving while it waits. The condition is checked once more after the
// deadline, so one that turns true at the last moment still counts.
bool waitFor(const std::function<bool()>& done, int ms = 20000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QTest::qWait(20);
    return done();
}

} // namespace

// ok is chained with &&, so after the first failed wait or save every later grab is skipped, and
// the run ends with "failed" and exit status 1.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // With no argument the pictures go to the current directory; mkpath creates missing parent
    // directories and also succeeds when the directory already exists.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    test::SimProcess sim;
    const QString device = sim.start({"--product", "74", "--firmware", "88", "--events", "40", "--status",
                                      "0501001b8a313834301700002005ff00"});
    // An empty device path means the simulator never came up, so the tool stops before any engine
    // or window is built.
    if (device.isEmpty()) {
        std::fprintf(stderr, "ktsim did not start\n");
        return 1;
    }
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath("kt.ini"));
    ScriptedDialogs dialogs;
    ModuleData m;
    m.productCode = 74;
    m.firmwareVersion = 88;
    m.pendingAction = 255;
    AsynComm32 port;
    Engine engine(m, port, settings, dialogs);
    // The engine is pointed at the device path the simulator reported.
    engine.portOverride = device;
    engine.usbConnection = false;
    gui::ModuleWindow window(m, dialogs, &settings);
    window.setEngine(&engine);
    gui::SideWindows side(m, engine, settings, dialogs, dir.path(), window);
    engine.startTimers();

    window.findChild<QAction*>("Modulllapotmegjelentse1")->trigger();
    // The picture waits until the second status-bar field reads "COM OK", so it shows a polled
    // record rather than the empty window.
    bool ok = waitFor([&] { return engine.statusWindow().items("StatusBar1").value(1) == "COM OK"; });
    // A short pause lets pending repaints land before the window is grabbed.
    QTest::qWait(300);
    ok = ok && side.statusDialog()->grab().save(QDir(out).filePath("status-window.png"));
    side.statusDialog()->close();
    QTest::qWait(300);

    window.findChild<QAction*>("Naplkiolvassa1")->trigger();
    side.eventLogDialog()->findChild<QPushButton*>("BitBtn2")->click();
    // The simulator holds 40 events, and the grid keeps one row more than there are events (9
    // events give 10 rows in the widget test), so more than 40 rows means every event has arrived;
    // currentCommand back at 0 means the read is over.
    ok = ok && waitFor([&] {
             return engine.currentCommand == 0 && engine.eventLogWindow().rowCount("StringGrid1") > 40;
         });
    QTest::qWait(300);
    ok = ok && side.eventLogDialog()->grab().save(QDir(out).filePath("event-log-window.png"));
    side.eventLogDialog()->close();
    m.productCode = 72; // product 74 has no diagram
    window.findChild<QAction*>("Bektsirajz1")->trigger();
    QTest::qWait(300);
    ok = ok && side.wiringDialog()->grab().save(QDir(out).filePath("wiring-window.png"));
    // The exit status is 0 only when all three pictures were saved.
    std::fprintf(stderr, "%s\n", ok ? "written" : "failed");
    return ok ? 0 : 1;
}
