// The door-phone unit window TDPhone1 through its widgets: what "Elküldés" puts into the module
// window and the image, the forwarding list, the night block wrap, the language list, the buttons that
// press the module window's items by name, hover feedback, and a send and read against ktsim.
#include "windows/DoorPhone.h"
#include "app/Launcher.h"
#include "form/Dialogs.h"
#include "form/Settings.h"
#include "gui/DoorPhoneWindow.h"
#include "gui/FormView.h"
#include "gui/MainWindow.h"
#include "gui/ModuleWindow.h"
#include "gui/ModuleWindowHost.h"
#include "gui/QtDialogs.h"
#include "link/AsynComm32.h"
#include "module/config/Gating.h"
#include "module/config/HandOver.h"
#include "module/config/ImageCodec.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"
#include "support/SimProcess.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kt;
using namespace kt::gui;

namespace {

bool waitFor(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QTest::qWait(20);
    return done();
}

// Puts text into a field the way an assistive tool does: through the accessibility interface.
void setTextAccessibly(QLineEdit* edit, const QString& text) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(edit);
    ASSERT_TRUE(a && a->editableTextInterface());
    a->editableTextInterface()->replaceText(0, edit->text().size(), text);
}

void type(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    edit->del();
    edit->home(false);
    QTest::keyClicks(edit, text);
}

// The door-phone window over a real module window without a port: the module window's presses
// reach its engine, which encodes the image when a write starts.
class DoorPhoneTest : public ::testing::Test {
protected:
    DoorPhoneTest() {
        m.productCode = 75;
        applyHandOver(m, 75, &host.engine().statusWindow());
        m.firmwareVersion = 90;
        applyFirmwareGating(m, QString(), nullptr); // the version answer enables the transfer buttons
        m.confirmationsOff = true;
        logic.activateModuleWindow = [this] { ++moduleActivations; };
        logic.startLanguageTimer = [this] { ++languageTimers; };
        logic.mainLanguageIndex = [this] { return mainLanguage; };
        logic.mainLanguageText = [] { return QStringLiteral("Suomi"); };
        logic.commandActive = [this] { return host.engine().currentCommand != 0; };
    }
    template <class T> T* w(const QString& name) {
        T* widget = window.findChild<T*>(name);
        EXPECT_TRUE(widget) << name.toStdString();
        return widget;
    }
    void click(const char* button) { w<QPushButton>(button)->click(); }

    QTemporaryDir dir;
    SettingsStore settings{dir.filePath("kt.ini")};
    ModuleWindowHost host{settings, dir.path(), {}};
    ModuleData& m = host.data();
    DoorPhone logic{m, settings, host.dialogs()};
    DoorPhoneWindow window{m, logic};
    int moduleActivations = 0;
    int languageTimers = 0;
    int mainLanguage = 0;
};

} // namespace

TEST_F(DoorPhoneTest, EveryControlHasOneWidgetAndEveryFieldItsLabel) {
    EXPECT_TRUE(window.binder().unboundControls().isEmpty())
        << window.binder().unboundControls().join(", ").toStdString();
    EXPECT_TRUE(FormBinder::unboundNames(&window, m.dphone).isEmpty())
        << FormBinder::unboundNames(&window, m.dphone).join(", ").toStdString();
    EXPECT_TRUE(m.dphone.duplicateNames().isEmpty());
    for (const char* field : {"MaskEdit1", "MaskEdit8", "SpinEdit4", "SpinEdit18", "SpinKI1", "SpinKI2",
                              "Edit1", "TrackBar1", "TrackBar2", "SpinEdit2", "SpinEdit3", "ComboBox4"}) {
        QLabel* buddyOf = nullptr;
        for (QLabel* l : window.findChildren<QLabel*>())
            if (l->buddy() == w<QWidget>(field)) buddyOf = l;
        ASSERT_TRUE(buddyOf) << field;
        EXPECT_FALSE(buddyOf->text().isEmpty()) << field;
    }
    EXPECT_EQ(w<QLabel>("Label12")->text(), "KT-GATEWIS");
    // A caption set in the model (as a language does) shows in the field's label.
    m.dphone.setCaption("MaskEdit3", "Apartment 2:");
    QLabel* label = nullptr;
    for (QLabel* l : window.findChildren<QLabel*>())
        if (l->buddy() == w<QWidget>("MaskEdit3")) label = l;
    EXPECT_EQ(label->text(), "Apartment 2:");
    EXPECT_TRUE(w<QWidget>("kijelzo")->isHidden());
}

TEST_F(DoorPhoneTest, SendCopiesTheSettingsSetsTheFixedOnesAndTicksTheApartmentsCalls) {
    // The module window shows other values before, including recipients that must be cleared.
    FormModel& f = m.form;
    f.setValue("SpinEdit5", 9);
    f.setChecked("CheckEgyeb6", false);
    f.setIndex("ComboBox12", 4);
    for (int n = 1; n <= 4; ++n) {
        f.setChecked(QString("best%1").arg(n) + "3", true);
        f.setIndex(QString("BE%1inv").arg(n), 0);
        for (int k = 0; k < 8; ++k) {
            f.setItemChecked(QString("SMSst%1").arg(n), k, true);
            f.setItemChecked(QString("VOICEst%1").arg(n), k, true);
        }
    }
    type(w<QLineEdit>("MaskEdit1"), "+36201234567");
    type(w<QLineEdit>("MaskEdit5"), "06305554433");
    w<QSpinBox>("SpinEdit4")->setValue(45);
    w<QSpinBox>("SpinEdit18")->setValue(90);
    w<QSpinBox>("SpinKI1")->setValue(7);
    w<QSpinBox>("SpinKI2")->setValue(600);
    w<QCheckBox>("CheckBox1KI1")->click(); // on -> off
    w<QCheckBox>("CheckBox1KI2")->click(); // off -> on
    w<QCheckBox>("CheckEgyeb2")->click();
    emit w<QComboBox>("ComboBox11")->activated(4);
    type(w<QLineEdit>("Edit1"), "1942");

    click("BitBtn1");

    EXPECT_EQ(f.text("MaskEdit1"), "+36201234567");
    EXPECT_EQ(f.text("MaskEdit5"), "06305554433");
    EXPECT_EQ(f.text("MaskEdit2"), "");
    EXPECT_EQ(f.value("SpinEdit4"), 45);
    EXPECT_EQ(f.value("SpinEdit18"), 90);
    EXPECT_EQ(f.value("SpinKI1"), 7);
    EXPECT_EQ(m.outputSeconds[1], 600);
    EXPECT_FALSE(f.checked("CheckBox1KI1"));
    EXPECT_TRUE(f.checked("CheckBox1KI2"));
    EXPECT_TRUE(f.checked("CheckEgyeb2"));
    EXPECT_EQ(f.index("ComboBox11"), 4);
    EXPECT_EQ(f.text("Edit1"), "1942");
    // The fixed settings of the unit, whatever the module window showed.
    EXPECT_EQ(f.value("SpinEdit5"), 4);
    EXPECT_TRUE(f.checked("CheckEgyeb6"));
    EXPECT_EQ(f.index("ComboBox12"), 1);
    for (int n = 1; n <= 4; ++n) {
        EXPECT_FALSE(f.checked(QString("best%1").arg(n) + "3")) << n;
        EXPECT_EQ(f.index(QString("BE%1inv").arg(n)), 1) << n;
    }
    // Only "Lakás1:" and "Lakás 3:" are filled: entry 1 of input 1's calls, entry 5 of input 3's.
    for (int n = 1; n <= 4; ++n) {
        for (int k = 0; k < 8; ++k) {
            const bool called = (n == 1 && k == 0) || (n == 3 && k == 4);
            EXPECT_EQ(f.itemChecked(QString("VOICEst%1").arg(n), k), called) << n << " " << k;
            EXPECT_FALSE(f.itemChecked(QString("SMSst%1").arg(n), k)) << n << " " << k;
        }
    }
    // The module window's write started and encoded the image from these controls.
    EXPECT_NE(host.engine().currentCommand, 0);
    const auto byte = [&](int a) { return static_cast<std::uint8_t>(m.imageBuffer[a]); };
    EXPECT_EQ(byte(10), 0x01);                              // VOICEst1
    EXPECT_EQ(byte(14), 0x00);                              // VOICEst2
    EXPECT_EQ(byte(18), 0x10);                              // VOICEst3
    EXPECT_EQ(byte(9) | byte(13) | byte(17) | byte(21), 0); // SMS lists of inputs 1 to 4
    EXPECT_EQ(m.imageBuffer.mid(0, 4), "1942");
    EXPECT_EQ(m.imageBuffer.mid(256, 13), QByteArray("+36201234567\xFF"));
    EXPECT_EQ(byte(77), 4);  // forwarding to the fifth entry
    EXPECT_EQ(byte(79), 4);  // call repetitions
    EXPECT_EQ(byte(78), 45); // ring time
    EXPECT_FALSE(w<QWidget>("kijelzo")->isHidden()) << "the gauge shows the write";
}

TEST_F(DoorPhoneTest, ForwardingListNamesThePhoneNumbersAndFollowsItsBox) {
    auto* list = w<QComboBox>("ComboBox11");
    EXPECT_FALSE(list->isEnabled());
    w<QCheckBox>("CheckEgyeb2")->click();
    EXPECT_TRUE(list->isEnabled());
    emit list->activated(2);
    type(w<QLineEdit>("MaskEdit2"), "+3612345");
    QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(list, &focus);
    const QStringList expected{"Phone1", "+3612345", "Phone3", "Phone4",
                               "Phone5", "Phone6",   "Phone7", "Phone8"};
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->itemText(i);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(list->currentIndex(), 2) << "the selection is kept";
    // A number put into the third field shows at the next focus.
    type(w<QLineEdit>("MaskEdit3"), "0612");
    QApplication::sendEvent(list, &focus);
    EXPECT_EQ(list->itemText(2), "0612");
    EXPECT_EQ(m.dphone.index("ComboBox11"), 2);
    w<QCheckBox>("CheckEgyeb2")->click();
    EXPECT_FALSE(list->isEnabled());
}

TEST_F(DoorPhoneTest, NightBlockHoursGoRoundTheClock) {
    struct Case {
        const char* spin;
        int from, steps, shown;
    };
    for (const Case& c :
         {Case{"SpinEdit2", 23, 1, 0}, Case{"SpinEdit2", 0, -1, 23}, Case{"SpinEdit3", 23, 1, 0},
          Case{"SpinEdit3", 0, -1, 23}, Case{"SpinEdit3", 6, 1, 7}}) {
        auto* spin = w<QSpinBox>(c.spin);
        spin->setValue(c.from);
        spin->stepBy(c.steps);
        EXPECT_EQ(spin->value(), c.shown) << c.spin << " " << c.from;
        EXPECT_EQ(m.dphone.value(c.spin), c.shown) << c.spin << " " << c.from;
    }
}

TEST_F(DoorPhoneTest, ActivationAndTheLanguageList) {
    QSignalSpy caption(&logic, &DoorPhone::captionChanged);
    mainLanguage = 2;
    logic.activate();
    EXPECT_EQ(window.windowTitle(), "KT-SETUPER - KT-GATEWIS");
    EXPECT_EQ(moduleActivations, 1);
    auto* list = w<QComboBox>("ComboBox4");
    EXPECT_EQ(list->count(), 8);
    EXPECT_EQ(list->currentText(), "Deutsch");
    // Showing the main window's language is no choice: nothing is stored, no timer runs.
    EXPECT_EQ(settings.read("Language"), "");
    EXPECT_EQ(languageTimers, 0);
    // Finnish has no entry here: no selection, its name shown as the prompt.
    mainLanguage = 8;
    logic.activate();
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_EQ(list->placeholderText(), "Suomi");
    EXPECT_EQ(settings.read("Language"), "");

    for (int position : {3, 7, 0}) {
        emit list->activated(position);
        EXPECT_EQ(settings.read("Language"), QString::number(position));
    }
    EXPECT_EQ(languageTimers, 3);
    // New texts of the list (a language applied) choose nothing.
    m.dphone.setItems("ComboBox4",
                      {"Hungarian", "English", "German", "Slovak", "Italian", "Slovenian", "Dutch", "Czech"});
    EXPECT_EQ(languageTimers, 3);
}

TEST_F(DoorPhoneTest, ServiceButtonsPressTheModuleWindowsItemsByName) {
    struct Case {
        const char* button; // in this window ("" = the product label's pop-up item)
        const char* item;   // in the module window
    };
    const Case cases[] = {{"Button2", "Modulllapotmegjelentse1"},
                          {"Button3", "Naplkiolvassa1"},
                          {"Button4", "rer1"},
                          {"BitBtn4", "BitBtn4"},
                          {"", "FirmwareDownload1"}};
    QStringList pressed;
    for (const Case& c : cases)
        host.window().setAction(c.item, [&pressed, item = QString(c.item)] { pressed << item; });
    for (const Case& c : cases) {
        if (*c.button)
            click(c.button);
        else
            window.findChild<QAction*>("EszkzProgramfrisstse1")->trigger();
        ASSERT_FALSE(pressed.isEmpty()) << c.item;
        EXPECT_EQ(pressed.takeLast(), c.item);
    }
    // "Olvasás" presses the module window's read, which starts it, and shows the gauge.
    click("BitBtn2");
    EXPECT_EQ(host.engine().currentCommand, 110);
    EXPECT_FALSE(w<QWidget>("kijelzo")->isHidden());
    // "Normál nézetre vált" shows the module window; this one stays.
    bool shown = false;
    logic.showModuleWindow = [&shown] { shown = true; };
    click("Button1");
    EXPECT_TRUE(shown);
}

TEST_F(DoorPhoneTest, TransferButtonsWaitForTheVersionAndADeclinedSendLeavesNoGauge) {
    ModuleData fresh;
    DoorPhone freshLogic{fresh, settings, host.dialogs()};
    DoorPhoneWindow freshWindow{fresh, freshLogic};
    EXPECT_FALSE(freshWindow.findChild<QPushButton*>("BitBtn1")->isEnabled());
    EXPECT_FALSE(freshWindow.findChild<QPushButton*>("BitBtn2")->isEnabled());

    // A write the user does not confirm starts nothing.
    m.confirmationsOff = false;
    QTimer no;
    QObject::connect(&no, &QTimer::timeout, [] {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(t); box && box->isVisible()) box->reject();
    });
    no.start(20);
    click("BitBtn1");
    EXPECT_EQ(host.engine().currentCommand, 0);
    EXPECT_TRUE(w<QWidget>("kijelzo")->isHidden());
}

TEST_F(DoorPhoneTest, HoverColoursFieldsAndBoldsButtons) {
    logic.activate();
    auto* field = w<QLineEdit>("MaskEdit4");
    const QColor normal = field->palette().color(QPalette::Base);
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    QApplication::sendEvent(field, &enter);
    EXPECT_EQ(field->palette().color(QPalette::Base), QColor(192, 192, 192));
    QApplication::sendEvent(field, &leave);
    EXPECT_EQ(field->palette().color(QPalette::Base), normal);
    auto* button = w<QPushButton>("Button3");
    QApplication::sendEvent(button, &enter);
    EXPECT_TRUE(button->font().bold());
    QApplication::sendEvent(button, &leave);
    EXPECT_FALSE(button->font().bold());
}

TEST_F(DoorPhoneTest, EscapeAndKilepesCloseTheWindow) {
    for (bool escape : {true, false}) {
        window.show();
        QSignalSpy closed(&window, &DoorPhoneWindow::closed);
        if (escape)
            QTest::keyClick(&window, Qt::Key_Escape);
        else
            click("BitBtn3");
        EXPECT_EQ(closed.size(), 1) << escape;
        EXPECT_FALSE(window.isVisible());
    }
}

TEST_F(DoorPhoneTest, ClosingDuringItsWriteAsksFirst) {
    window.show();
    click("BitBtn1"); // the write starts and the gauge shows
    ASSERT_NE(host.engine().currentCommand, 0);
    QStringList asked;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&asked] {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(t); box && box->isVisible()) {
                asked << box->text();
                box->reject(); // "No"
            }
    });
    answer.start(20);
    QSignalSpy closed(&window, &DoorPhoneWindow::closed);
    window.close();
    EXPECT_EQ(asked, QStringList{"Művelet van folyamatban, biztosan ki akar lépni?!"});
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(closed.isEmpty());
    // Once the transfer has ended the window closes without a question.
    m.dphone.setVisible("kijelzo", false);
    window.close();
    EXPECT_EQ(closed.size(), 1);
    EXPECT_EQ(asked.size(), 1);
}

// What an assistive tool or code puts into a field reaches the configuration, and text the model
// pushes into a field (a read, a file) is not cut to its typing limit by an echo.
TEST(TextNotTyped, ReachesTheImageAndModelTextIsNotEchoed) {
    ModuleData m;
    ScriptedDialogs dialogs;
    ModuleWindow window(m, dialogs, nullptr);
    auto* code = window.findChild<QLineEdit*>("Edit1");
    ASSERT_TRUE(code);
    setTextAccessibly(code, "4321");
    EXPECT_EQ(m.form.text("Edit1"), "4321");
    auto* text = window.findChild<QLineEdit*>("riasztas2");
    text->setText("Kapu nyitva");
    EncodeImage(m);
    EXPECT_EQ(m.imageBuffer.mid(0, 4), "4321");
    EXPECT_EQ(m.form.text("riasztas2"), "Kapu nyitva");

    const QString decoded(40, QLatin1Char('a'));
    m.form.setText("riasztas2", decoded);
    EXPECT_EQ(text->text().size(), 32) << "the field keeps its typing limit";
    EXPECT_EQ(m.form.text("riasztas2"), decoded) << "the model keeps the whole text";
}

TEST(DoorPhoneWithSimulator, SendWritesWhatTheWindowShowsAndReadBringsItBack) {
    QTemporaryDir dir;
    const QString dump = dir.filePath("memory.bin");
    test::SimProcess sim;
    const QString device = sim.start({"--product", "75", "--dump", dump});
    ASSERT_FALSE(device.isEmpty()) << "ktsim did not start";
    SettingsStore settings(dir.filePath("kt.ini"));
    settings.write("comport", device);
    settings.write("Confirm", "1"); // no confirmation questions
    QStringList boxes;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&boxes] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes << box->text();
            box->reject();
        }
    });
    closer.start(50);

    AsynComm32 port;
    Launcher launcher(port, settings);
    launcher.setStartDir(dir.path());
    launcher.setFirstTickDelay(0);
    Windows windows(launcher, settings, {});
    windows.main().show();
    ASSERT_TRUE(waitFor([&] { return launcher.productCode() == 75; }, 5000));

    Engine& engine = windows.module().engine();
    DoorPhoneWindow& window = windows.doorPhone();
    QSignalSpy transfers(&engine, &Engine::transferFinished);
    windows.main().findChild<QPushButton*>("Button5")->click(); // "Indít": the unit is read
    ASSERT_TRUE(waitFor([&] { return !transfers.isEmpty(); }, 20000)) << engine.panel(3).toStdString();
    ASSERT_TRUE(transfers.takeFirst().at(0).toBool()) << engine.panel(3).toStdString();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(windows.module().window().isVisible());
    EXPECT_EQ(window.windowTitle(), "KT-SETUPER - KT-GATEWIS");
    auto* send = window.findChild<QPushButton*>("BitBtn1");
    ASSERT_TRUE(send->isEnabled());
    EXPECT_TRUE(window.findChild<QProgressBar*>("kijelzo")->isHidden());

    // Apartment 1 and the backup of apartment 3; the unit's other numbers are cleared.
    for (int k = 1; k <= 8; ++k)
        type(window.findChild<QLineEdit*>(QString("MaskEdit%1").arg(k)), k == 1   ? "+36201234567"
                                                                         : k == 6 ? "0630999"
                                                                                  : "");
    setTextAccessibly(window.findChild<QLineEdit*>("Edit1"), "4321");
    window.findChild<QSlider*>("TrackBar1")->setValue(7);
    auto* nightBlock = window.findChild<QCheckBox*>("CheckBox1");
    if (!nightBlock->isChecked()) nightBlock->click();
    window.findChild<QSpinBox*>("SpinEdit2")->setValue(21);

    ModuleData& m = windows.module().data();
    const auto transfer = [&](const char* button) {
        transfers.clear();
        window.findChild<QPushButton*>(button)->click();
        return waitFor([&] { return !transfers.isEmpty(); }, 20000) && transfers.first().at(0).toBool();
    };
    ASSERT_TRUE(transfer("BitBtn1")) << engine.panel(3).toStdString(); // "Elküldés"
    ASSERT_TRUE(waitFor([&] { return window.findChild<QProgressBar*>("kijelzo")->isHidden(); }, 2000));
    m.dphone.setText("MaskEdit1", "");
    m.dphone.setText("Edit1", "0000");
    m.dphone.setValue("TrackBar1", 1);
    m.dphone.setChecked("CheckBox1", false);
    ASSERT_TRUE(transfer("BitBtn2")) << engine.panel(3).toStdString(); // "Olvasás"
    EXPECT_EQ(window.findChild<QLineEdit*>("MaskEdit1")->text(), "+36201234567");
    EXPECT_EQ(window.findChild<QLineEdit*>("Edit1")->text(), "4321");
    EXPECT_EQ(window.findChild<QSlider*>("TrackBar1")->value(), 7);
    EXPECT_TRUE(window.findChild<QCheckBox*>("CheckBox1")->isChecked());
    EXPECT_EQ(window.findChild<QSpinBox*>("SpinEdit2")->value(), 21);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();

    // The module's memory holds the numbers and the call bits of apartments 1 and 3 (backup).
    window.close();
    sim.stop();
    QFile f(dump);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray mem = f.readAll();
    ASSERT_GT(mem.size(), 400);
    EXPECT_EQ(mem.mid(0, 4), "4321");
    EXPECT_EQ(mem.mid(256, 13), QByteArray("+36201234567\xFF"));
    EXPECT_EQ(mem.mid(336, 8), QByteArray("0630999\xFF"));
    EXPECT_EQ(static_cast<std::uint8_t>(mem[10]), 0x01); // input 1 calls number 1
    EXPECT_EQ(static_cast<std::uint8_t>(mem[18]), 0x20); // input 3 calls number 6
    EXPECT_EQ(static_cast<std::uint8_t>(mem[14]) | static_cast<std::uint8_t>(mem[22]), 0);
    EXPECT_EQ(static_cast<std::uint8_t>(mem[79]), 4);
    EXPECT_EQ(static_cast<std::uint8_t>(mem[111]), 7);
    EXPECT_EQ(static_cast<std::uint8_t>(mem[115]), 0xFF);
    EXPECT_EQ(static_cast<std::uint8_t>(mem[116]), 21);
}
