// Every way out of a module window's dialog runs its leave logic, on the offscreen platform with the
// engine on a fake port: the exit button, Escape, the title bar's close (a close event) and the module
// window closing. A window that stopped the module's GSM program sends monitor off (81) and, once the
// module confirms, the frame that ends pass-through; the status window stops its polling. The firmware
// window asks before a running download is stopped, and no menu item restarts one. The event log's
// map view opens once per selection.
#include "../support/FakePort.h"
#include "form/Dialogs.h"
#include "form/FormModel.h"
#include "form/Settings.h"
#include "gui/FirmwareWindowView.h"
#include "gui/LeavingDialog.h"
#include "gui/MaintenanceViews.h"
#include "gui/ModuleWindow.h"
#include "gui/QtDialogs.h"
#include "gui/SideWindows.h"
#include "link/Frame.h"
#include "module/config/HandOver.h"
#include "module/config/ModuleData.h"
#include "module/config/Opening.h"
#include "module/engine/Engine.h"
#include "module/engine/Maintenance.h"
#include "windows/EventLogWindow.h"
#include "windows/FirmwareWindow.h"
#include "windows/MaintenanceWindows.h"
#include "windows/MonitorWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace kt;

namespace {

enum class Way { ExitButton, Escape, CloseEvent, ModuleWindowCloses };

const char* wayName(Way w) {
    switch (w) {
    case Way::ExitButton:
        return "exit button";
    case Way::Escape:
        return "Escape";
    case Way::CloseEvent:
        return "close event";
    case Way::ModuleWindowCloses:
        return "module window closes";
    }
    return "";
}

const QByteArray kMonitorOff = buildFrame(0x00, 0xFB, 0x00, 0x00);

class LeavePaths : public ::testing::Test {
public:
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath("kt.ini")};
    ScriptedDialogs dialogs;
    ModuleData m;
    test::FakePort port;
    Engine e{m, port, settings, dialogs};
    std::unique_ptr<gui::ModuleWindow> window;
    std::unique_ptr<gui::SideWindows> side;

    LeavePaths() {
        createModuleWindow(m);
        applyHandOver(m, 74);
        m.pendingAction = 255;
        m.firmwareVersion = 88;
        settings.write("Language", "0");
        window = std::make_unique<gui::ModuleWindow>(m, dialogs, &settings);
        side = std::make_unique<gui::SideWindows>(m, e, settings, dialogs, dir.path(), *window);
        e.openPortNow();
    }
    ~LeavePaths() override {
        side.reset();
        window.reset();
    }

    void leave(QDialog* d, Way way, const char* exitButton) {
        switch (way) {
        case Way::ExitButton: {
            auto* b = d->findChild<QPushButton*>(exitButton);
            ASSERT_TRUE(b) << exitButton;
            b->click();
            break;
        }
        case Way::Escape:
            QTest::keyClick(d, Qt::Key_Escape);
            break;
        case Way::CloseEvent: {
            QCloseEvent event;
            QApplication::sendEvent(d, &event);
            break;
        }
        case Way::ModuleWindowCloses:
            gui::LeavingDialog::leaveAll(window.get());
            break;
        }
    }
    // Ticks until `frame` has been written since the last clear (a few ticks at most).
    bool sentSoon(const QByteArray& frame) {
        for (int t = 0; t < 50 && !port.written.contains(frame); ++t)
            e.adasTimer();
        return port.written.contains(frame);
    }
};

// Each window that stopped the module's GSM program: opening it, the dialog and its exit button.
struct PassThroughWindow {
    const char* name;
    std::function<QDialog*(LeavePaths&)> open;
    const char* exitButton;
};

TEST_F(LeavePaths, EveryWayOutOfAPassThroughWindowEndsPassThrough) {
    GsmInfoWindow gsmInfo(e);
    SmsCentreWindow smsCentre(e, dialogs, settings);
    MessageWindow message(e);
    gui::GsmInfoView gsmInfoView(gsmInfo, window.get());
    gui::SmsCentreView smsCentreView(smsCentre, window.get());
    gui::MessageView messageView(message, window.get());
    const PassThroughWindow windows[] = {
        {"GSM information after Újraolvasás",
         [&](LeavePaths&) -> QDialog* {
             gsmInfoView.openWindow();
             gsmInfoView.findChild<QPushButton*>("BitBtn1")->click();
             return &gsmInfoView;
         },
         "BitBtn3"},
        {"SMS centre",
         [&](LeavePaths&) -> QDialog* {
             smsCentreView.openWindow();
             smsCentreView.findChild<QPushButton*>("Button1")->click();
             smsCentreView.findChild<QPushButton*>("Button4")->click();
             return &smsCentreView;
         },
         "Button5"},
        {"balance message",
         [&](LeavePaths&) -> QDialog* {
             messageView.openWindow();
             return &messageView;
         },
         "BitBtn3"},
        {"Monitor+AT",
         [&](LeavePaths& f) -> QDialog* {
             f.side->monitor().open(MonitorWindow::Mode::MonitorAt); // as "Monitor+AT" does
             f.side->monitorDialog()->showModal();
             return f.side->monitorDialog();
         },
         "BitBtn1"},
        {"Monitor",
         [&](LeavePaths& f) -> QDialog* {
             f.side->monitor().open(MonitorWindow::Mode::Monitor); // as "Monitor" does
             f.side->monitorDialog()->showModal();
             return f.side->monitorDialog();
         },
         "BitBtn1"},
    };
    for (const PassThroughWindow& w : windows) {
        for (Way way : {Way::ExitButton, Way::Escape, Way::CloseEvent, Way::ModuleWindowCloses}) {
            SCOPED_TRACE(std::string(w.name) + " / " + wayName(way));
            QDialog* d = w.open(*this);
            ASSERT_TRUE(d && d->isVisible());
            for (int t = 0; t < 20; ++t)
                e.adasTimer(); // the function runs: the module's GSM program is stopped
            port.written.clear();
            leave(d, way, w.exitButton);
            EXPECT_FALSE(d->isVisible());
            ASSERT_TRUE(sentSoon(kMonitorOff)) << "monitor off";
            port.inject(buildFrame(0xAB, 0xAC, 0x00, 0x00));
            EXPECT_EQ(port.written.last(), leavePassThroughFrame()) << "pass-through ended";
            EXPECT_EQ(e.currentCommand, 0);
        }
    }
}

TEST_F(LeavePaths, EveryWayOutOfTheStatusWindowStopsItsPolling) {
    for (Way way : {Way::ExitButton, Way::Escape, Way::CloseEvent, Way::ModuleWindowCloses}) {
        SCOPED_TRACE(wayName(way));
        side->statusDialog()->showModal(); // as "Modul állapot megjelenítése" does
        QDialog* d = side->statusDialog();
        ASSERT_TRUE(d->isVisible());
        EXPECT_EQ(e.currentCommand, 5);
        leave(d, way, "BitBtn3");
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(e.currentCommand, 0);
        port.written.clear();
        for (int t = 0; t < 50; ++t)
            e.adasTimer();
        EXPECT_TRUE(port.written.isEmpty()) << "no status read after leaving";
    }
}

// A download under way: opening the window again shows it as it is, no menu item restarts the
// download or turns it into an identification, and leaving asks first; stopping is "Kilépés".
TEST_F(LeavePaths, FirmwareWindowDuringADownload) {
    FirmwareWindow logic(e, dialogs, settings, nullptr);
    gui::FirmwareWindowView view(logic, window.get());
    for (Way way : {Way::Escape, Way::CloseEvent}) {
        SCOPED_TRACE(wayName(way));
        e.currentCommand = 1101; // image blocks going out
        logic.open();
        ASSERT_TRUE(view.isVisible());
        EXPECT_EQ(e.currentCommand, 1101) << "shown as it is";
        logic.openForFpga(true);
        logic.fpgaTest();
        EXPECT_FALSE(logic.downloadStart(true));
        EXPECT_EQ(e.currentCommand, 1101) << "no menu item restarts the download";

        dialogs.questions.clear();
        dialogs.answers = {false};
        leave(&view, way, nullptr);
        EXPECT_EQ(dialogs.questions.size(), 1);
        EXPECT_TRUE(view.isVisible()) << "not stopped: the window stays";
        EXPECT_EQ(e.currentCommand, 1101);

        dialogs.answers = {true};
        leave(&view, way, nullptr);
        EXPECT_FALSE(view.isVisible());
        EXPECT_EQ(e.currentCommand, 0) << "stopped as by Kilépés";
    }
    // Without a download the window leaves without asking; the next opening identifies again.
    logic.open();
    EXPECT_EQ(e.currentCommand, 1099);
    dialogs.questions.clear();
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(view.isVisible());
    EXPECT_TRUE(dialogs.questions.isEmpty());
}

// Leaving during the voice menu that follows the image: the upload stops while its command still
// runs, so its gauge goes and the next download starts from a clean state.
TEST_F(LeavePaths, LeavingDuringTheVoiceMenuStopsItsUpload) {
    FirmwareWindow logic(e, dialogs, settings, nullptr);
    gui::FirmwareWindowView view(logic, window.get());
    logic.open();
    ASSERT_TRUE(view.isVisible());
    e.voice.forFirmware = true; // the voice menu's upload under way
    e.currentCommand = 1000;
    m.form.setVisible("Gauge1", true);
    ASSERT_TRUE(logic.downloading());
    dialogs.answers = {true};
    leave(&view, Way::Escape, nullptr);
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(e.currentCommand, 0);
    EXPECT_FALSE(m.form.visible("Gauge1")) << "the gauge stays";
    EXPECT_FALSE(e.voice.forFirmware);
    EXPECT_FALSE(logic.downloading());
}

// Closing the monitor window while the monitor runs: monitor off goes at the next tick, not after the
// wait the monitoring is in (up to 50 ticks), so it and the leave frame are out before the port closes.
TEST_F(LeavePaths, ClosingTheMonitorSwitchesItOffAtTheNextTick) {
    side->monitor().open(MonitorWindow::Mode::Monitor);
    side->monitorDialog()->showModal();
    for (int t = 0; t < 5 && port.written.isEmpty(); ++t)
        e.adasTimer();
    port.inject(buildFrame(0xAB, 0xAC, 0x00, 0x00));
    ASSERT_EQ(e.currentCommand, 82);
    for (int t = 0; t < 10 && e.waitTicks <= 40; ++t)
        e.adasTimer(); // the monitoring's step: it waits its 50 ticks
    ASSERT_GT(e.waitTicks, 40);
    port.written.clear();
    leave(side->monitorDialog(), Way::ModuleWindowCloses, "BitBtn1");
    e.adasTimer();
    ASSERT_EQ(port.written.size(), 1);
    EXPECT_EQ(port.written[0], kMonitorOff);
}

// "Download Start" names the stored image of the processor the identification reported, not the first
// image of the store.
TEST_F(LeavePaths, DownloadStartNamesTheImageOfTheReportedProcessor) {
    const QString folder = dir.filePath("fw");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile ini(folder + "/firmware.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(
        "[10]\nfile=a.hex\nversion=88\nlabel=8.8_J10\n[13]\nfile=b.hex\nversion=89\nlabel=8.9_Harvell\n");
    ini.close();
    settings.write("FirmwareDir", folder);
    FirmwareWindow logic(e, dialogs, settings, nullptr);
    const QString plain = logic.form().caption("Button1");
    logic.open();
    EXPECT_EQ(logic.form().caption("Button1"), plain) << "no processor reported yet";
    // The identification's answer, as the engine writes it.
    e.firmware.processorCode = 13;
    logic.form().setCaption("Label2", "Processor: J10/Harvell");
    EXPECT_EQ(logic.form().caption("Button1"), plain + " (8.9_Harvell)");
}

// The SIM PIN and the three PC security code prompts are hidden input boxes; the Qt one echoes
// nothing of what is typed.
TEST_F(LeavePaths, SecretsAreTypedIntoHiddenInputBoxes) {
    MaintenanceActions actions(e, dialogs);
    dialogs.inputs = {QString("1234")};
    actions.pinOff();
    dialogs.inputs = {QString("old"), QString("new"), QString("new")};
    actions.pcCode();
    EXPECT_EQ(dialogs.secretPrompts,
              (QStringList{"Adja meg a SIM kártya PIN kódját:", "Please give me Security PC OLD code",
                           "Please give me Security PC NEW code", "Repeat security CODE"}));
    for (const QString& shown : dialogs.messages)
        for (const char* secret : {"1234", "old", "new"})
            EXPECT_FALSE(shown.contains(QLatin1String(secret))) << shown.toStdString();

    gui::QtDialogs qt;
    std::optional<QLineEdit::EchoMode> echo;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&echo] {
        if (auto* input = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
            echo = input->textEchoMode();
            input->setTextValue("4321");
            input->accept();
        }
    });
    answer.start(10);
    EXPECT_EQ(qt.secretBox("PIN kód kikapcsolás", "Adja meg a SIM kártya PIN kódját:"), QString("4321"));
    EXPECT_EQ(echo, QLineEdit::Password);
}

// "FPGA download teszt" on a closed port opens it and sends the FPGA frame before the version query.
TEST_F(LeavePaths, FpgaTestOpensTheClosedPortFirst) {
    FirmwareWindow logic(e, dialogs, settings, nullptr);
    port.close();
    e.portActive = false;
    port.written.clear();
    logic.fpgaTest();
    EXPECT_TRUE(port.isOpen());
    ASSERT_FALSE(port.written.isEmpty());
    EXPECT_EQ(port.written.first(), buildFrame(0x00, 0xF9, 0xAA, 0x00));
    EXPECT_EQ(e.currentCommand, 99);
}

// The map view of product 76 opens the browser once per selected record, whether the selection
// came from the mouse or the keyboard.
TEST_F(LeavePaths, MapViewOpensOncePerSelection) {
    m.productCode = 76;
    FormModel& log = e.eventLogWindow();
    log.setRowCount("StringGrid1", 3);
    for (int row = 1; row <= 2; ++row) {
        log.setCell("StringGrid1", row, 1, "GPS");
        log.setCell("StringGrid1", row, 5,
                    QStringLiteral("04729.341 01902.8765 13122617300501207115%1").arg(row));
    }
    QList<QUrl> opened;
    gui::SideDialog* d = side->eventLogDialog();
    d->showModal();
    side->eventLog().openUrl = [&opened](const QUrl& url) { opened << url; };
    auto* table = d->findChild<QTableView*>("StringGrid1");
    ASSERT_TRUE(table);
    // The table takes the grid's rows over shortly after they change.
    ASSERT_TRUE(QTest::qWaitFor([table] { return table->model()->rowCount() == 2; }));
    const QModelIndex note = table->model()->index(0, 4);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(note).center());
    EXPECT_EQ(opened.size(), 1);
    table->setCurrentIndex(table->model()->index(1, 4)); // the next record, as the arrow key selects it
    EXPECT_EQ(opened.size(), 2);
    d->reject();
}

} // namespace
