// The "CID/SMS" tab: grid editing, per-event recipients, assigning to all, default tables.
#include "module/config/ContactId.h"
#include "form/Dialogs.h"
#include "module/config/ModuleData.h"
#include "module/config/Rules.h"

#include <gtest/gtest.h>

using namespace kt;

namespace {

// Fixture that wires the contact-ID rules to one module's form, scripted dialogs and a language
// code. The lambda returns the current member, so changing language takes effect at the next
// click.
class ContactIdTest : public ::testing::Test {
protected:
    // After each test, every control name the rules used must exist in the form; a misspelt name
    // shows up here.
    void TearDown() override {
        EXPECT_TRUE(f.unknownNames().isEmpty()) << f.unknownNames().values().join(", ").toStdString();
    }

    ModuleData m;
    FormModel& f = m.form;
    ScriptedDialogs dialogs;
    QString language = "0";
    // Declared after m, dialogs and language, so those members are already built when cid is
    // constructed from them.
    ContactIdRules cid{m, dialogs, [this] { return language; }};
};

} // namespace

TEST_F(ContactIdTest, CellEditingCutsAndUpperCases) {
    struct Case {
        QString grid;
        int col;
        QString typed;
        QString shown;
    };
    const QString longName(70, QLatin1Char('n'));
    // Column 0 of StringGrid3 keeps typed text as it is up to three characters; from four it is
    // upper-cased and cut to four ("r1305" becomes "R130"). StringGrid2's code column does the
    // same at five. Both name columns are cut to 58 characters.
    const std::vector<Case> cases{
        {"StringGrid3", 0, "e13", "e13"},
        {"StringGrid3", 0, "e130", "E130"},
        {"StringGrid3", 0, "r1305", "R130"},
        {"StringGrid3", 0, "E1305", "E130"},
        {"StringGrid2", 0, "0a01", "0a01"},
        {"StringGrid2", 0, "0a01b", "0A01B"},
        {"StringGrid2", 0, "??0017", "??001"},
        {"StringGrid2", 1, longName, longName.left(58)},
        {"StringGrid3", 1, longName, longName.left(58)},
    };
    for (const Case& c : cases) {
        // Every case uses row 5, and each write replaces the previous one.
        f.setCell(c.grid, 5, c.col, c.typed);
        EXPECT_EQ(f.cell(c.grid, 5, c.col), c.shown) << c.typed.toStdString();
    }
}

TEST_F(ContactIdTest, DefaultEventTableByLanguage) {
    struct Case {
        QString language;
        int row;
        QString code;
        QString name;
    };
    // Each language code selects a table: Italian (4) has its own A-prefixed codes, and English
    // (1) its own names. Where name is empty, the test only requires a non-empty name.
    const std::vector<Case> cases{
        {"0", 1, "E130", "Betores"},
        {"2", 14, "R120", "Panik riasztas vége"}, // German takes the Hungarian table
        {"8", 46, "E384", "RF ado elem kimerult"},
        {"1", 46, "E381", "Loss of supervision - RF"},
        {"1", 100, "E628", "Program mode exit"},
        {"4", 1, "A130", "Allarme Furto"},
        {"4", 2, "R130", ""},
        {"4", 5, "A401", "INS"},
        {"4", 46, "A381", ""},
        {"4", 47, "A400", "INS/DIS"},
        {"3", 46, "E384", ""},
        {"7", 3, "E140", ""},
    };
    for (const Case& c : cases) {
        language = c.language;
        // BitBtn16 reloads the default event table for the language current at the click.
        f.click("BitBtn16");
        SCOPED_TRACE(c.language.toStdString());
        EXPECT_EQ(f.cell("StringGrid3", c.row, 0), c.code);
        if (!c.name.isEmpty()) {
            EXPECT_EQ(f.cell("StringGrid3", c.row, 1), c.name);
        }
        EXPECT_FALSE(f.cell("StringGrid3", c.row, 1).isEmpty());
    }
    // Slovak and Czech repeat row 45's name in row 46, in their own words.
    for (const QString& lang : QStringList{"3", "7"}) {
        // The table is zero-based, so entries 44 and 45 are grid rows 45 and 46.
        const auto table = defaultEventTable(lang);
        EXPECT_EQ(table[45].name, table[44].name);
        EXPECT_NE(table[44].name, defaultEventTable("0")[44].name);
    }
}

TEST_F(ContactIdTest, LoadingDefaultsEmptiesTheRestAndKeepsMasks) {
    // Rows 1..150 get codes, names and distinct recipient masks, so the reload can be seen to
    // clear rows while keeping masks.
    for (int r = 1; r <= 150; ++r) {
        f.setCell("StringGrid3", r, 0, QStringLiteral("E%1").arg(r, 3, 10, QLatin1Char('0')));
        f.setCell("StringGrid3", r, 1, "x");
        m.eventSmsMask[r] = static_cast<std::uint8_t>(r);
    }
    // The defaults end at row 100 with E628; rows after it are emptied, and eventSmsMask is not
    // touched.
    f.click("AlapContactIDkdokbetltse1");
    EXPECT_EQ(f.cell("StringGrid3", 100, 0), "E628");
    for (int r : {101, 150, 256}) {
        EXPECT_EQ(f.cell("StringGrid3", r, 0), "");
        EXPECT_EQ(f.cell("StringGrid3", r, 1), "");
    }
    for (int r : {1, 120, 150})
        EXPECT_EQ(m.eventSmsMask[r], r);

    language = "1";
    f.setCell("StringGrid2", 30, 0, "01030");
    f.click("BitBtn17");
    EXPECT_EQ(f.cell("StringGrid2", 16, 0), "02001");
    EXPECT_EQ(f.cell("StringGrid2", 16, 1), "2. partition Zone 01");
    EXPECT_EQ(f.cell("StringGrid2", 21, 0), "?????");
    EXPECT_EQ(f.cell("StringGrid2", 30, 0), "");
    language = "4"; // no Italian template: Hungarian
    f.click("SablonBetltse1");
    EXPECT_EQ(f.cell("StringGrid2", 20, 1), "Zona 1 barmely particiorol");
}

TEST_F(ContactIdTest, RecipientsFollowTheSelectedEvent) {
    f.click("BitBtn16");
    f.setIndex("StringGrid3", 1);
    EXPECT_EQ(f.text("Label87"), "Betores");
    // Ticking items 0 and 2 sets bits 0 and 2 of the selected event's mask: 1 + 4 = 5.
    f.setItemChecked("SMSst7", 0, true);
    f.setItemChecked("SMSst7", 2, true);
    EXPECT_EQ(m.eventSmsMask[1], 5);
    // Selecting row 2 loads its own mask, 0, into the list. Going back to row 1 ticks items 0 and
    // 2 again.
    f.setIndex("StringGrid3", 2);
    EXPECT_FALSE(f.itemChecked("SMSst7", 0));
    EXPECT_EQ(m.eventSmsMask[2], 0);
    f.setIndex("StringGrid3", 1);
    EXPECT_TRUE(f.itemChecked("SMSst7", 0));
    EXPECT_TRUE(f.itemChecked("SMSst7", 2));
    EXPECT_FALSE(f.itemChecked("SMSst7", 1));
}

TEST_F(ContactIdTest, AssignToAllAsksAndSkipsRowsWithoutCode) {
    m.confirmationsOff = true; // asked all the same
    f.click("BitBtn16");
    m.eventSmsMask[150] = 9;
    f.setIndex("StringGrid3", 3);
    f.setItemChecked("SMSst7", 1, true);

    // A declined question changes no mask: exactly one question is asked, and row 1 stays 0.
    dialogs.answers = {false};
    f.click("Button20");
    ASSERT_EQ(dialogs.questions.size(), 1);
    EXPECT_EQ(dialogs.questions[0],
              "Az összes eseményhez hozzárendeljük a fenti lista telefonszámait! Biztosan folytatja?");
    EXPECT_EQ(m.eventSmsMask[1], 0);

    dialogs.answers = {true};
    // Accepted: the list's mask 2 (item 1 only) goes to every row with a code, rows 1 to 100. Row
    // 150 has no code after the reload and keeps 9, and row 101 keeps 0.
    f.click("Button20");
    for (int r : {1, 3, 100})
        EXPECT_EQ(m.eventSmsMask[r], 2) << r;
    EXPECT_EQ(m.eventSmsMask[150], 9);
    EXPECT_EQ(m.eventSmsMask[101], 0);
}

// Button6 fills the APN and server fields from the built-in values and both grids from the current
// language's tables, English here.
TEST_F(ContactIdTest, MemoryLoadFillsServiceAndBothTables) {
    language = "1";
    f.click("Button6");
    EXPECT_EQ(f.text("Edit10"), m.builtInApnName);
    EXPECT_EQ(f.text("Edit11"), m.builtInServerAddress);
    EXPECT_EQ(f.cell("StringGrid2", 1, 1), "Zone 1");
    EXPECT_EQ(f.cell("StringGrid3", 1, 1), "Burglary");
}
