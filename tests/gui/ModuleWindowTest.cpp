// The module window as widgets: every control has exactly one bound widget, the core's names all
// exist, and gestures on the widgets reach the rules.
#include "gui/ModuleWindow.h"
#include "app/Launcher.h"
#include "form/Dialogs.h"
#include "form/Settings.h"
#include "gui/FormView.h"
#include "gui/ModuleWindowHost.h"
#include "module/config/ConfigFiles.h"
#include "module/config/ContactId.h"
#include "module/config/Gating.h"
#include "module/config/HandOver.h"
#include "module/config/ImageCodec.h"
#include "module/config/ModuleData.h"
#include "module/config/Opening.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kt;
using namespace kt::gui;

namespace {

class ModuleWindowTest : public ::testing::Test {
protected:
    ModuleData m;
    ScriptedDialogs dialogs;
    ModuleWindow window{m, dialogs, nullptr};
};

} // namespace

TEST_F(ModuleWindowTest, EveryControlHasOneBoundWidgetAndEveryNameExists) {
    EXPECT_TRUE(m.form.duplicateNames().isEmpty()) << m.form.duplicateNames().join(", ").toStdString();
    EXPECT_TRUE(window.binder().unboundControls().isEmpty())
        << window.binder().unboundControls().join(", ").toStdString();
    EXPECT_TRUE(FormBinder::unboundNames(&window, m.form).isEmpty())
        << FormBinder::unboundNames(&window, m.form).join(", ").toStdString();
    for (const QString& n : m.form.names()) {
        const Kind kind = m.form.control(n).kind;
        if (kind == Kind::Timer) continue;
        const auto widgets = window.findChildren<QWidget*>(n);
        const auto actions = window.findChildren<QAction*>(n);
        EXPECT_EQ(widgets.size() + actions.size(), 1) << n.toStdString();
    }

    // The core's paths on this window's model touch no undeclared name: hand-over, opening and
    // activation, firmware gating, codecs, rules and every page shown.
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath("settings.ini"));
    settings.write("mode", KT_SERVICE_MODE_CODE);
    ActivationEnv env{.settings = settings, .startDir = dir.path()};
    ActivationState state;
    createModuleWindow(m);
    for (int product : {72, 73, 74, 75, 76}) {
        applyHandOver(m, product);
        activateModuleWindow(m, env, state);
        for (int version : {50, 80, 90}) {
            m.firmwareVersion = version;
            applyFirmwareGating(m, "ALL", nullptr);
        }
    }
    EncodeImage(m);
    DecodeImage(m);
    window.rules().rulesBeforeWrite();
    window.rules().applyAll();
    for (const QString& n : m.form.names())
        if (m.form.control(n).kind == Kind::TabSheet) showPage(m.form, n);
    EXPECT_TRUE(m.form.unknownNames().isEmpty()) << m.form.unknownNames().values().join(", ").toStdString();
}

TEST_F(ModuleWindowTest, GesturesOnWidgetsReachTheRules) {
    auto* tabs = window.findChild<QTabWidget*>("PageControl1");
    ASSERT_TRUE(tabs);
    tabs->setCurrentWidget(window.findChild<QWidget*>("TabSheet18"));
    EXPECT_EQ(currentPage(m.form, "PageControl1"), "TabSheet18");

    auto* text = window.findChild<QLineEdit*>("riasztas5");
    ASSERT_TRUE(text);
    text->clear();
    QTest::keyClicks(text, "Sebesseg ");
    for (const QString& letter : {QStringLiteral("ő"), QStringLiteral("ú")}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, letter);
        QApplication::sendEvent(text, &press);
    }
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(m.form.text("riasztas5"), QStringLiteral("Sebesseg őú"));

    // A Contact ID code the module cannot store as typed gets a visible hint.
    auto* code = window.findChild<QLineEdit*>("CIDbe1");
    ASSERT_TRUE(code);
    code->selectAll();
    QTest::keyClicks(code, "1z");
    EXPECT_FALSE(code->toolTip().isEmpty());
    EXPECT_FALSE(code->styleSheet().isEmpty());
    code->selectAll();
    QTest::keyClicks(code, "130");
    EXPECT_TRUE(code->styleSheet().isEmpty());

    // An event code typed in lower case shows in upper case in the grid.
    auto* grid = window.findChild<QTableWidget*>("StringGrid3");
    ASSERT_TRUE(grid);
    grid->item(7, 0)->setText("r130");
    EXPECT_EQ(grid->item(7, 0)->text(), "R130");

    // The output time in minutes, through the spin box.
    m.form.setIndex("KI2SECMIN", 1);
    auto* spin = window.findChild<QSpinBox*>("SpinKI2");
    ASSERT_TRUE(spin);
    EXPECT_EQ(spin->maximum(), 1092);
    spin->setValue(3);
    EXPECT_EQ(m.outputSeconds[1], 180);

    // A DNS server list takes a typed address in place of "AUTO".
    auto* dns = window.findChild<QComboBox*>("DNS1_1");
    ASSERT_TRUE(dns);
    ASSERT_TRUE(dns->isEditable());
    dns->lineEdit()->clear();
    QTest::keyClicks(dns->lineEdit(), "8.8.8.8");
    EXPECT_EQ(m.form.currentText("DNS1_1"), "8.8.8.8");
    EXPECT_EQ(m.form.index("DNS1_1"), -1);

    // Ticking a recipient of the selected event in the list stores its mask.
    grid->setCurrentCell(4, 0);
    auto* list = window.findChild<QListWidget*>("SMSst7");
    ASSERT_TRUE(list);
    list->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(m.eventSmsMask[4], 2);
}

TEST_F(ModuleWindowTest, PhoneMonitoringOptionsStayReachableWhenTheGprsPageIsHidden) {
    // KT-PARVINUS below firmware 7.7 hides the GPRS sub-page; its kiss-off and customer-code source
    // options are still stored, so they must sit on a page that is shown.
    applyHandOver(m, 74);
    m.firmwareVersion = 76;
    applyFirmwareGating(m, "0", nullptr);
    ASSERT_FALSE(m.form.visible("TabSheet20"));
    for (const char* name : {"RadioGroup1", "CheckBox16"}) {
        ASSERT_TRUE(m.form.visible(name)) << name;
        const QWidget* w = window.findChild<QWidget*>(name);
        ASSERT_TRUE(w) << name;
        for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
            const QString page = p->objectName();
            if (m.form.has(page) && m.form.control(page).kind == Kind::TabSheet) {
                EXPECT_TRUE(m.form.visible(page)) << name << " sits on hidden page " << page.toStdString();
            }
        }
    }
}

TEST_F(ModuleWindowTest, HiddenPagesAndClosingQuestion) {
    applyHandOver(m, 74);
    auto* tabs = window.findChild<QTabWidget*>("PageControl1");
    ASSERT_TRUE(tabs);
    EXPECT_FALSE(tabs->isTabVisible(tabs->indexOf(window.findChild<QWidget*>("TabSheet4"))));
    EXPECT_TRUE(tabs->isTabVisible(tabs->indexOf(window.findChild<QWidget*>("TabSheet21"))));

    window.show();
    dialogs.answers = {false};
    EXPECT_FALSE(window.close());
    EXPECT_EQ(dialogs.questions.value(0), "Biztosan ki akar lépni?");
    dialogs.answers = {true};
    EXPECT_TRUE(window.close());
}

TEST_F(ModuleWindowTest, TypingAnythingNeverCorruptsTheImage) {
    // Every character class a keyboard or a paste can bring: accents, quotes, separators, letters
    // outside Windows-1250, and far more characters than any field holds.
    const QString garbage =
        QStringLiteral("áéíóöőúüű ÁÉŐŰ \"';,|\\ ?*+#%&<>{} ÿ€ 漢字 ") + QString(80, QLatin1Char('9'));
    for (QLineEdit* edit : window.findChildren<QLineEdit*>()) {
        // Only what a user can reach: hidden edits take no typing.
        if (edit->isReadOnly() || !m.form.has(edit->objectName()) || !m.form.visible(edit->objectName()))
            continue;
        edit->clear();
        for (const QChar ch : garbage) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(edit, &press);
        }
        const Control& c = m.form.control(edit->objectName());
        if (c.maxLength > 0) {
            EXPECT_LE(m.form.text(c.name).size(), c.maxLength) << c.name.toStdString();
        }
    }
    for (const char* grid : {"StringGrid2", "StringGrid3", "StringGrid4"}) {
        auto* table = window.findChild<QTableWidget*>(grid);
        ASSERT_TRUE(table);
        table->item(3, 0)->setText(garbage);
        table->item(3, 1)->setText(garbage);
    }
    EXPECT_EQ(m.form.cell("StringGrid3", 3, 0).size(), 4);
    EXPECT_EQ(m.form.cell("StringGrid2", 3, 1).size(), 58);
    EXPECT_EQ(m.form.cell("StringGrid4", 3, 1).size(), 14);

    EncodeImage(m);
    ASSERT_EQ(m.imageBuffer.size(), kImageSize + 1);
    const QByteArray first = m.imageBuffer;
    // Nothing outside the configuration's own areas is touched.
    for (const auto& [from, to] : std::vector<std::pair<int, int>>{{0x800, 0x33FFFF}, {0x3A0000, kImageSize}})
        EXPECT_EQ(first.mid(from, to - from).count('\0'), to - from) << std::hex << from;
    // What the module would send back shows and stores the same bytes again.
    DecodeImage(m);
    EncodeImage(m);
    for (int i = 0; i < kImageSize; ++i) {
        if (m.imageBuffer[i] != first[i]) {
            ADD_FAILURE() << "image byte " << i << " changed on the way back";
            break;
        }
    }
}

TEST_F(ModuleWindowTest, OpeningAFileShowsItsRecipientsOfTheSelectedEvent) {
    QTemporaryDir dir;
    const QString path = dir.filePath("ugyfel.dat");
    {
        ModuleData saved;
        loadDefaultEventTable(saved.form, "0");
        saved.eventSmsMask[4] = 6;
        ASSERT_TRUE(saveConfigFile(saved, path));
    }
    m.form.click("BitBtn16");
    m.form.setIndex("StringGrid3", 4);
    EXPECT_FALSE(m.form.itemChecked("SMSst7", 1));
    dialogs.files = {path};
    m.form.click("BitBtn8"); // "Megnyitás fájlból"
    EXPECT_EQ(m.eventSmsMask[4], 6);
    EXPECT_TRUE(m.form.itemChecked("SMSst7", 1));
    EXPECT_TRUE(m.form.itemChecked("SMSst7", 2));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
}

TEST_F(ModuleWindowTest, EachVoiceSlotLineHoldsItsOwnPlayerAndUploadButton) {
    struct Slot {
        const char* edit;
        const char* player;
        const char* upload;
    };
    const Slot voiceSlots[] = {{"Edit16", "MediaPlayer1", "BitBtn9"},  {"Edit9", "MediaPlayer2", "BitBtn13"},
                               {"Edit13", "MediaPlayer3", "BitBtn12"}, {"Edit14", "MediaPlayer4", "BitBtn11"},
                               {"Edit15", "MediaPlayer5", "BitBtn10"}, {"Edit20", "MediaPlayer6", "BitBtn14"},
                               {"Edit19", "MediaPlayer7", "BitBtn15"}};
    for (const Slot& s : voiceSlots) {
        auto* edit = window.findChild<QWidget*>(s.edit);
        auto* player = window.findChild<QWidget*>(s.player);
        auto* upload = window.findChild<QWidget*>(s.upload);
        ASSERT_TRUE(edit && player && upload) << s.edit;
        EXPECT_EQ(player->parentWidget(), edit->parentWidget()) << s.edit;
        EXPECT_EQ(upload->parentWidget(), edit->parentWidget()) << s.edit;
    }
}

TEST(ModuleWindowHostTest, FirstActivationAppliesTheScreenScaleOfMonitorOnce) {
    struct Case {
        const char* monitor;
        int numerator, denominator;
        bool toCorner;
    };
    for (const Case& c : {Case{"1", 2, 3, true}, Case{"2", 1, 1, false}, Case{"3", 4, 3, true}}) {
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath("kt.ini"));
        settings.write("monitor", c.monitor);
        ModuleWindowHost host(settings, QString(), {}); // no start folder: no voice slot files
        QWidget& w = host.window();
        w.move(100, 100);
        const QSize before = w.size();
        const qreal points = w.font().pointSizeF();
        host.open(HandOver{.productCode = 72, .pendingAction = 255, .demoMode = true});
        // The height follows the layouts' minimum on show; the width is the scaled one.
        const int scaled = qRound(before.width() * c.numerator / qreal(c.denominator));
        EXPECT_EQ(w.width(), scaled) << c.monitor;
        EXPECT_DOUBLE_EQ(w.font().pointSizeF(), points * c.numerator / c.denominator) << c.monitor;
        EXPECT_EQ(w.pos(), c.toCorner ? QPoint(5, 5) : QPoint(100, 100)) << c.monitor;
        host.activate(); // later activations keep the size
        EXPECT_EQ(w.width(), scaled) << c.monitor;
    }
}
