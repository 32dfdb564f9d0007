// The maintenance menu items and buttons of the module window against ktsim, on the offscreen platform:
// the GSM information window, the SMS centre window, the balance message window, the SIM phone book
// and own-memory buttons, the PIN switch-off and PC code input boxes. Input boxes get their answers
// from a timer that fills the open dialog; message boxes are closed and recorded.
#include "app/Launcher.h"
#include "form/Settings.h"
#include "gui/ModuleWindow.h"
#include "gui/ModuleWindowHost.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"
#include "module/engine/Maintenance.h"
#include "support/SimProcess.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <gtest/gtest.h>

using namespace kt;

namespace {

// Polls done() every 20 ms for up to ms milliseconds. QTest::qWait processes events in between, so
// the engine, the serial link and the answerer timer keep running. done() is checked once more at
// the end, so a condition that turns true just as the deadline passes still counts.
bool waitFor(const std::function<bool()>& done, int ms = 15000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QTest::qWait(20);
    return done();
}

// Each test gets its own ktsim process, temporary settings file and module window host, so no
// state carries over between tests.
class MaintenanceWindows : public ::testing::Test {
protected:
    test::SimProcess sim;
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<gui::ModuleWindowHost> host;
    QStringList boxes;          // texts of the message boxes shown
    std::deque<QString> inputs; // answers for the input boxes, in order
    // Fires every 30 ms. It acts on whichever modal widget is active, including one shown inside a
    // nested event loop.
    QTimer answerer;

    void SetUp() override {
        // The phone book has entries 1, 2 and 25. PageButtonsAndInputBoxes expects the gap after
        // entry 2 to end the read, so entry 25 never arrives.
        const QString dev = sim.start({"--product", "74", "--firmware", "88", "--balance-delay", "50",
                                       "--phonebook", "1=+36301:Egy;2=+36302:Kettő;25=+36325:Late"});
        ASSERT_FALSE(dev.isEmpty());
        settings = std::make_unique<SettingsStore>(dir.filePath("kt.ini"));
        settings->write("comport", dev);
        settings->write("Confirm", "1");
        // With "0" the SMS centre window shows its preset buttons. The test later writes "1" and
        // expects them hidden on reopen.
        settings->write("Language", "0");
        host = std::make_unique<gui::ModuleWindowHost>(*settings, dir.path(),
                                                       [](const QString& n) { return n; });
        // A message box has its text appended to boxes before it is accepted. An input dialog
        // takes the front queued answer. If the queue is empty it is rejected, so an unexpected
        // extra prompt ends as a cancel instead of blocking the test.
        QObject::connect(&answerer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                boxes << box->text();
                box->accept();
            } else if (auto* input = qobject_cast<QInputDialog*>(modal)) {
                if (inputs.empty()) {
                    input->reject();
                } else {
                    input->setTextValue(inputs.front());
                    inputs.pop_front();
                    input->accept();
                }
            }
        });
        // Started before open() so that any dialog raised while opening is answered too.
        answerer.start(30);
        host->open(HandOver{.productCode = 74, .pendingAction = 255});
        // Setup is complete only when the firmware version has been read back as 88 and no command
        // is running.
        ASSERT_TRUE(
            waitFor([this] { return engine().currentCommand == 0 && module().firmwareVersion == 88; }));
    }
    void TearDown() override {
        // Stopped first, so no timeout touches dialogs while the window is hidden and the host
        // destroyed.
        answerer.stop();
        if (host) host->window().hide();
        host.reset();
    }
    Engine& engine() { return host->engine(); }
    ModuleData& module() { return host->data(); }
    void trigger(const char* item) {
        auto* a = host->window().findChild<QAction*>(item);
        ASSERT_TRUE(a) << item;
        a->trigger();
    }
    void press(QWidget* root, const char* button) {
        auto* b = root->findChild<QPushButton*>(button);
        ASSERT_TRUE(b) << button;
        b->click();
    }
    QDialog* dialog(const char* name) { return host->window().findChild<QDialog*>(name); }
    // currentCommand 0 is the engine's idle state. A value of 81 shows the exit command after
    // leaving a service window.
    bool idle() { return engine().currentCommand == 0; }
};

TEST_F(MaintenanceWindows, GsmInformationWindowQueriesTheChipAndLeavesWith81) {
    trigger("GSMinformcik1");
    QDialog* w = dialog("TQ7Form10");
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_EQ(w->windowTitle(), "service function");
    auto* imei = w->findChild<QLineEdit*>("Edit4");
    ASSERT_TRUE(imei);
    EXPECT_TRUE(imei->text().isEmpty());
    auto* label = w->findChild<QLabel*>("Label4");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->buddy(), imei);
    press(w, "BitBtn1"); // "Újraolvasás"
    // The reread finishes asynchronously. A non-empty Edit8 is taken as the sign that the chip's
    // answer has been shown.
    ASSERT_TRUE(waitFor([&] { return !w->findChild<QLineEdit*>("Edit8")->text().isEmpty(); }));
    EXPECT_EQ(imei->text(), "861234567890123");
    EXPECT_EQ(w->findChild<QLineEdit*>("Edit3")->text(), "Enabled");
    press(w, "BitBtn3"); // "Kilépés"
    EXPECT_FALSE(w->isVisible());
    // Checked right after the click, before any event is processed, so the exit command just
    // started is still current.
    EXPECT_EQ(engine().currentCommand, 81);
    ASSERT_TRUE(waitFor([this] { return idle(); }));

    // Reopening empties the fields again.
    trigger("GSMinformcik1");
    // The same dialog object is reused, so the field pointer from the first opening is still
    // valid.
    EXPECT_TRUE(imei->text().isEmpty());
    w->close();
}

TEST_F(MaintenanceWindows, SmsCentreWindowSetsTheNumberAndReopensBlank) {
    trigger("SMSszervizszmbelltsa1");
    QDialog* w = dialog("TSMSk");
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_TRUE(w->findChild<QPushButton*>("Button2")->isVisible()) << "presets in Hungarian";
    // An empty number is refused locally with a message box. The idle check right after shows that
    // nothing was sent.
    press(w, "Button4"); // empty number
    ASSERT_TRUE(waitFor([this] { return !boxes.isEmpty(); }, 3000));
    EXPECT_EQ(boxes.last(), "Hiba, nincs megadva a telefonszám");
    EXPECT_TRUE(idle());
    press(w, "Button2"); // Telenor
    EXPECT_EQ(w->findChild<QLineEdit*>("Edit1")->text(), "+36209300099");
    press(w, "Button4");
    auto* result = w->findChild<QLabel*>("Label2");
    // Read synchronously after the click, so the in-progress text is seen before the module
    // answers.
    EXPECT_EQ(result->text(), "Beállítás folyamatban!");
    ASSERT_TRUE(waitFor([&] { return result->text() == "Sikeres bejegyzés"; }));
    press(w, "Button5");
    EXPECT_EQ(engine().currentCommand, 81);
    ASSERT_TRUE(waitFor([this] { return idle(); }));
    trigger("SMSszervizszmbelltsa1");
    EXPECT_TRUE(result->text().isEmpty());
    w->close();
    ASSERT_TRUE(waitFor([this] { return idle(); }));

    // The language is read again on reopen. In English Button1 is hidden, so no preset buttons are
    // offered.
    settings->write("Language", "1");
    trigger("SMSszervizszmbelltsa1");
    EXPECT_FALSE(w->findChild<QPushButton*>("Button1")->isVisible()) << "no presets in English";
    w->close();
}

TEST_F(MaintenanceWindows, BalanceWindowTurnsGreenWithTheAnswer) {
    trigger("Krtyaegyenleglekrdezse1");
    QDialog* w = dialog("TMESS1");
    ASSERT_TRUE(w && w->isVisible());
    auto* panel = w->findChild<QLabel*>("Panel1");
    EXPECT_EQ(panel->text(), "Lekérés folyamatban, kérem várjon");
    // The answer arrives only after the simulator's balance delay, so the test waits for the
    // success text rather than checking at once.
    ASSERT_TRUE(waitFor([&] { return panel->text() == "Sikeresen végrehajtva..."; }));
    EXPECT_TRUE(
        w->findChild<QPlainTextEdit*>("Memo1")->toPlainText().startsWith("Egyenleg: 1520 Ft. Érvényes"));
    EXPECT_TRUE(panel->styleSheet().contains("#2e9d3a"));
    press(w, "BitBtn3");
    EXPECT_FALSE(w->isVisible());
    ASSERT_TRUE(waitFor([this] { return idle(); }));
}

TEST_F(MaintenanceWindows, PageButtonsAndInputBoxes) {
    // SIM phone book: 1 and 2, the gap up to 20 ends the read before entry 25.
    press(&host->window(), "BitBtn5");
    ASSERT_TRUE(waitFor([this] { return engine().panel(3) == "GSM telefonkönyv olvasás kész!"; }));
    FormModel& f = module().form;
    // Row 2 holds entry 2's name. The three rows therefore end at entry 2, and entry 25 is absent.
    EXPECT_EQ(f.rowCount("StringGrid1"), 3);
    EXPECT_EQ(f.cell("StringGrid1", 2, 2), "Kettő");

    // Own-memory list: the factory configuration's two sample numbers.
    press(&host->window(), "BitBtn18");
    // Idle alone is not enough here. The hidden progress bar marks the end of the list read as
    // well.
    ASSERT_TRUE(waitFor([this] { return idle() && !module().form.visible("ProgressBar2"); }));
    EXPECT_EQ(f.cell("StringGrid4", 1, 1), "+36301234567");

    // PIN switch-off: a 3-digit PIN is refused before anything is sent, the right one switches off.
    inputs = {"123"};
    trigger("SIMPINkdkikapcsolsa1");
    // The 3000 ms limit is enough because a refusal happens locally, without waiting for the
    // module.
    ASSERT_TRUE(waitFor([this] { return boxes.contains("Helytelen a PIN kód"); }, 3000));
    EXPECT_TRUE(idle());
    inputs = {"1234"};
    trigger("SIMPINkdkikapcsolsa1");
    ASSERT_TRUE(waitFor([this] { return engine().panel(3) == "PIN kód kikapcsolva!"; }));

    // PC code: a repetition that differs is refused.
    inputs = {"", "abc", "abd"};
    trigger("Biztonsgibelps1");
    ASSERT_TRUE(waitFor([this] { return boxes.contains("BAD repeat Code"); }, 3000));

    // Test call: not a whole number.
    inputs = {"x1"};
    // The test call button asks for a number through an input box. The answer "x1" is not an
    // integer and is refused with a message box.
    press(&host->window(), "Button36");
    ASSERT_TRUE(waitFor([this] { return boxes.contains("'x1' is not a valid integer value"); }, 3000));
}

} // namespace
