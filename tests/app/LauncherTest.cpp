#include "app/Launcher.h"
#include "form/Dialogs.h"
#include "form/Settings.h"
#include "support/FakePort.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kt;

namespace {

class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override { qputenv("KT_COM_MAP", ""); }

    // Creates the launcher over a settings file holding `values`, and activates it.
    void start(const QList<std::pair<QString, QString>>& values = {}) {
        for (const auto& [k, v] : values)
            settings.write(k, v);
        launcher = std::make_unique<Launcher>(port, settings, &dialogs, Launcher::Clock::Manual);
        launcher->activate();
    }
    FormModel& form() { return launcher->form(); }
    // Runs `n` transmit ticks.
    void ticks(int n) {
        for (int i = 0; i < n; ++i)
            launcher->adasTimer();
    }
    void reply(int code) { port.inject(buildFrame(0xAB, 0, 0xFF, std::uint8_t(code))); }
    int requestsSent() const { return int(port.written.count(identificationRequest())); }
    // Polls until a request goes out, then answers it.
    void identifyAs(int code) {
        const int before = requestsSent();
        for (int i = 0; i < 10 && requestsSent() == before; ++i)
            ticks(1);
        reply(code);
    }

    QTemporaryDir dir;
    SettingsStore settings{dir.filePath("kt.ini")};
    test::FakePort port;
    ScriptedDialogs dialogs;
    std::unique_ptr<Launcher> launcher;
};

} // namespace

TEST_F(LauncherTest, FirstStartWritesTheDefaults) {
    start();
    EXPECT_EQ(settings.read("Device"), "0");
    EXPECT_EQ(settings.read("Language"), "0");
    EXPECT_EQ(form().currentText("ComboBox4"), "Magyar");
    EXPECT_EQ(settings.read("comport"), ""); // COM1 is used, not stored
    EXPECT_EQ(port.deviceName(), "COM1");
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(form().index("RadioGroup1"), 0);
    EXPECT_FALSE(settings.read("StartDir").isEmpty());
    EXPECT_EQ(form().text("Label6"), "version: 2013.06");
    EXPECT_EQ(form().text("Label5"), "KT-SETUPER");
    for (const auto& [label, name] : {std::pair{"Label8", "KT-LIN"},
                                      {"Label9", "KT-PARVINUS"},
                                      {"Label11", "KT-ROVENS"},
                                      {"Label15", "KT-GATEWIS"}})
        EXPECT_EQ(form().text(label), name);
    EXPECT_EQ(form().items("ComboBox3").size(), 512);
    EXPECT_EQ(form().index("ComboBox3"), 0);
    EXPECT_FALSE(form().visible("CheckBox21"));
    EXPECT_FALSE(form().enabled("Button5"));
    EXPECT_TRUE(form().enabled("Button4"));
    EXPECT_EQ(launcher->linkState(), Launcher::Polling);
    EXPECT_TRUE(form().enabled("adas"));
    EXPECT_EQ(form().value("adas"), 3000);
    EXPECT_TRUE(form().enabled("Kereso"));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(form().unknownNames().isEmpty());
    EXPECT_TRUE(form().duplicateNames().isEmpty());
}

// The command line's launcher finds the module as the window's does, and stores nothing: no first-start
// default, no start folder, and a garbage language stays as the user left it.
TEST_F(LauncherTest, HeadlessActivationStoresNothing) {
    for (const QString& language : {QString(), QStringLiteral("x")}) {
        SCOPED_TRACE(language.toStdString());
        for (const char* k : {"Device", "Language", "StartDir"})
            settings.remove(k);
        if (!language.isEmpty()) settings.write("Language", language);
        launcher = std::make_unique<Launcher>(port, settings, &dialogs, Launcher::Clock::Manual);
        launcher->setHeadless(true);
        launcher->activate();
        identifyAs(72);
        EXPECT_EQ(launcher->productCode(), 72);
        EXPECT_EQ(form().text("Label10"), "KT-LIN");
        EXPECT_EQ(form().index("ComboBox4"), 0);
        EXPECT_EQ(launcher->deviceSetting(), "0");
        EXPECT_EQ(settings.read("Device"), "");
        EXPECT_EQ(settings.read("Language"), language);
        EXPECT_EQ(settings.read("StartDir"), "");
    }
}

TEST_F(LauncherTest, StoredValuesAndGarbage) {
    const struct {
        QList<std::pair<QString, QString>> values;
        QString device;
        int portEntry;
        int language;
        QString storedLanguage;
        int link;
        int baud;
        bool gpsVisible;
    } cases[] = {
        {{{"comport", "COM3"}, {"Language", "2"}, {"USB_BLUE", "1"}}, "COM3", 2, 2, "2", 1, 9600, false},
        {{{"comport", "\\\\.\\COM12"}}, "\\\\.\\COM12", 11, 0, "0", 0, 9600, false},
        {{{"comport", "\\\\.\\COMxy"}, {"Language", "x"}, {"USB_BLUE", "abc"}},
         "COM1",
         0,
         0,
         "0",
         0,
         9600,
         false},
        // A number that is no language code stays stored (the module window shows English) and
        // selects nothing in the list.
        {{{"comport", "garbage"}, {"Language", "9"}, {"USB_BLUE", "2"}}, "COM1", 0, -1, "9", 0, 9600, false},
        {{{"comport", "/dev/ttyUSB7"}, {"Language", " 1"}}, "/dev/ttyUSB7", -1, 0, "0", 0, 9600, false},
        {{{"mode", "WHXJT"}}, "COM1", 0, 0, "0", 0, 4800, false},
        {{{"mode", KT_SERVICE_MODE_CODE}, {"Language", "8"}}, "COM1", 0, 8, "8", 0, 9600, true},
    };
    for (const auto& c : cases) {
        settings.remove("comport");
        for (const char* k : {"Language", "USB_BLUE", "mode"})
            settings.remove(k);
        port.setBaudRate(9600);
        start(c.values);
        const auto where = c.values.value(0).second.toStdString();
        EXPECT_EQ(port.deviceName(), c.device) << where;
        EXPECT_EQ(form().index("ComboBox3"), c.portEntry) << where;
        EXPECT_EQ(form().index("ComboBox4"), c.language) << where;
        EXPECT_EQ(settings.read("Language"), c.storedLanguage) << where;
        EXPECT_EQ(form().index("RadioGroup1"), c.link) << where;
        EXPECT_EQ(port.baudRate(), c.baud) << where;
        EXPECT_EQ(form().visible("CheckBox21"), c.gpsVisible) << where;
    }
}

TEST_F(LauncherTest, PollingAlternatesTheRateWithoutAnswers) {
    start();
    port.baudHistory.clear();
    ticks(1);
    EXPECT_EQ(form().value("adas"), 150);
    // Four requests and two silent ticks per rate; the rate changes on the sixth tick.
    QList<int> sentPerRate;
    for (int round = 0; round < 3; ++round) {
        const int before = requestsSent();
        ticks(round == 0 ? 5 : 6);
        sentPerRate << requestsSent() - before + (round == 0 ? 1 : 0);
    }
    EXPECT_EQ(sentPerRate, (QList<int>{4, 4, 4}));
    for (const auto& f : port.written)
        EXPECT_EQ(f.toHex(), "0000ff0001fe");
    EXPECT_EQ(port.baudHistory, (QList<int>{4800, 9600, 4800}));
}

TEST_F(LauncherTest, ProductAnswersTable) {
    const struct {
        QString device;
        int reply;
        int code;
        QString label;
        bool enabled;
    } cases[] = {
        {"0", 72, 72, "KT-LIN", true},      {"0", 73, 73, "KT-ROVENS", true},
        {"0", 74, 74, "KT-PARVINUS", true}, {"0", 75, 75, "KT-GATEWIS", true},
        {"0", 76, 76, "Tarmigo", true},     {"ALL", 71, 72, "Other module!", true},
        {"ALL", 72, 72, "KT-LIN", true},    {"0", 71, 71, "Keresés", false},
        {"0", 254, 254, "Keresés", false},
    };
    for (const auto& c : cases) {
        start({{"Device", c.device}});
        identifyAs(c.reply);
        EXPECT_EQ(launcher->productCode(), c.code) << c.reply;
        EXPECT_EQ(form().text("Label10"), c.label) << c.reply;
        EXPECT_EQ(form().enabled("Button5"), c.enabled) << c.reply;
        EXPECT_EQ(form().enabled("Button9"), c.enabled) << c.reply;
        EXPECT_EQ(form().enabled("Button4"), !c.enabled) << c.reply;
        EXPECT_EQ(form().enabled("Button8"), !c.enabled) << c.reply;
        EXPECT_EQ(form().enabled("Kereso"), !c.enabled) << c.reply;
    }
}

TEST_F(LauncherTest, ReplyHoldOffAndNoAlternationOnceAnswered) {
    start({{"Device", "0"}});
    identifyAs(71); // a code that enables nothing still stops the alternation
    port.baudHistory.clear();
    // With the module answering every request, one request goes out every fourth tick.
    QList<int> sendTicks;
    for (int t = 1; t <= 24; ++t) {
        const int before = requestsSent();
        ticks(1);
        if (requestsSent() > before) {
            sendTicks << t;
            reply(71);
            EXPECT_EQ(launcher->holdOff(), 3);
        }
    }
    // Every valid reply makes the next three ticks silent, so requests go out every fourth tick; after
    // four requests the poll counter spends two more ticks on the (now skipped) rate change.
    QList<int> gaps;
    for (int i = 1; i < sendTicks.size(); ++i)
        gaps << sendTicks[i] - sendTicks[i - 1];
    EXPECT_GE(gaps.count(4), 3 * gaps.count(6)) << gaps.size();
    EXPECT_EQ(gaps.count(4) + gaps.count(6), gaps.size());
    EXPECT_GE(gaps.size(), 4);
    EXPECT_TRUE(port.baudHistory.isEmpty());
}

TEST_F(LauncherTest, PortListChoice) {
    start();
    // The tenth entry stores the long form for port 10 and re-opens through states 20 and 21.
    form().setIndex("ComboBox3", 9);
    EXPECT_EQ(settings.read("comport"), "\\\\.\\COM10");
    EXPECT_EQ(launcher->linkState(), Launcher::PortChange);
    ticks(1);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(launcher->linkState(), Launcher::PortReopen);
    ticks(1);
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.deviceName(), "\\\\.\\COM10");
    EXPECT_EQ(launcher->linkState(), Launcher::Polling);
    // A text that is not a COM name: "ERROR", nothing stored, state unchanged.
    form().setText("ComboBox3", "xyz");
    EXPECT_EQ(dialogs.messages, QStringList{"ERROR"});
    EXPECT_EQ(settings.read("comport"), "\\\\.\\COM10");
    EXPECT_EQ(launcher->linkState(), Launcher::Polling);
    // A typed COM text that selects no entry stores nothing either.
    form().setText("ComboBox3", "COM77x");
    EXPECT_EQ(settings.read("comport"), "\\\\.\\COM10");
    // Picking a port during a scan ends the scan.
    form().click("Button2");
    EXPECT_FALSE(form().enabled("Button2"));
    ticks(2);
    form().setIndex("ComboBox3", 2);
    EXPECT_EQ(launcher->linkState(), Launcher::PortChange);
    EXPECT_TRUE(form().enabled("Button2"));
    EXPECT_EQ(settings.read("comport"), "COM3");
}

TEST_F(LauncherTest, ScanFindsAModuleAndSkipsImplausibleCodes) {
    const struct {
        int foundAt;
        int reply;
        bool found;
        QString stored;
    } cases[] = {
        {3, 72, true, "COM3"}, {10, 11, true, "\\\\.\\COM10"}, {2, 254, false, ""}, {2, 10, false, ""}};
    for (const auto& c : cases) {
        settings.remove("comport");
        start();
        form().click("Button2");
        EXPECT_EQ(launcher->linkState(), Launcher::ScanOpen);
        // Three ticks per port: open, send, close.
        for (int i = 0; i < 3 * 70 && launcher->linkState() != Launcher::PortChange; ++i) {
            const int before = requestsSent();
            ticks(1);
            if (requestsSent() > before && launcher->scanPort() == c.foundAt) reply(c.reply);
            if (!c.found && i == 3 * 66) break;
        }
        EXPECT_EQ(launcher->linkState() == Launcher::PortChange, c.found) << c.foundAt;
        EXPECT_EQ(settings.read("comport"), c.stored) << c.foundAt;
        if (c.found) {
            EXPECT_EQ(form().index("ComboBox3"), c.foundAt - 1);
            EXPECT_TRUE(form().enabled("Button2"));
        } else {
            EXPECT_LE(launcher->scanPort(), 5) << "the scan wraps around after port 64";
        }
    }
    EXPECT_TRUE(port.openedDevices.contains("COM9"));
    EXPECT_TRUE(port.openedDevices.contains("\\\\.\\COM64"));
}

TEST_F(LauncherTest, SearchAnimation) {
    start();
    QStringList seen;
    for (int i = 0; i < 7; ++i) {
        launcher->KeresoTimer();
        seen << form().text("Label10");
    }
    EXPECT_EQ(seen, (QStringList{"", "Keresés.", "Keresés..", "Keresés...", "Keresés....", "Keresés.....",
                                 "Keresés."}));
    form().click("Button2");
    ticks(1); // scanning port 1
    launcher->KeresoTimer();
    EXPECT_EQ(form().text("Label10"), "Keresés 1..");
    // A language change clears the label and restarts the animation; it waits for a text.
    form().setIndex("ComboBox4", 1);
    EXPECT_EQ(settings.read("Language"), "1");
    launcher->KeresoTimer();
    EXPECT_EQ(form().text("Label10"), "");
    form().setText("Label10", "???");
    launcher->KeresoTimer();
    EXPECT_EQ(form().text("Label10"), "???");
    form().setText("Label10", "Search");
    launcher->KeresoTimer();
    launcher->KeresoTimer();
    EXPECT_EQ(form().text("Label10"), "Search 1.");
}

TEST_F(LauncherTest, HandOverTable) {
    qRegisterMetaType<HandOver>();
    const struct {
        const char* button;
        int reply; // 0: a demonstration row, no module
        int code;
        QString name, status;
        int pending;
        bool demo, doorPhone;
    } cases[] = {
        {"Button5", 72, 72, "KT-LIN", "KT-LIN", 0, false, false},
        {"Button9", 73, 73, "KT-ROVENS", "KT-ROVENS", 1, false, false},
        {"Button5", 76, 76, "Tarmigo", "KT-ROVENS", 0, false, false},
        {"Button4", 0, 72, "KT-LIN", "KT-LIN", 0, true, false},
        {"Button7", 0, 73, "KT-ROVENS", "KT-ROVENS", 0, true, false},
        {"Button6", 0, 74, "KT-PARVINUS", "KT-PARVINUS", 0, true, false},
        {"Button8", 0, 75, "KT-GATEWIS", "KT-LIN", 0, true, true},
    };
    for (const auto& c : cases) {
        start();
        QSignalSpy spy(launcher.get(), &Launcher::handOver);
        if (c.reply) identifyAs(c.reply);
        form().click(c.button);
        EXPECT_TRUE(form().enabled("ablakSTART")) << c.button;
        if (c.reply) {
            // The start closed the port for the product window; polling until the hand-over leaves
            // it closed.
            ticks(8);
            EXPECT_FALSE(port.isOpen());
            EXPECT_FALSE(form().enabled("Button5"));
        }
        launcher->ablakSTARTTimer();
        ASSERT_EQ(spy.size(), 1) << c.button;
        const auto info = spy.at(0).at(0).value<HandOver>();
        EXPECT_EQ(info.productCode, c.code);
        EXPECT_EQ(info.productName, c.name);
        EXPECT_EQ(form().text("Label3"), c.name);
        EXPECT_EQ(info.statusText, c.status);
        EXPECT_EQ(info.pendingAction, c.pending);
        EXPECT_EQ(info.demoMode, c.demo);
        EXPECT_EQ(info.doorPhoneWindow, c.doorPhone);
        EXPECT_EQ(launcher->linkState(), Launcher::HandedOver);
        EXPECT_FALSE(port.isOpen());
        // Handed over: the port stays closed and nothing more is sent.
        const int sent = int(port.written.size());
        ticks(10);
        EXPECT_FALSE(port.isOpen());
        EXPECT_EQ(port.written.size(), sent);
    }
}

TEST_F(LauncherTest, StartWithoutAProductDoesNothing) {
    qRegisterMetaType<HandOver>();
    start({{"Device", "0"}});
    QSignalSpy spy(launcher.get(), &Launcher::handOver);
    // A product answered, then a code that is none: the start buttons stay enabled but do nothing.
    identifyAs(72);
    identifyAs(71);
    ASSERT_EQ(launcher->productCode(), 71);
    for (const char* b : {"Button9", "Button5"}) {
        ASSERT_TRUE(form().enabled(b)) << b;
        form().click(b);
        EXPECT_FALSE(form().enabled("ablakSTART")) << b;
        EXPECT_TRUE(port.isOpen()) << b;
        launcher->ablakSTARTTimer();
        EXPECT_TRUE(spy.isEmpty()) << b;
    }
    // A later "Indít" for a product reads the module; the press that did nothing asked for no write.
    identifyAs(72);
    form().click("Button5");
    launcher->ablakSTARTTimer();
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<HandOver>().pendingAction, 0);
}

TEST_F(LauncherTest, FailedOpenAndLostDeviceAreShownAndPollingResumes) {
    port.openSucceeds = false;
    port.failReason = "/dev/ttyUSB0: permission denied: add your user to the dialout group";
    start();
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(form().text("PortStatus"), port.failReason + kt::kPortDoctorHint);
    EXPECT_TRUE(dialogs.messages.isEmpty()); // no dialog
    port.openSucceeds = true;
    ticks(6); // the rate change re-opens the port
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(form().text("PortStatus"), "");
    identifyAs(72);
    ASSERT_EQ(launcher->productCode(), 72);

    port.unplug();
    EXPECT_EQ(form().text("PortStatus"), "device removed");
    ticks(12); // still polling; the port comes back at the next rate-change step
    EXPECT_TRUE(port.isOpen());
    identifyAs(73);
    EXPECT_EQ(form().text("Label10"), "KT-ROVENS");
}
