// The text tables: how many entries each language has per window (the coverage the program promises),
// that every text fits the Windows-1250 code page the module and files use, and that the entries of
// the windows built here name controls those windows have.
#include "app/MainWindowForm.h"
#include "i18n/Languages.h"
#include "i18n/Localisation.h"
#include "i18n/MessageKeys.h"
#include "i18n/TextTable.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"
#include "module/engine/Maintenance.h"

#include "form/Settings.h"

#include <QFile>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using namespace kt::i18n;

namespace {

// Entries per window and language, codes 0 to 8.
const std::map<QString, std::array<int, 9>> kCoverage{
    {"TQ7Form1 captions", {229, 229, 224, 157, 216, 111, 229, 148, 229}},
    {"TQ7Form1 lists", {7, 7, 7, 7, 7, 3, 7, 7, 7}},
    {"TQ7Form1 help memos", {17, 17, 16, 13, 17, 9, 16, 11, 15}},
    {"TQ7Form1 menu items", {35, 35, 35, 30, 35, 21, 35, 29, 35}},
    {"TForm1", {9, 9, 8, 8, 9, 8, 9, 8, 9}},
    {"TDPhone1", {16, 16, 16, 11, 16, 0, 16, 0, 16}},
    {"TSMSk", {2, 2, 2, 2, 2, 0, 2, 0, 2}},
    {"TQ7Form2", {18, 18, 18, 13, 14, 15, 18, 17, 18}},
    {"TQ7Form3", {7, 7, 7, 8, 7, 7, 7, 8, 7}},
    {"Tq7Form5", {4, 4, 4, 3, 4, 0, 4, 3, 4}},
    {"TQ7Form7", {6, 6, 6, 6, 6, 6, 6, 6, 6}},
    {"TQ7Form8", {1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"TQ7Form9", {4, 4, 4, 3, 4, 0, 4, 2, 4}},
    {"TQ7Form10", {9, 9, 9, 0, 9, 0, 9, 0, 9}},
};

// Message keys a language leaves out, and those it sets to the empty text.
const QStringList kNoConfirmations{"msgConfirmExit", "msgConfirmSend"};
// Expected missing only for code 5, on top of kNoConfirmations: 19 more keys, so code 5 must have
// 75 - 2 - 19 = 54 of the reference messages.
const QStringList kSlovenianAlsoMissing{
    "msgCallIdentified",    "msgCallRejected",  "msgGsmLost",          "msgGsmLogged",   "msgNotConnected",
    "msgConnected",         "msgRoaming",       "msgImeiPrefix",       "msgClose",       "msgOpen",
    "msgPhoneNumberHeader", "msgNameHeader",    "msgConfirmAssignAll", "msgLogColEvent", "msgLogColDate",
    "msgLogColSignal",      "msgLogColNetwork", "msgLogColNote",       "msgLogCsvHeader"};

// Entries for controls this program adds to the windows ("window.control"); every language has them,
// and they are not part of the per-window coverage above.
const QSet<QString> kOwnEntries{
    "TQ7Form2.Label15",
    "TQ7Form2.Label23",
    "TQ7Form2.Label24",
    "TQ7Form2.GroupBox1",
    "TQ7Form2.GroupBox2",
    "TDPhone1.Label7",
    "TDPhone1.GroupBox1",
    "TQ7Form9.Label7",
    "TForm1.Button6",
    "TForm1.RadioGroup1",
    "TDPhone1.SpinKI1",
    "TDPhone1.SpinKI2",
    "TDPhone1.SpinEdit2",
    "TDPhone1.SpinEdit3",
    "TQ7Form3.Label1",
    "TQ7Form4.BitBtn1",
    "TQ7Form6.BitBtn2",
    "TQ7Form8.BitBtn3",
    "TForm1.Button7",
    "TForm1.Button8",
    "TQ7Form1.MediaPlayer1Record",
    "TQ7Form1.MediaPlayer2Record",
    "TQ7Form1.MediaPlayer3Record",
    "TQ7Form1.MediaPlayer4Record",
    "TQ7Form1.MediaPlayer5Record",
    "TQ7Form1.MediaPlayer6Record",
    "TQ7Form1.MediaPlayer7Record",
    "TQ7Form4.Label1",
    "TQ7Form4.Label2",
    "TQ7Form4.Label3",
    "TQ7Form4.Label4",
    "TQ7Form4.Label5",
    "TQ7Form4.Label6",
    "TQ7Form4.Label7",
    "TQ7Form4.Label8",
    "TQ7Form4.Label9",
    "TQ7Form4.Label10",
    "TQ7Form1.Archvum1",
    "TQ7Form1.sszehasonltsfjllal1",
    "TQ7Form1.Kldsutniellenrzs1",
    "TQ7Form1.BitBtn21",
};

// Builds the "window.control" key from the entry and looks it up in kOwnEntries.
bool isOwnEntry(const TextEntry& e) {
    return kOwnEntries.contains(e.window + '.' + e.control);
}

// Counts entries per coverage bucket; messages and own entries never count. Windows other than
// TQ7Form1 count every entry under the window name. TQ7Form1 Item entries count once per distinct
// control, so three items of one list add 1. The remaining TQ7Form1 entries are sorted by the kind
// of the matching control in a fresh ModuleData.
std::map<QString, int> countEntries(const QList<TextEntry>& table) {
    kt::ModuleData module; // the module window's controls tell captions, help memos and menu items apart
    std::map<QString, int> counts;
    QSet<QString> lists;
    for (const TextEntry& e : table) {
        if (e.kind == EntryKind::Message || isOwnEntry(e)) continue;
        if (e.window != "TQ7Form1") {
            ++counts[e.window];
            continue;
        }
        if (e.kind == EntryKind::Item) {
            if (!lists.contains(e.control)) ++counts["TQ7Form1 lists"];
            lists.insert(e.control);
            continue;
        }
        const kt::Control* c = module.form.find(e.control);
        // A control the module window does not know counts as a caption.
        const kt::Kind kind = c ? c->kind : kt::Kind::Label;
        if (kind == kt::Kind::Memo)
            ++counts["TQ7Form1 help memos"];
        else if (kind == kt::Kind::MenuItem)
            ++counts["TQ7Form1 menu items"];
        else
            ++counts["TQ7Form1 captions"];
    }
    return counts;
}

TEST(TextTables, EveryLanguageHasTheOwnEntries) {
    for (int code = 0; code < kLanguageCount; ++code) {
        QSet<QString> found;
        // Only entries with non-blank text count, and the two sets must match exactly, so every
        // own entry must be present in every language.
        for (const TextEntry& e : textTable(QString::number(code)))
            if (isOwnEntry(e) && !e.text.trimmed().isEmpty()) found.insert(e.window + '.' + e.control);
        EXPECT_EQ(found, kOwnEntries) << code;
    }
}

TEST(TextTables, EachLanguageCoversItsEntriesPerWindow) {
    for (int code = 0; code < kLanguageCount; ++code) {
        SCOPED_TRACE(code);
        const auto counts = countEntries(textTable(QString::number(code)));
        // A window with no entries at all counts as 0, which is why zero columns such as TDPhone1
        // for codes 5 and 7 pass. Windows missing from kCoverage are not checked.
        for (const auto& [window, expected] : kCoverage)
            EXPECT_EQ(counts.count(window) ? counts.at(window) : 0, expected[code]) << window.toStdString();
    }
}

// Linear search through kOwnMessageKeys; these keys are left out of the gap check.
bool isOwnMessage(const QString& key) {
    for (const char* own : kOwnMessageKeys)
        if (key == QLatin1String(own)) return true;
    return false;
}

// The languages' own message table, with its gaps; the keys this program adds are checked apart.
TEST(TextTables, MessageTableHasItsGaps) {
    // The Hungarian table supplies the reference key list: 75 message keys, all different.
    const QList<TextEntry>& hungarian = textTable("0");
    QStringList keys;
    for (const TextEntry& e : hungarian)
        if (e.kind == EntryKind::Message && !isOwnMessage(e.control)) keys << e.control;
    ASSERT_EQ(keys.size(), 75);
    EXPECT_EQ(QSet<QString>(keys.cbegin(), keys.cend()).size(), 75);
    for (int code = 0; code < kLanguageCount; ++code) {
        SCOPED_TRACE(code);
        QHash<QString, QString> messages;
        for (const TextEntry& e : textTable(QString::number(code)))
            if (e.kind == EntryKind::Message && !isOwnMessage(e.control)) messages.insert(e.control, e.text);
        QStringList missing;
        // Codes 3, 5 and 7 lack both confirmation messages, and code 5 also lacks its list. That
        // gives 73 expected messages for codes 3 and 7, 54 for code 5 and 75 for the rest.
        if (code == 3 || code == 5 || code == 7) missing << kNoConfirmations;
        if (code == 5) missing << kSlovenianAlsoMissing;
        for (const QString& k : keys) {
            EXPECT_EQ(messages.contains(k), !missing.contains(k)) << k.toStdString();
            // msgGsmErrorNone is present but empty in codes 3, 5 and 7; every other present
            // message must have text.
            const bool emptyExpected = k == "msgGsmErrorNone" && (code == 3 || code == 5 || code == 7);
            if (messages.contains(k)) {
                EXPECT_EQ(messages.value(k).isEmpty(), emptyExpected) << k.toStdString();
            }
        }
        // The size check also catches keys that are not in the Hungarian list, since the loop
        // above only visits reference keys.
        EXPECT_EQ(messages.size(), keys.size() - missing.size());
    }
}

TEST(TextTables, ParseCleanlyAndFitWindows1250) {
    for (int code = 0; code < kLanguageCount; ++code) {
        SCOPED_TRACE(code);
        // The raw resource file is parsed here, rather than through textTable, so parse errors can
        // be collected and shown.
        QFile f(QStringLiteral(":/i18n/lang_%1.txt").arg(code));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList errors;
        const QList<TextEntry> table = parseTextTable(f.readAll(), &errors);
        EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
        auto encoder = QStringEncoder("windows-1250");
        auto decoder = QStringDecoder("windows-1250");
        ASSERT_TRUE(encoder.isValid());
        for (const TextEntry& e : table) {
            const QByteArray bytes = encoder.encode(e.text);
            // A character the code page lacks cannot survive the encode and decode round trip, so
            // any change in the text marks an entry outside Windows-1250.
            EXPECT_EQ(decoder.decode(bytes), e.text)
                << e.control.toStdString() << ": " << e.text.toStdString();
        }
    }
}

// The five windows are built from their declarations. Entries of other windows are skipped, and so
// are window captions, since those name no control.
TEST(TextTables, EntriesOfTheWindowsBuiltHereNameTheirControls) {
    kt::ModuleData module;
    kt::FormModel main("TForm1");
    kt::declareMainWindow(main);
    kt::FormModel gsmInfo("TQ7Form10"), smsCentre("TSMSk");
    kt::declareGsmInfoWindow(gsmInfo);
    kt::declareSmsCentreWindow(smsCentre);
    const std::map<QString, const kt::FormModel*> windows{{"TQ7Form1", &module.form},
                                                          {"TDPhone1", &module.dphone},
                                                          {"TForm1", &main},
                                                          {"TQ7Form10", &gsmInfo},
                                                          {"TSMSk", &smsCentre}};
    for (int code = 0; code < kLanguageCount; ++code) {
        for (const TextEntry& e : textTable(QString::number(code))) {
            const auto it = windows.find(e.window);
            if (it == windows.end() || e.kind == EntryKind::WindowCaption) continue;
            EXPECT_TRUE(it->second->has(e.control))
                << code << " " << e.window.toStdString() << "." << e.control.toStdString();
            // An Item entry's index must address an existing item of the named list.
            if (e.kind == EntryKind::Item) {
                EXPECT_LT(e.index, it->second->items(e.control).size()) << e.control.toStdString();
            }
        }
    }
}

TEST(TextTables, HungarianTableRestoresTheDesignTexts) {
    // Applying Hungarian after another language brings back the windows' own texts.
    kt::ModuleData design;
    QTemporaryDir dir;
    kt::SettingsStore settings(dir.filePath("s.ini"));
    kt::ModuleData module;
    Localisation lang(settings);
    settings.write("Language", "8");
    lang.activationApplication();
    settings.write("Language", "0");
    lang.activationApplication();
    for (const TextEntry& e : textTable("0")) {
        // The window-size item has its wording from the tables in every language.
        if (e.window != "TQ7Form1" || e.kind != EntryKind::Text || e.control == "Kpernyfelbontsbelltsa1")
            continue;
        const kt::Control* c = design.form.find(e.control);
        ASSERT_NE(c, nullptr);
        // Memos keep their wording in text and other controls in caption, so the Hungarian text is
        // compared with the field that control shows.
        const QString designText = c->kind == kt::Kind::Memo ? c->text : c->caption;
        EXPECT_EQ(e.text, designText) << e.control.toStdString();
        // The localised module must show exactly the table text in the same field.
        EXPECT_EQ(c->kind == kt::Kind::Memo ? module.form.text(e.control) : module.form.caption(e.control),
                  e.text);
    }
}

} // namespace
