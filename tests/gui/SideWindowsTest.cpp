// The side windows as widgets against the module simulator, driven through the module window's menu
// items and the windows' own buttons: status, event log with export and open, the signal chart, the
// monitor, "Event DELETE", and the "monitor" screen scale of the first showing.
#include "gui/SideWindows.h"
#include "form/Dialogs.h"
#include "form/Settings.h"
#include "gui/ModuleWindow.h"
#include "link/AsynComm32.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"
#include "support/SimProcess.h"
#include "windows/MaintenanceWindow.h"
#include "windows/MonitorWindow.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QChartView>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kt;
using namespace kt::gui;

namespace {

// Same polling helper as in the shot tool, with a 15 s default; QTest::qWait keeps the event loop
// and the engine's timers running between checks.
bool waitFor(const std::function<bool()>& done, int ms = 15000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QTest::qWait(20);
    return done();
}

// Members are built in declaration order. dir must come before settings, which takes its file path
// from dir, and m, port, settings and dialogs must come before engine and window. side is created
// only in start(), after the engine has been given to the window, and as the last member it is
// destroyed first.
class SideWindowsWithSim : public ::testing::Test {
protected:
    // The simulator always runs as product 72 with firmware 88, and the model is set to the same
    // values so the engine and the simulator agree; each test adds only its own simulator options.
    void start(const QStringList& simArgs) {
        device = sim.start(QStringList{"--product", "72", "--firmware", "88"} + simArgs);
        ASSERT_FALSE(device.isEmpty()) << "ktsim did not start";
        m.productCode = 72;
        m.firmwareVersion = 88;
        m.pendingAction = 255;
        m.confirmationsOff = true;
        engine.portOverride = device;
        engine.usbConnection = false;
        window.setEngine(&engine);
        m.form.setEnabled("Hibakeress1", true); // "Monitor", as the firmware gating enables it
        // SideWindows is built only after the engine is set on the window and the menu item is
        // enabled, and the timers start last.
        side = std::make_unique<SideWindows>(m, engine, settings, dialogs, dir.path(), window);
        engine.startTimers();
    }
    // Fails with the menu item's name when the window has no such action, instead of dereferencing
    // null.
    void trigger(const char* menuItem) {
        auto* action = window.findChild<QAction*>(menuItem);
        ASSERT_TRUE(action) << menuItem;
        action->trigger();
    }
    // Looks a child up by object name; findChild gives null when there is no child of that name
    // and type, so callers assert where it matters.
    template <class W = QWidget> W* in(SideDialog* d, const char* name) { return d->findChild<W*>(name); }

    test::SimProcess sim;
    QString device;
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath("kt.ini")};
    ScriptedDialogs dialogs;
    ModuleData m;
    AsynComm32 port;
    Engine engine{m, port, settings, dialogs};
    ModuleWindow window{m, dialogs, &settings};
    std::unique_ptr<SideWindows> side;
};

} // namespace

TEST_F(SideWindowsWithSim, StatusWindowPollsAndShowsTheRecordUntilClosed) {
    start({"--status", "0501001582313834301700000000ff00"});
    trigger("Modulllapotmegjelentse1");
    SideDialog* d = side->statusDialog();
    ASSERT_TRUE(d->isVisible());
    // Polling begins as soon as the window opens: the engine's current command is 5 before any
    // record arrives.
    EXPECT_EQ(engine.currentCommand, 5);
    auto* label5 = in<QLabel>(d, "Label5");
    // Waits for a real record: the label must show a "Connect: " value, and one other than 0.
    ASSERT_TRUE(
        waitFor([&] { return label5->text().startsWith("Connect: ") && label5->text() != "Connect: 0"; }));
    EXPECT_EQ(in<QLineEdit>(d, "Edit2")->text(), "Saját hálózatra feljelentkezve");
    EXPECT_EQ(in<QLineEdit>(d, "Edit1")->text(), "Nincs hiba.");
    EXPECT_EQ(engine.statusWindow().value("Gauge1"), 21);
    EXPECT_EQ(engine.statusWindow().items("StatusBar1").value(0), "GSM idő: 18:40");
    // Timer1 turns the status bar to "COM OK" within a second of a record.
    ASSERT_TRUE(
        waitFor([&] { return engine.statusWindow().items("StatusBar1").value(1) == "COM OK"; }, 3000));
    EXPECT_FALSE(engine.statusWindow().checked("StatusBar1"));

    // Closing through BitBtn3 stops the polling: both currentCommand and readBank fall back to 0
    // at once.
    in<QPushButton>(d, "BitBtn3")->click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(engine.currentCommand, 0);
    EXPECT_EQ(engine.readBank, 0);
}

TEST_F(SideWindowsWithSim, EventLogReadExportAndOpenThroughTheButtons) {
    start({"--events", "9"});
    trigger("Naplkiolvassa1");
    SideDialog* d = side->eventLogDialog();
    ASSERT_TRUE(d->isVisible());
    in<QPushButton>(d, "BitBtn2")->click();
    // With 9 events the engine's grid ends at 10 rows, while the view's model below shows 9, one
    // per event.
    ASSERT_TRUE(waitFor([&] {
        return engine.currentCommand == 0 && engine.eventLogWindow().rowCount("StringGrid1") == 10;
    })) << engine.eventLogWindow().rowCount("StringGrid1");
    auto* table = in<QTableView>(d, "StringGrid1");
    ASSERT_TRUE(table);
    // The view's model is updated apart from the engine's grid, so it gets its own wait.
    ASSERT_TRUE(waitFor([&] { return table->model()->rowCount() == 9; }, 2000));
    EXPECT_EQ(table->model()->headerData(0, Qt::Horizontal).toString(), "Esemény");
    EXPECT_EQ(table->model()->index(0, 0).data().toString(), "GSM feljelentkezve");
    EXPECT_EQ(table->model()->index(0, 1).data().toString(), "2026.12.13.   18:40:00");
    EXPECT_FALSE(in<QWidget>(d, "ProgressBar1")->isVisible());

    const QString path = dir.filePath("naplo.csv");
    // The scripted dialogs answer the save dialog with this path.
    dialogs.files = {path};
    in<QPushButton>(d, "BitBtn1")->click();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    // Rows are written with CRLF endings, so splitting on '\n' leaves a trailing '\r' on each line
    // and an empty element after the last one: 1 + 9 + 1 + 1 = 12.
    ASSERT_EQ(lines.size(), 12); // header, nine rows, the separator line, and the end after its line break
    EXPECT_EQ(lines[10], ";;;;;\r");

    // Opening the file again shows the same nine rows.
    engine.eventLogWindow().setRowCount("StringGrid1", 2);
    // The grid was cut to 2 rows, the size it has after an empty read, so the 9 rows can only come
    // back from the opened file.
    dialogs.files = {path};
    in<QPushButton>(d, "BitBtn5")->click();
    ASSERT_TRUE(waitFor([&] { return table->model()->rowCount() == 9; }, 2000));
    EXPECT_EQ(table->model()->index(0, 0).data().toString(), "GSM feljelentkezve");
    in<QPushButton>(d, "BitBtn3")->click();
    EXPECT_FALSE(d->isVisible());
}

// A history of 300 points must give 300 chart points, and point 10 must carry the same value the
// engine holds for it.
TEST_F(SideWindowsWithSim, SignalChartReadsTheHistory) {
    start({"--history", "300"});
    trigger("rer1");
    SideDialog* d = side->maintenanceDialog();
    ASSERT_TRUE(d->isVisible());
    EXPECT_EQ(d->windowTitle(), "Térerő");
    in<QPushButton>(d, "BitBtn2")->click();
    auto* chart = in<QChartView>(d, "Chart1");
    ASSERT_TRUE(chart);
    auto* series = qobject_cast<QLineSeries*>(chart->chart()->series().value(0));
    ASSERT_TRUE(series);
    ASSERT_TRUE(waitFor([&] { return engine.currentCommand == 0 && series->count() == 300; }));
    EXPECT_EQ(series->at(10).y(), engine.historyPoints[10].value);
    // Reading again starts from an empty chart.
    in<QPushButton>(d, "BitBtn2")->click();
    // The series is cleared synchronously by the click, before any new data comes in.
    EXPECT_EQ(series->count(), 0);
    ASSERT_TRUE(waitFor([&] { return engine.currentCommand == 0 && series->count() == 300; }));
}

TEST_F(SideWindowsWithSim, MonitorShowsTheModulesTextAndClosingSwitchesItOff) {
    start({"--monitor-period", "50"});
    // The Edit1 field stays hidden in the monitor window, and the text area fills from the
    // simulator's output every 50 ms.
    trigger("Hibakeress1");
    SideDialog* d = side->monitorDialog();
    ASSERT_TRUE(d->isVisible());
    EXPECT_FALSE(in<QWidget>(d, "Edit1")->isVisible());
    auto* text = in<QPlainTextEdit>(d, "RichEdit1");
    ASSERT_TRUE(waitFor([&] { return text->toPlainText().contains("GSM: +CREG: 0,1"); }));
    // The date line one second after opening.
    ASSERT_TRUE(waitFor([&] { return text->toPlainText().contains("##########"); }, 3000));
    // The widget shows the monitor's whole text with the carriage returns taken out.
    EXPECT_EQ(text->toPlainText(), side->monitor().text().remove(QChar(u'\r')));
    in<QPushButton>(d, "BitBtn1")->click();
    EXPECT_FALSE(d->isVisible());
    // Closing sends command 81 at once, and the test then waits for the engine to go idle again.
    EXPECT_EQ(engine.currentCommand, 81);
    ASSERT_TRUE(waitFor([&] { return engine.currentCommand == 0; }));
}

TEST_F(SideWindowsWithSim, EventDeleteAsksThenEmptiesLogAndHistory) {
    start({"--events", "9", "--history", "300"});
    // The first "no" leaves the engine idle; only the second, answered "yes", starts the delete.
    dialogs.answers = {false};
    trigger("NaplTrerTRLSE1");
    EXPECT_EQ(engine.currentCommand, 0);
    dialogs.answers = {true};
    trigger("NaplTrerTRLSE1");
    ASSERT_TRUE(waitFor(
        [&] { return engine.panel(3) == "Sikeres napló és térerő törlés" && engine.currentCommand == 0; }));
    // One question is asked per trigger, whatever the answer.
    EXPECT_EQ(dialogs.questions.size(), 2);

    trigger("Naplkiolvassa1");
    SideDialog* d = side->eventLogDialog();
    in<QPushButton>(d, "BitBtn2")->click();
    ASSERT_TRUE(waitFor([&] { return engine.currentCommand == 0; }));
    // After the delete, the read gives the empty shape: 2 rows, with the first data cell blank.
    EXPECT_EQ(engine.eventLogWindow().rowCount("StringGrid1"), 2);
    EXPECT_EQ(engine.eventLogWindow().cell("StringGrid1", 1, 1), "");
    d->close();
    // The history is read directly through maintenance() with its window closed, and it must come
    // back empty.
    side->maintenance().read();
    ASSERT_TRUE(waitFor([&] { return engine.currentCommand == 0; }));
    EXPECT_TRUE(engine.historyPoints.isEmpty());
}

TEST_F(SideWindowsWithSim, MonitorSettingZeroHalvesTheScaledWindowsOnceAtTheirFirstShowing) {
    // The setting is written before start(), so it is in place before the side windows are built.
    settings.write("monitor", "0");
    start({});
    struct Opened {
        const char* menuItem;
        SideDialog* dialog;
    };
    const Opened windows[] = {{"Modulllapotmegjelentse1", side->statusDialog()},
                              {"Hibakeress1", side->monitorDialog()},
                              {"Naplkiolvassa1", side->eventLogDialog()}};
    for (const Opened& o : windows) {
        const QSize before = o.dialog->size();
        trigger(o.menuItem);
        ASSERT_TRUE(o.dialog->isVisible()) << o.menuItem;
        // At the first showing each dialog is halved, for example 600x400 to 300x200, and moved to
        // (5,5).
        EXPECT_EQ(o.dialog->size(), before / 2) << o.menuItem;
        EXPECT_EQ(o.dialog->pos(), QPoint(5, 5)) << o.menuItem;
        o.dialog->close();
        // The size is taken after the first showing, so the second showing must keep it rather
        // than halve it again.
        const QSize halved = o.dialog->size();
        trigger(o.menuItem);
        EXPECT_EQ(o.dialog->size(), halved) << "scaled again: " << o.menuItem;
        o.dialog->close();
    }
    // Windows outside the scale keep their size.
    const QSize wiring = side->wiringDialog()->size();
    // The wiring window keeps the size it had before it was shown, unlike the three scaled windows
    // above.
    trigger("Bektsirajz1");
    EXPECT_EQ(side->wiringDialog()->size(), wiring);
    // Product 72 shows the first diagram, loaded from the program's resources.
    auto* diagram = side->wiringDialog()->findChild<QSvgWidget*>("Image1");
    ASSERT_TRUE(diagram);
    EXPECT_TRUE(diagram->renderer()->isValid());
    EXPECT_TRUE(diagram->isVisible());
    side->wiringDialog()->close();
}
