/*
 * Tests the name-keyed form model that holds a window's control state, plus the string settings
 * file and the scripted dialog answers that other tests use. Each form test declares the same six
 * controls through declareTestForm, then reads and writes them only by name. This checks defaults,
 * ranges, signals and the recording of unknown or repeated names without any widget. The settings
 * test writes through one store, lets it go out of scope, and reads the values back through a
 * second store on the same path.
 */
#include "form/FormModel.h"
#include "form/Dialogs.h"
#include "form/Settings.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kt;

namespace {

// Declares one control of each kind the tests touch, with defaults other than zero so that a reset
// can be told apart: combo index 1 ("b"), spin 7 in 1..255, a four-character edit, a check list
// with only item 1 ticked, a 3x2 grid and a button.
void declareTestForm(FormModel& f) {
    f.declare(std::vector<ControlDesc>{
        {.name = "ComboBox1", .kind = Kind::ComboBox, .items = {"a", "b", "c"}, .def = 1},
        {.name = "SpinEdit1", .kind = Kind::SpinEdit, .min = 1, .max = 255, .def = 7},
        {.name = "Edit1", .kind = Kind::Edit, .def = QString("8527"), .maxLength = 4},
        {.name = "SMSst1",
         .kind = Kind::CheckList,
         .items = {"Szám 1.", "Szám 2."},
         .def = QVariant::fromValue(QList<bool>{false, true})},
        {.name = "StringGrid2", .kind = Kind::Grid, .rows = 3, .cols = 2},
        {.name = "BitBtn1", .kind = Kind::Button, .caption = "Elküldés"},
    });
}

} // namespace

TEST(FormModel, DefaultsRangesAndSelection) {
    FormModel f("TTest");
    declareTestForm(f);
    EXPECT_EQ(f.index("ComboBox1"), 1);
    EXPECT_EQ(f.currentText("ComboBox1"), "b");
    EXPECT_EQ(f.value("SpinEdit1"), 7);
    EXPECT_FALSE(f.itemChecked("SMSst1", 0));
    EXPECT_TRUE(f.itemChecked("SMSst1", 1));

    // A spin edit clamps to its range; a list index outside the items means no selection.
    f.setValue("SpinEdit1", 0);
    // 0 is below the declared minimum 1, so it reads back as 1; likewise 1000 reads back as the
    // maximum 255.
    EXPECT_EQ(f.value("SpinEdit1"), 1);
    f.setValue("SpinEdit1", 1000);
    EXPECT_EQ(f.value("SpinEdit1"), 255);
    // ComboBox1 has items 0..2, so index 3 leaves index -1 and an empty current text.
    f.setIndex("ComboBox1", 3);
    EXPECT_EQ(f.index("ComboBox1"), -1);
    EXPECT_EQ(f.currentText("ComboBox1"), "");
    // The length limit is for typing; text the program assigns stays whole.
    f.setText("Edit1", "123456");
    EXPECT_EQ(f.text("Edit1"), "123456");

    f.setCell("StringGrid2", 2, 1, "x");
    // Row 3 lies outside the grid's rows 0..2; the test only requires that this write leaves cell
    // (2,1) as it was.
    f.setCell("StringGrid2", 3, 0, "out of range");
    EXPECT_EQ(f.cell("StringGrid2", 2, 1), "x");
    EXPECT_EQ(f.rowCount("StringGrid2"), 3);
    // Growing the rows must not change the declared column count of 2.
    f.setRowCount("StringGrid2", 5);
    EXPECT_EQ(f.colCount("StringGrid2"), 2);

    // Reset restores declared defaults and empties grid cells, which were declared without a
    // default.
    f.resetToDefaults();
    EXPECT_EQ(f.value("SpinEdit1"), 7);
    EXPECT_EQ(f.cell("StringGrid2", 2, 1), "");
}

TEST(FormModel, SignalsOnlyOnRealChangeAndClicksOnlyWhenEnabled) {
    FormModel f("TTest");
    declareTestForm(f);
    QSignalSpy changed(&f, &FormModel::changed);
    QSignalSpy clicked(&f, &FormModel::clicked);
    // Writing the current value 7 must not emit changed; a real change emits once, with the
    // control name as first argument.
    f.setValue("SpinEdit1", 7); // unchanged
    EXPECT_EQ(changed.count(), 0);
    f.setValue("SpinEdit1", 8);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), "SpinEdit1");

    f.click("BitBtn1");
    EXPECT_EQ(clicked.count(), 1);
    // A disabled button ignores click(), so the clicked count stays at 1.
    f.setEnabled("BitBtn1", false);
    f.click("BitBtn1");
    EXPECT_EQ(clicked.count(), 1);
}

TEST(FormModel, UnknownAndDuplicateNamesAreRecorded) {
    FormModel f("TTest");
    declareTestForm(f);
    // Re-declaring a taken name, even with another kind, returns false and records the name in
    // duplicateNames.
    EXPECT_FALSE(f.declare({.name = "ComboBox1", .kind = Kind::Edit}));
    EXPECT_EQ(f.duplicateNames(), QStringList{"ComboBox1"});
    // An undeclared name reads as empty and is added to unknownNames; writes to one are recorded
    // the same way.
    EXPECT_EQ(f.text("NoSuchControl"), "");
    f.setChecked("Typo1", true);
    EXPECT_TRUE(f.unknownNames().contains("NoSuchControl"));
    EXPECT_TRUE(f.unknownNames().contains("Typo1"));
}

TEST(SettingsStore, StringsOnlyAndMissingReadsEmpty) {
    QTemporaryDir dir;
    const QString path = dir.filePath("KT-SETUPER.ini");
    {
        SettingsStore s(path);
        // A key that was never written reads as an empty string.
        EXPECT_EQ(s.read("comport"), "");
        s.write("comport", "\\\\.\\COM12");
        s.write("Language", "1");
    }
    // The first store was destroyed at the end of the block; this second store on the same path
    // must see its values.
    SettingsStore s(path);
    EXPECT_EQ(s.read("comport"), "\\\\.\\COM12");
    EXPECT_EQ(s.read("Language"), "1");
}

TEST(ScriptedDialogs, ReplaysAnswersAndDefaultsToNo) {
    ScriptedDialogs d;
    // One scripted answer: the first question gets yes, and once the list runs out a question
    // answers no and inputBox returns no value. Every question text is logged in order.
    d.answers = {true};
    EXPECT_TRUE(d.question("q1"));
    EXPECT_FALSE(d.question("q2"));
    EXPECT_FALSE(d.inputBox("c", "p", "").has_value());
    EXPECT_EQ(d.questions, (QStringList{"q1", "q2"}));
}
