// Language application: the edge cases of choosing, storing and applying a language.
#include "i18n/Localisation.h"
#include "form/Settings.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"
#include "module/engine/StatusRecord.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using kt::FormModel;
using kt::ModuleData;
using kt::i18n::Localisation;

namespace {

// Each test gets a fresh fixture, so the settings file starts absent and the forms in module start
// from their defaults. The members are built in declaration order, so dir must stay above
// settings, whose file path is taken from it.
class LocalisationTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The store writes into the temporary directory, so nothing a test chooses reaches the next
    // test or the user's own settings.
    kt::SettingsStore settings{dir.filePath("settings.ini")};
    ModuleData module;

    // This only stores the string. Localisation reads the Language key when a language is applied,
    // so every test calls choose before activationApplication, deferredApplication or the timer
    // fires.
    void choose(const QString& code) { settings.write("Language", code); }
    // The menu items are listed in language-code order (0 is Magyar1, 8 is Finn1), so a test can
    // index this list by code. Only the checked ones are returned, in that order.
    QStringList tickedItems() const {
        QStringList out;
        for (const char* item : {"Magyar1", "angol1", "German1", "Slovensk1", "Italy1", "Sloven1", "Franch1",
                                 "eskjazyk1", "Finn1"})
            if (module.form.checked(item)) out << item;
        return out;
    }
};

// Codes outside 0..8, the empty string and a non-number all fall back to English, code "1". The
// stored value is still left as it was, so reading it back gives the same string.
TEST_F(LocalisationTest, UnknownStoredCodeGivesEnglishAndLeavesTheSettingAlone) {
    for (const QString& stored :
         {QStringLiteral("9"), QStringLiteral(""), QStringLiteral("x"), QStringLiteral("10")}) {
        SCOPED_TRACE(stored.toStdString());
        choose(stored);
        // A new Localisation for each stored value, so no state from the previous case carries
        // over.
        Localisation lang(settings);
        lang.activationApplication();
        EXPECT_EQ(lang.currentCode(), "1");
        EXPECT_EQ(module.form.caption("TabSheet1"), "Phone numbers");
        EXPECT_EQ(module.form.items("ComboBox1").value(0), "00/ Not used");
        EXPECT_EQ(tickedItems(), QStringList{"angol1"});
        EXPECT_EQ(settings.read("Language"), stored);
    }
}

// One Localisation is reused and the codes go downwards, so each application must clear the tick
// set by the previous one, not just set its own.
TEST_F(LocalisationTest, EachLanguageTicksOnlyItsMenuItem) {
    const QStringList items{"Magyar1", "angol1",  "German1",   "Slovensk1", "Italy1",
                            "Sloven1", "Franch1", "eskjazyk1", "Finn1"};
    Localisation lang(settings);
    for (int code = 8; code >= 0; --code) {
        choose(QString::number(code));
        lang.activationApplication();
        // Indexing by code relies on the list order; for example, code 2 must leave only German1
        // ticked.
        EXPECT_EQ(tickedItems(), QStringList{items[code]}) << code;
    }
}

// A second start while the timer runs is ignored. The single application still reads the setting
// when it fires, so it applies "6" (Dutch), the last value chosen, and not "2".
TEST_F(LocalisationTest, TwoQuickChangesGiveOneDeferredApplicationWithTheLastValue) {
    Localisation lang(settings);
    QSignalSpy applied(&lang, &Localisation::applied);
    choose("2");
    lang.startLanguageTimer();
    choose("6");
    lang.startLanguageTimer(); // running: not restarted
    ASSERT_TRUE(applied.wait(5000));
    // The extra wait gives a second emission time to arrive, so the size check can catch a restart
    // or a queued second application.
    QTest::qWait(600);
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied.at(0).at(0).toString(), "6");
    EXPECT_EQ(module.form.caption("TabSheet1"), "Telefoonnummers");
    EXPECT_FALSE(lang.languageTimer().isActive());
}

// Unlike activationApplication, deferredApplication has no English fallback: an unknown code
// applies nothing and leaves currentCode empty. A known code is applied in full but leaves the
// menu ticks alone.
TEST_F(LocalisationTest, DeferredApplicationAppliesNothingForAnUnknownValueAndLeavesTheTicks) {
    Localisation lang(settings);
    choose("9");
    lang.deferredApplication();
    EXPECT_EQ(module.form.caption("TabSheet1"), "Telefonszámok");
    EXPECT_EQ(lang.currentCode(), "");
    // Ticking Magyar1 by hand shows whether the Dutch application below rewrites the ticks.
    module.form.setChecked("Magyar1", true);
    choose("6");
    lang.deferredApplication(); // Dutch fully, without touching the menu ticks
    EXPECT_EQ(module.form.caption("TabSheet1"), "Telefoonnummers");
    EXPECT_EQ(module.form.caption("LblComboBox2"), "Type:"); // propagated at once
    EXPECT_EQ(tickedItems(), QStringList{"Magyar1"});
}

TEST_F(LocalisationTest, SlovakSlovenianAndCzechShowAnEmptyTextForGsmErrorZero) {
    // Every byte is zero except byte 1, so the GSM error shown is the zero one while the network
    // state is home network.
    std::array<std::uint8_t, 16> record{};
    record[1] = 1; // home network
    for (const auto& [code, gsm, net] : std::vector<std::tuple<QString, QString, QString>>{
             {"0", "Nincs hiba.", "Saját hálózatra feljelentkezve"},
             {"1", "No error.", "Registered on home network"},
             {"3", "", "Prihlásený do domácej siete"},
             {"5", "", "Prijavljen v domače omrežje"},
             {"7", "", "Přihlášen do domácí sítě"}}) {
        SCOPED_TRACE(code.toStdString());
        Localisation lang(settings);
        choose(code);
        lang.activationApplication();
        // A separate status window whose Edit1 and Edit2 exist only after declareStatusWindow;
        // showStatusRecord then fills them.
        FormModel status("TQ7Form2");
        kt::declareStatusWindow(status);
        // Each text lookup goes through the applied Localisation, which receives the Hungarian
        // caller text as its second argument. The window therefore shows whichever language lang
        // last applied.
        kt::showStatusRecord(status, 73, 88, record, [&lang](kt::i18n::MessageKey key, const QString& hu) {
            return lang.message(key, hu);
        });
        EXPECT_EQ(status.text("Edit1"), gsm);
        EXPECT_EQ(status.text("Edit2"), net);
    }
}

TEST_F(LocalisationTest, MissingEntryKeepsThePreviousLanguageAndIsEmptyRightAfterStart) {
    Localisation lang(settings);
    // Before any application the callers' Hungarian texts stand (command line, window-less tests).
    EXPECT_EQ(lang.message("msgConfirmExit", "Biztosan ki akar lépni?"), "Biztosan ki akar lépni?");
    choose("3");
    lang.activationApplication();
    // Slovak applied right after start has no earlier language to keep, so an entry Slovak lacks
    // comes back empty instead of the caller's Hungarian.
    EXPECT_EQ(lang.message("msgConfirmExit", "Biztosan ki akar lépni?"), "");
    EXPECT_EQ(lang.message("msgConfirmSend", "x"), "");
    // English is applied first so that the Slovak application after it has English texts to keep
    // for the entries it lacks.
    choose("1");
    lang.activationApplication();
    choose("3");
    lang.activationApplication();
    EXPECT_EQ(lang.message("msgConfirmExit", "x"), "Are you sure you want to exit?");
    EXPECT_EQ(lang.message("msgReadAllDone", "x"), "Všetky údaje úspešne vyčítané!");
    // A control text Slovenian lacks keeps the Slovak one.
    choose("5");
    lang.activationApplication();
    EXPECT_EQ(module.form.caption("TabSheet16"), "Teplota");
    EXPECT_EQ(module.form.caption("TabSheet1"), "Telefonske številke");
    // Texts outside the message table are the same in every language.
    EXPECT_EQ(lang.message("msgCommError", "ERROR Communication"), "ERROR Communication");
}

// GSMinformcik1 and MonitorAT1 are shown only for codes 0 and 1, and the SMS buttons only for
// Hungarian. The SMS window is built in the test before the Localisation and still follows each
// application.
TEST_F(LocalisationTest, VisibilityFollowsTheLanguage) {
    FormModel sms("TSMSk");
    for (const char* b : {"Button1", "Button2", "Button3"})
        sms.declare(kt::ControlDesc{.name = b, .kind = kt::Kind::Button});
    Localisation lang(settings);
    for (int code = 0; code <= 8; ++code) {
        SCOPED_TRACE(code);
        choose(QString::number(code));
        lang.activationApplication();
        EXPECT_EQ(module.form.visible("GSMinformcik1"), code <= 1);
        EXPECT_EQ(module.form.visible("MonitorAT1"), code <= 1);
        for (const char* b : {"Button1", "Button2", "Button3"})
            EXPECT_EQ(sms.visible(b), code == 0);
    }
}

// German (code 2) fills the master controls and copies them. ComboKi4 gets only the first three
// items of ComboKi1, so item 3 stays Hungarian; TForm1's Button3 gets the same text as Kilps1; and
// Label120 is built from its English prefix plus the text of Edit2.
TEST_F(LocalisationTest, PropagationCopiesMastersToTheirCopiesInEveryWindow) {
    FormModel main("TForm1");
    // Declared with its Hungarian caption; the German application must overwrite it.
    main.declare(kt::ControlDesc{.name = "Button3", .kind = kt::Kind::Button, .caption = "Kilépés"});
    Localisation lang(settings);
    choose("2");
    lang.activationApplication();
    EXPECT_EQ(module.form.items("ComboBox13").value(5), "05/ Scharf/Unscharf");
    EXPECT_EQ(module.form.items("ComboKi4").mid(0, 3), module.form.items("ComboKi1").mid(0, 3));
    EXPECT_EQ(module.form.items("ComboKi1").value(3), "GSM hiba"); // beyond item 2: Hungarian
    EXPECT_EQ(module.form.items("BE9inv"), (QStringList{"Ruhekontakt (NC)", "Arbeitskontakt (NO)"}));
    EXPECT_EQ(module.form.caption("best47"), "DTMF-Quittierung bei Anruf");
    EXPECT_EQ(module.form.caption("LblUSER3"), "Benutzername:");
    EXPECT_EQ(module.form.caption("Label93"), "Eingang 2:");
    EXPECT_EQ(module.form.caption("Kilps1"), "Beenden");
    EXPECT_EQ(main.caption("Button3"), "Beenden");
    EXPECT_EQ(module.dphone.caption("CheckBox1KI2"), "Schalten bei eingehendem Anruf");
    EXPECT_EQ(module.form.cell("StringGrid1", 0, 1), "Rufnummer");
    EXPECT_EQ(module.form.cell("StringGrid4", 0, 1), "Rufnummer");
    EXPECT_FALSE(module.form.visible("TabSheet42"));
    // Set before the English application, so the composed Label120 must contain this text.
    module.form.setText("Edit2", "Kovács Kft.");
    choose("1");
    lang.activationApplication();
    EXPECT_EQ(module.form.caption("Label120"), "Client: Kovács Kft.");
}

// Labels follow their field with no Localisation involved. Label13 belongs to ComboBox1 although
// its name does not refer to it, so the pairing does not come from the names.
TEST_F(LocalisationTest, FieldLabelsShowAndHideWithTheirField) {
    // The built-in data service fields are hidden from the start; their labels too.
    EXPECT_FALSE(module.form.visible("LblEdit10"));
    EXPECT_TRUE(module.form.visible("LblEdit1"));
    module.form.setVisible("ComboBox2", false);
    EXPECT_FALSE(module.form.visible("LblComboBox2"));
    module.form.setVisible("ComboBox1", false);
    EXPECT_FALSE(module.form.visible("Label13"));
    module.form.setVisible("ComboBox1", true);
    EXPECT_TRUE(module.form.visible("Label13"));
}

// Edit17 and Edit18 are replaced only while they hold a default text, and the English "Open"
// counts as one. A text read from a module is kept when the language changes.
TEST_F(LocalisationTest, OpenAndCloseTextsReplaceOnlyADefaultText) {
    Localisation lang(settings);
    choose("1");
    lang.activationApplication();
    EXPECT_EQ(module.form.text("Edit17"), "Open");
    EXPECT_EQ(module.form.text("Edit18"), "Close");
    // This is not any language's default, so the German application must leave it alone.
    module.form.setText("Edit18", "Riasztas kikapcsolva"); // read from a module
    choose("2");
    lang.activationApplication();
    EXPECT_EQ(module.form.text("Edit17"), "Öffnen");
    EXPECT_EQ(module.form.text("Edit18"), "Riasztas kikapcsolva");
}

// The lambda asks for the text each time it is called, so the same call returns Italian (code 4)
// once the deferred application has run.
TEST_F(LocalisationTest, AMessageShownAfterAChangeIsInTheNewLanguage) {
    Localisation lang(settings);
    const auto confirm = [&lang] {
        return lang.message("msgConfirmRestart", "Biztosan újra akarja indítani a modult?");
    };
    choose("1");
    lang.activationApplication();
    EXPECT_EQ(confirm(), "Are you sure you want to restart the module?");
    choose("4");
    lang.startLanguageTimer();
    // The spy can be attached after the start because the timer fires only once wait runs the
    // event loop.
    QSignalSpy applied(&lang, &Localisation::applied);
    ASSERT_TRUE(applied.wait(5000));
    EXPECT_EQ(confirm(), "Riavviare davvero il modulo?");
}

} // namespace
