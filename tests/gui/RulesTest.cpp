// Editing rules of the module window, run on the form model without widgets.
#include "module/config/Rules.h"
#include "form/Dialogs.h"
#include "form/Settings.h"
#include "module/config/ImageCodec.h"
#include "module/config/ImageTables.h"
#include "module/config/ModuleData.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kt;

namespace {

// Each test gets a fresh ModuleData, scripted dialogs and a settings file in its own temporary
// folder, with the editing rules bound to all three.
class RulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The store must exist before the rules are built, because they receive its raw pointer;
        // the unique_ptr keeps it alive for the fixture's lifetime.
        settings = std::make_unique<SettingsStore>(dir.filePath("settings.ini"));
        rules = std::make_unique<EditingRules>(m, dialogs, settings.get());
    }
    void TearDown() override {
        // Any control name the form model collected as unknown fails the test and is listed, so a
        // misspelled name cannot pass silently.
        EXPECT_TRUE(f.unknownNames().isEmpty()) << f.unknownNames().values().join(", ").toStdString();
    }

    QTemporaryDir dir;
    ModuleData m;
    // A reference into m, so it must be declared after m: members are initialised in declaration
    // order.
    FormModel& f = m.form;
    ScriptedDialogs dialogs;
    std::unique_ptr<SettingsStore> settings;
    // Declared after settings, so it is destroyed first and never outlives the store it points to.
    std::unique_ptr<EditingRules> rules;
};

} // namespace

TEST_F(RulesTest, EmptyPhoneNumberDisablesItsRecipientOnEveryAlarmTab) {
    // Numbers 1 to 8 end in their own index, so each list entry can be traced to its phone field.
    for (int k = 1; k <= 8; ++k)
        f.setText(QStringLiteral("MaskEdit%1").arg(k), QStringLiteral("+3630123456%1").arg(k));
    f.setText("MaskEdit3", "");
    // Each alarm tab with the recipient lists it refreshes when shown; recipient 3 sits at list
    // index 2.
    const std::vector<std::pair<QString, QStringList>> tabs{
        {"TabSheet2", {"SMSst1", "VOICEst1"}},
        {"TabSheet5", {"SMSst4", "VOICEst4"}},
        {"TabSheet11", {"SMSst9", "VOICEst9"}},
        {"TabSheet12", {"SMSst10", "VOICEst10"}},
        {"TabSheet13", {"SMSst11"}},
        {"TabSheet16", {"SMSst13", "VOICEst13"}},
        {"TabSheet18", {"SMSst5", "VOICEst5"}},
        {"TabSheet19", {"SMSst6", "VOICEst6"}},
        {"TabSheet23", {"SMSst15", "VOICEst15"}},
        {"TabSheet24", {"SMSst16", "SMSst17"}},
        {"TabSheet21", {"SMSst7"}},
    };
    for (const auto& [tab, lists] : tabs) {
        showPage(f, tab);
        for (const QString& list : lists) {
            SCOPED_TRACE((tab + " " + list).toStdString());
            // An emptied number shows as its fallback label and cannot be ticked, while recipient
            // 1 still shows its number.
            EXPECT_EQ(f.items(list).value(2), "Phone3");
            EXPECT_FALSE(f.itemEnabled(list, 2));
            EXPECT_EQ(f.items(list).value(0), "+36301234561");
            EXPECT_TRUE(f.itemEnabled(list, 0));
        }
    }
    // "Egyéb" relabels the forwarding list and keeps its selection.
    f.setIndex("ComboBox11", 4);
    showPage(f, "TabSheet14");
    // Index 2 is recipient 3 and index 7 is recipient 8; the selection at 4 survives the relabel.
    EXPECT_EQ(f.items("ComboBox11").value(2), "Phone3");
    EXPECT_EQ(f.items("ComboBox11").value(7), "+36301234568");
    EXPECT_EQ(f.index("ComboBox11"), 4);

    // A recipient ticked before its number was removed is stored as 0 at the next write.
    f.setText("MaskEdit3", "+36301234563");
    showPage(f, "TabSheet2");
    // Ticking recipients 3 and 1 would give mask 0x05; clearing number 3 afterwards must drop bit
    // 0x04 at write time, leaving 0x01.
    f.setItemChecked("SMSst1", 2, true);
    f.setItemChecked("SMSst1", 0, true);
    f.setText("MaskEdit3", "");
    rules->rulesBeforeWrite();
    EncodeImage(m);
    EXPECT_EQ(m.byte(9), 0x01); // SMS mask of input 1
}

TEST_F(RulesTest, UnusedChannelTypeDisablesItsLists) {
    // Each channel-type combo with the controls it gates.
    const std::vector<std::pair<QString, QStringList>> channels{
        {"ComboBox2", {"SMSst2", "VOICEst2"}},
        {"ComboBox9", {"SMSst9", "VOICEst9"}},
        {"ComboBox10", {"SMSst10", "VOICEst10"}},
        {"ComboBox13", {"SpinEdit6", "SpinEdit7", "hkompmax", "hkompmin"}},
    };
    for (const auto& [type, controls] : channels) {
        // Moving to 3 first makes the step to 0 a real change, so the rule runs.
        f.setIndex(type, 3);
        f.setIndex(type, 0); // "00/ Nem használt"
        for (const QString& c : controls)
            EXPECT_FALSE(f.enabled(c)) << c.toStdString();
        f.setIndex(type, 1);
        for (const QString& c : controls)
            EXPECT_TRUE(f.enabled(c)) << c.toStdString();
    }
}

TEST_F(RulesTest, DependentControlsFollowTheirSwitch) {
    struct Case {
        QString sw;
        QString dependent;
    };
    // Each switch paired with the control it enables; ticking enables, unticking disables.
    for (const Case& c : std::vector<Case>{{"CheckBox11", "SpinEdit2"},
                                           {"CheckEgyeb2", "ComboBox11"},
                                           {"hkompmax", "SpinEdit6"},
                                           {"AUTOCLOSE", "SpinEdit20"},
                                           {"CheckBox1KI3", "CheckBox3KI3"}}) {
        f.setChecked(c.sw, true);
        EXPECT_TRUE(f.enabled(c.dependent)) << c.sw.toStdString();
        f.setChecked(c.sw, false);
        EXPECT_FALSE(f.enabled(c.dependent)) << c.sw.toStdString();
    }
    // This dependency follows a list index instead of a tick box: item 0 disables.
    f.setIndex("ComboBox15", 1);
    EXPECT_TRUE(f.enabled("CheckBox12"));
    f.setIndex("ComboBox15", 0);
    EXPECT_FALSE(f.enabled("CheckBox12"));

    f.setText("Edit12", "Riaszto");
    // The label is recomputed as soon as the text changes.
    EXPECT_EQ(f.text("Label181"), "113");

    // These boxes write straight to the settings file; the confirmation box also sets
    // confirmationsOff, which confirmClose reads.
    f.setChecked("CheckBox14", false);
    EXPECT_EQ(settings->read("ContactIdSend"), "0");
    f.setChecked("Megerstkrdsektiltva1", true);
    EXPECT_EQ(settings->read("Confirm"), "1");
    EXPECT_TRUE(m.confirmationsOff);
}

TEST_F(RulesTest, BuiltInDataServiceFillsAndClearsOnlyItsOwnValues) {
    // Item 1 fills the two texts from the built-in values; item 0 clears them.
    f.setIndex("ComboBox14", 1);
    EXPECT_EQ(f.text("Edit10"), m.builtInApnName);
    EXPECT_EQ(f.text("Edit11"), m.builtInServerAddress);
    f.setIndex("ComboBox14", 0);
    EXPECT_EQ(f.text("Edit10"), "");
    // Texts of another service (as a decode leaves them) survive the list's change.
    f.setText("Edit10", "internet.other");
    f.setIndex("ComboBox14", 2);
    EXPECT_EQ(f.text("Edit10"), "internet.other");
}

TEST_F(RulesTest, OutputTimesAreStoredInSeconds) {
    f.setIndex("KI1SECMIN", 1); // "Min"
    // In minutes, 2 is stored as 2 × 60 = 120 seconds, and switching the unit to seconds shows
    // 120.
    f.setValue("SpinKI1", 2);
    EXPECT_EQ(m.outputSeconds[0], 120);
    f.setIndex("KI1SECMIN", 0);
    EXPECT_EQ(f.value("SpinKI1"), 120);

    f.setIndex("KI1SECMIN", 1);
    // 5000 minutes is clamped to 1092, stored as 1092 × 60 = 65520 seconds.
    f.setValue("SpinKI1", 5000); // clamped to 1092 minutes
    EXPECT_EQ(f.value("SpinKI1"), 1092);
    EXPECT_EQ(m.outputSeconds[0], 65520);

    // Showing a time in minutes rounds down on screen but keeps the stored seconds.
    f.setIndex("KI3SECMIN", 0);
    // 150 seconds shows as 2 minutes (150 / 60 = 2.5, rounded down), but the stored value stays
    // 150.
    f.setValue("SpinKI3", 150);
    f.setIndex("KI3SECMIN", 1);
    EXPECT_EQ(f.value("SpinKI3"), 2);
    EXPECT_EQ(m.outputSeconds[2], 150);

    // A two-state output has no time, so its time and unit controls are off.
    f.setIndex("ComboKi2", 1); // "Kétállapotú (BI)"
    EXPECT_FALSE(f.enabled("SpinKI2"));
    EXPECT_FALSE(f.enabled("KI2SECMIN"));
    f.setIndex("ComboKi2", 0);
    EXPECT_TRUE(f.enabled("SpinKI2"));
    EXPECT_TRUE(f.enabled("KI2SECMIN"));
}

TEST_F(RulesTest, AccentWarningOncePerTabVisit) {
    // Three accented edits on one visit, including a second field on the same tab, give a single
    // warning.
    showPage(f, "TabSheet18");
    f.setText("riasztas5", "Sebesseg í"); // "í" is not warned about
    EXPECT_TRUE(dialogs.messages.isEmpty());
    f.setText("riasztas5", "Sebesség á");
    f.setText("riasztas5", "Sebesség áő");
    f.setText("riasztas6", "Ű");
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0],
              "Kérem, ne használjon ékezetes karaktereket, mert rosszul jelenhetnek meg a telefonon!");
    EXPECT_EQ(f.text("riasztas5"), "Sebesség áő"); // the text is kept
    // The message table's text of the current language is shown.
    rules->translate = [](kt::i18n::MessageKey key, const QString& hu) {
        return QString(key.name()) == "msgNoAccents"
                   ? QStringLiteral("Please use characters only from the English alphabet!")
                   : hu;
    };
    // A new tab visit re-arms the warning.
    showPage(f, "TabSheet19");
    f.setText("riasztas6", "É");
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[1], "Please use characters only from the English alphabet!");
    // Texts shown from an image are not typed: no warning.
    showPage(f, "TabSheet2");
    // While an image is being shown, text changes are not typed input and raise no warning.
    rules->imageLoading = true;
    f.setText("riasztas", "Betörő");
    rules->imageLoading = false;
    EXPECT_EQ(dialogs.messages.size(), 2);
}

TEST_F(RulesTest, LeavingOtherTabChecksTheSecurityCode) {
    // A three-digit code and an empty code are warned about on leaving the tab; four digits are
    // accepted.
    for (const auto& [code, warned] :
         std::vector<std::pair<QString, bool>>{{"852", true}, {"8527", false}, {"", true}}) {
        dialogs.messages.clear();
        showPage(f, "TabSheet14");
        f.setText("Edit1", code);
        showPage(f, "TabSheet2");
        EXPECT_EQ(dialogs.messages.contains("Biztonsági kód nem megfelelő"), warned) << code.toStdString();
    }
}

TEST_F(RulesTest, IncomingNumbersPageHidesTheWindowTransferButtons) {
    // The incoming-numbers page hides both transfer buttons; another page shows them again.
    showPage(f, "TabSheet39");
    EXPECT_FALSE(f.visible("BitBtn1"));
    EXPECT_FALSE(f.visible("BitBtn2"));
    showPage(f, "TabSheet1");
    EXPECT_TRUE(f.visible("BitBtn1"));
    EXPECT_TRUE(f.visible("BitBtn2"));
}

TEST_F(RulesTest, LeavingVoicePageStopsAVoiceUpload) {
    int command = 1001;
    // The hooks let the test stand in for the engine's current command and its stop.
    rules->activeCommand = [&] { return command; };
    rules->stopCommand = [&] { command = 0; };
    // Leaving the voice page with command 1001 running stops it and hides the progress gauge.
    showPage(f, "TabSheet22");
    f.setVisible("Gauge1", true);
    showPage(f, "TabSheet2");
    EXPECT_EQ(command, 0);
    EXPECT_FALSE(f.visible("Gauge1"));
    // A command other than the voice upload is not stopped when the voice page is left.
    command = 111; // a configuration write goes on
    showPage(f, "TabSheet22");
    showPage(f, "TabSheet2");
    EXPECT_EQ(command, 111);
}

TEST_F(RulesTest, PhoneNumberPopupMenu) {
    f.setText("MaskEdit2", "+36201111111");
    // The popup menu acts on the field last set as its target.
    rules->setPopupTarget("MaskEdit2");
    f.click("N36301");
    EXPECT_EQ(f.text("MaskEdit2"), "+3630");
    f.click("Delete1");
    EXPECT_EQ(f.text("MaskEdit2"), "");
}

TEST_F(RulesTest, ControlRightsBoxes) {
    m.firmwareVersion = 87;
    f.setCell("StringGrid4", 17, 1, "+36301234567");
    // Selecting row 17 shows its number in the label.
    f.setIndex("StringGrid4", 17);
    EXPECT_EQ(f.text("Label193"), "+36301234567");

    // Ticking CONTR6 clears and disables CONTR1 to CONTR5 and CONTR7.
    f.setChecked("CONTR6", true);
    f.click("CONTR6");
    for (const char* c : {"CONTR1", "CONTR2", "CONTR3", "CONTR4", "CONTR5"}) {
        EXPECT_FALSE(f.checked(c));
        EXPECT_FALSE(f.enabled(c));
    }
    EXPECT_FALSE(f.enabled("CONTR7"));

    f.setChecked("CONTR6", false);
    f.click("CONTR6");
    for (const char* c : {"CONTR1", "CONTR7", "CONTR6"}) {
        f.setChecked(c, true);
        f.click(c);
    }
    EXPECT_TRUE(f.checked("CONTR1"));
    EXPECT_TRUE(f.enabled("CONTR1"));
    // Rights are one byte per row, CONTRk at bit k−1: CONTR1, CONTR6 and CONTR7 give 0x01 + 0x20 +
    // 0x40 = 0x61, stored at byte 14 of row 17's entry.
    EXPECT_EQ(m.byte(0x361000 + 14), 0x61);

    f.setChecked("CONTR6", false);
    f.click("CONTR6");
    f.setChecked("CONTR5", true);
    f.click("CONTR5");
    // Unticking CONTR6 (0x20) and ticking CONTR5 (0x10) turns 0x61 into 0x51.
    EXPECT_EQ(m.byte(0x361000 + 14), 0x51);

    // Selecting another row and back loads the stored rights without storing them again.
    f.setIndex("StringGrid4", 3);
    EXPECT_FALSE(f.checked("CONTR1"));
    EXPECT_EQ(m.byte(0x361000 + 14), 0x51);
    f.setIndex("StringGrid4", 17);
    EXPECT_TRUE(f.checked("CONTR1"));
    EXPECT_TRUE(f.checked("CONTR5"));
    EXPECT_TRUE(f.checked("CONTR7"));

    // The list read from the module brings other rights for the selected row: the boxes follow, so
    // the next click starts from them.
    m.setByte(0x361000 + 14, 0x04);
    f.setCell("StringGrid4", 17, 1, "+36301234568");
    EXPECT_TRUE(f.checked("CONTR3"));
    EXPECT_FALSE(f.checked("CONTR1"));
    f.setChecked("CONTR4", true);
    f.click("CONTR4");
    EXPECT_EQ(m.byte(0x361000 + 14), 0x0C);
}

TEST_F(RulesTest, FirmwareWithoutRightsStoresZero) {
    // Firmware 86 neither loads the rights byte into the boxes nor keeps one: a click stores 0
    // over the 0x11.
    m.firmwareVersion = 86;
    m.setByte(ownMemoryEntryAddress(4) + 14, 0x11);
    f.setIndex("StringGrid4", 5);
    EXPECT_FALSE(f.checked("CONTR1")); // not loaded either
    f.setChecked("CONTR1", true);
    f.click("CONTR1");
    EXPECT_EQ(m.byte(ownMemoryEntryAddress(4) + 14), 0);
}

TEST_F(RulesTest, OwnMemoryNumbersAreCutAndSearched) {
    f.setCell("StringGrid4", 40, 1, "+3630123456789012");
    // The 17-character number is cut to its first 14 characters.
    EXPECT_EQ(f.cell("StringGrid4", 40, 1), "+3630123456789");
    f.setCell("StringGrid4", 999, 1, "+36209998877");
    // The search text matches part of row 999's number; a search with no match leaves the
    // selection where it was.
    f.setText("Edit21", "99988");
    f.click("BitBtn20");
    EXPECT_EQ(f.index("StringGrid4"), 999);
    f.setText("Edit21", "nincs ilyen");
    f.click("BitBtn20");
    EXPECT_EQ(f.index("StringGrid4"), 999);
}

TEST_F(RulesTest, VoiceSlotFileMustHoldData) {
    const QString good = dir.filePath("good.wav");
    const QString bad = dir.filePath("bad.wav");
    // The first file has a RIFF/WAVE header and a data chunk with length 16; the second only ends
    // in the chunk tag.
    for (const auto& [path, body] : {std::pair{good, QByteArray("RIFF....WAVEfmt ....data\x10\0\0\0", 28)},
                                     std::pair{bad, QByteArray(300, 'x') + "data"}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(body);
    }
    // Each click on the field takes the next scripted file: the good one is kept, the bad one
    // empties the field with one message.
    dialogs.files = {good, bad};
    f.click("Edit13");
    EXPECT_EQ(f.text("Edit13"), good);
    f.click("Edit13");
    EXPECT_EQ(f.text("Edit13"), "");
    EXPECT_EQ(dialogs.messages, QStringList{"Rossz formátum"});
}

TEST_F(RulesTest, ClosingQuestions) {
    int command = 0;
    rules->activeCommand = [&] { return command; };
    struct Case {
        int command;
        bool confirmationsOff;
        std::deque<bool> answers;
        bool closes;
        QString asked;
    };
    // Each case: running command, confirmation setting, scripted answers, whether the window
    // closes, and the question asked.
    const std::vector<Case> cases{
        {0, false, {true}, true, "Biztosan ki akar lépni?"},
        {0, false, {false}, false, "Biztosan ki akar lépni?"},
        {0, true, {}, true, ""},
        {111, true, {false}, false, "Művelet van folyamatban, biztosan ki akar lépni?!"},
    };
    for (const Case& c : cases) {
        command = c.command;
        m.confirmationsOff = c.confirmationsOff;
        dialogs.questions.clear();
        dialogs.answers = c.answers;
        // With confirmations off and no command, nothing is asked; a running command still asks
        // even with confirmations off.
        EXPECT_EQ(rules->confirmClose(), c.closes);
        EXPECT_EQ(dialogs.questions.value(0), c.asked);
    }
}

TEST(InputHint, FieldsTheModuleCannotTakeAsTyped) {
    struct Case {
        const char* control;
        const char* text;
        bool hint;
    };
    const Case cases[] = {
        {"Edit1", "8527", false},       {"Edit1", "852", true},       {"CIDbe1", "130", false},
        {"CIDbe1", "13", true},         {"CIDbe1", "1x0", true},      {"CIDbe1", "e30", true},
        {"ZONAtap", "0?1", false},      {"CIDUGYFEL", "12AF", false}, {"CIDUGYFEL", "12ag", true},
        {"TAV1", "+3612345678", false}, {"TAV1", "06-1-234", true},   {"IPPORT1", "53500", false},
        {"IPPORT2", "", false},         {"IPPORT3", "70000", true},   {"IPPORT4", "80a", true},
        {"riasztas", "bármi", false},
    };
    // A non-empty hint means the module cannot take the text as typed, e.g. a two-digit value in
    // CIDbe1 or a port above 65535.
    for (const Case& c : cases)
        EXPECT_EQ(!inputHint(c.control, QString::fromUtf8(c.text)).isEmpty(), c.hint)
            << c.control << " " << c.text;
}
