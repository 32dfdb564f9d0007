// Live changes in the configuration data: the readable names of the settings, which pages or bytes
// hold a setting, what the rules need read besides, and which units a change altered.
#include "module/config/LiveChange.h"
#include "module/config/ImageCodec.h"
#include "module/config/ModuleData.h"
#include "module/config/SettingValues.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace kt;

namespace {

QList<int> numbers(const QList<MemoryUnit>& units) {
    QList<int> out;
    for (const MemoryUnit& u : units)
        out << u.number;
    return out;
}

} // namespace

TEST(SettingNames, EverySettingHasOneUniqueReadableNameAndBothNamesResolve) {
    ModuleData m;
    QStringList settings = settingNames(m.form);
    settings << "eventSmsMask";
    static const QRegularExpression form(QStringLiteral("^[a-z0-9]+(-[a-z0-9]+)*\\.[a-z0-9]+(-[a-z0-9]+)*$"));
    QSet<QString> readable, controls;
    for (const SettingName& n : settingNameTable()) {
        const QString r = QString::fromLatin1(n.readable), c = QString::fromLatin1(n.control);
        EXPECT_TRUE(form.match(r).hasMatch()) << r.toStdString();
        EXPECT_FALSE(readable.contains(r)) << "readable name twice: " << r.toStdString();
        EXPECT_FALSE(controls.contains(c)) << "control named twice: " << c.toStdString();
        EXPECT_TRUE(settings.contains(c)) << "not a setting: " << c.toStdString();
        readable.insert(r);
        controls.insert(c);
        EXPECT_EQ(controlOfName(r), c);
        EXPECT_EQ(controlOfName(c), c);
        EXPECT_EQ(readableName(c), r);
    }
    for (const QString& s : settings)
        EXPECT_TRUE(controls.contains(s)) << "no readable name: " << s.toStdString();
    EXPECT_EQ(readableName("MaskEdit1"), "phone-numbers.phone-number-1");
    EXPECT_EQ(controlOfName("phone-numbers.no-such-thing"), QString());
}

TEST(SettingNames, AReadableNameSetsItsControlAndATypoSuggestsTheClosest) {
    ModuleData m;
    EXPECT_EQ(applySetting(m, "phone-numbers.phone-number-1=+3612345"), QString());
    EXPECT_EQ(m.form.text("MaskEdit1"), "+3612345");
    EXPECT_EQ(withControlName("phone-numbers.phone-number-2=1"), "MaskEdit2=1");
    EXPECT_EQ(withControlName("Edit2=phone-numbers.phone-number-2"), "Edit2=phone-numbers.phone-number-2");
    EXPECT_EQ(closestNames("phone-numbers.phone-numbr-1").value(0), "phone-numbers.phone-number-1");
    EXPECT_EQ(closestNames("maskedit1").value(0), "MaskEdit1");
    const QString refusal = applySetting(m, "phone-number-1=1");
    // Without a language table the reason is the Hungarian text of its key.
    EXPECT_TRUE(refusal.contains("nincs ilyen beállítás")) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains("phone-numbers.phone-number-1")) << refusal.toStdString();
}

TEST(LiveUnits, ASettingIsHeldByThePagesOrBytesOfItsBits) {
    struct Case {
        QString control;
        int product, firmware;
        QList<int> units; // page numbers, or byte addresses
    };
    // Phone number 1 is stored from byte 256 (configuration page 0x10) and owns its recipient bit in
    // every list the encoder clears, some of them in page 0x00; the first alarm receiver's address lies in
    // server page 0x3500; a check box owns one bit of one byte.
    QList<int> phoneBytes;
    for (const ImageBits& b : settingBits("MaskEdit1"))
        if (!phoneBytes.contains(b.address)) phoneBytes << b.address;
    std::sort(phoneBytes.begin(), phoneBytes.end());
    const QList<Case> cases{
        {"MaskEdit1", 74, 88, {0x00, 0x10}},
        {"MaskEdit1", 72, 70, phoneBytes},
        {"IPCIM1", 72, 88, {0x3500}},
        {"IPCIM1", 74, 88, {0x3500}},
        {"StringGrid2", 74, 88,
         [] {
             QList<int> pages;
             for (int p = 0x3400; p < 0x3440; ++p)
                 pages << p;
             return pages;
         }()},
    };
    for (const Case& c : cases) {
        QString error;
        const QList<MemoryUnit> units = unitsHolding({c.control}, c.product, c.firmware, &error);
        EXPECT_EQ(numbers(units), c.units) << c.control.toStdString() << " " << c.firmware;
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        for (const MemoryUnit& u : units)
            EXPECT_EQ(u.size, c.firmware >= 73 ? 256 : 1);
    }
    EXPECT_EQ(pageUnit(0x10).offset, 256);
    EXPECT_EQ(pageUnit(0x60).offset, 0x600);
    EXPECT_EQ(pageUnit(0x3501).offset, 0x350100);
}

TEST(LiveUnits, WhatTheModuleCannotReachIsRefusedNamingTheSetting) {
    struct Case {
        QString control;
        int product, firmware;
    };
    for (const Case& c : {Case{"IPCIM1", 72, 70},      // byte-wise firmware reaches the first 1024 bytes
                          Case{"StringGrid3", 72, 88}, // no Contact ID tables outside product 74
                          Case{"Label99", 72, 88}}) {  // a display, not in the memory
        QString error;
        EXPECT_TRUE(unitsHolding({"MaskEdit1", c.control}, c.product, c.firmware, &error).isEmpty());
        EXPECT_TRUE(error.startsWith(c.control + ":")) << error.toStdString();
    }
}

TEST(LiveUnits, TheRulesInputsAreReadToo) {
    const QStringList forList = settingsToRead({"SMSst1"});
    for (int k = 1; k <= 8; ++k)
        EXPECT_TRUE(forList.contains(QStringLiteral("MaskEdit%1").arg(k))) << k;
    EXPECT_TRUE(forList.contains("ComboBox1")); // the input's type list enables its recipient lists
    EXPECT_TRUE(settingsToRead({"SpinKI2"}).contains("ComboKi2"));
    EXPECT_TRUE(settingsToRead({"SpinEdit1"}).contains("CheckBox11"));
    EXPECT_TRUE(settingsToRead({"CheckBox12"}).contains("ComboBox15"));
    EXPECT_EQ(settingsToRead({"Edit2"}), QStringList{"Edit2"});
}

TEST(LiveUnits, AChangeReadsWhatItMayWriteAndTheValuesTheRulesNeed) {
    struct Case {
        QStringList assignments;
        QList<int> read, writable;
    };
    const int listPage = 0x10 * (settingBits("SMSst1").first().address / 256);
    const int typePage = 0x10 * (settingBits("ComboBox1").first().address / 256);
    QList<int> listRead{0x10, listPage, typePage};
    std::sort(listRead.begin(), listRead.end());
    listRead.erase(std::unique(listRead.begin(), listRead.end()), listRead.end());
    for (const Case& c : {
             // A number set to a number keeps its recipient bits: only its own page.
             Case{{"MaskEdit1=+3611"}, {0x10}, {0x10}},
             Case{{"MaskEdit1=\"+3611\""}, {0x10}, {0x10}},
             // An emptied number clears its recipient bits, some of them in page 0x00.
             Case{{"MaskEdit1="}, {0x00, 0x10}, {0x00, 0x10}},
             Case{{"MaskEdit1=+3611", "MaskEdit1= "}, {0x00, 0x10}, {0x00, 0x10}},
             // A recipient list needs the phone numbers and its input's type read, and writes its own page.
             Case{{"SMSst1=[true,false,false,false,false,false,false,false]"}, listRead, {listPage}},
         }) {
        const LivePlan p = planChange(c.assignments, 74, 88);
        EXPECT_TRUE(p.error.isEmpty()) << p.error.toStdString();
        EXPECT_EQ(numbers(p.read), c.read) << c.assignments.join(' ').toStdString();
        EXPECT_EQ(numbers(p.writable), c.writable) << c.assignments.join(' ').toStdString();
    }
    EXPECT_EQ(numbers(planGet({"MaskEdit1", "MaskEdit2"}, 74, 88).read), QList<int>{0x10});
    EXPECT_TRUE(planChange({"IPCIM1=1.2.3.4"}, 72, 70).error.startsWith("IPCIM1:"));
}

TEST(LiveUnits, OnlyUnitsWhoseBytesChangedAreWrittenAndNeverTheModulesOwnBytes) {
    QByteArray before(kImageSize, '\0'), after = before;
    after[0x10 * 16 + 5] = 1;  // page 0x10
    after[0x350000 + 200] = 7; // server page 0x3500
    after[75] = 9;             // the module's own byte
    after[300] = 3;
    const QList<MemoryUnit> pages{pageUnit(0x00), pageUnit(0x10), pageUnit(0x20), pageUnit(0x3500),
                                  pageUnit(0x3501)};
    EXPECT_EQ(numbers(changedUnits(before, after, pages)), (QList<int>{0x00, 0x10, 0x3500}));
    const QList<MemoryUnit> bytes{byteUnit(74), byteUnit(75), byteUnit(261), byteUnit(300)};
    EXPECT_EQ(numbers(changedUnits(before, after, bytes)), (QList<int>{261, 300}));
    EXPECT_TRUE(changedUnits(before, before, fullWriteUnits(74, 88, true)).isEmpty());
}

TEST(LiveUnits, AFullWriteSendsWhatTheEngineSends) {
    EXPECT_EQ(fullWriteUnits(72, 88, true).size(), 7 + 5);
    EXPECT_EQ(fullWriteUnits(74, 88, false).size(), 7 + 5);
    EXPECT_EQ(fullWriteUnits(74, 88, true).size(), 7 + 128 + 5);
    // Byte-wise: the basic block but 75, 254, 255 and the brand text; product 74 adds its pages.
    const QList<MemoryUnit> bytes = fullWriteUnits(72, 70, true);
    EXPECT_EQ(bytes.size(), 1024 - 3 - 16);
    for (int own : {75, 254, 255, 384, 399})
        EXPECT_FALSE(bytes.contains(byteUnit(own))) << own;
    EXPECT_EQ(fullWriteUnits(74, 70, false).size(), 1024 - 3 - 16 + 128 + 5);
}
