// Keeping configurations safe, in the core: which image bits each setting owns (what a scripted edit
// may change), the areas a comparison reports beyond the settings, and the archive's folders, products
// and exclusive entries.
#include "form/Dialogs.h"
#include "module/config/ConfigArchive.h"
#include "module/config/ConfigDiff.h"
#include "module/config/ConfigFiles.h"
#include "module/config/ImageCodec.h"
#include "module/config/ImageTables.h"
#include "module/config/ModuleData.h"
#include "module/config/Rules.h"
#include "module/config/SettingValues.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kt;

namespace {

// Merges the image bits of all the named settings into one mask per address, OR-ing them so names
// that share a byte both count: masks 0x01 and 0x02 at the same address give 0x03.
QHash<int, std::uint8_t> ownedBits(const QStringList& names) {
    QHash<int, std::uint8_t> out;
    for (const QString& n : names)
        for (const ImageBits& b : settingBits(n))
            out[b.address] |= b.mask;
    return out;
}

// Every change of a setting that the encoder stores lands in bits the setting owns, and only there:
// otherwise `set` would either lose the change or the table would claim bits of another setting.
TEST(SettingBits, AChangeOfASettingEncodesIntoItsOwnBitsOnly) {
    // The assignments of a case are applied together and checked against the union of their names'
    // bits. The StringGrid2 value is one empty row, one filled row and 255 more empty rows, 257 in
    // all.
    const std::vector<QStringList> cases{
        {"Edit1=\"1111\""},
        {"ComboBox2=3"},
        {"BE2inv=1"},
        {"CheckBox10=false"},
        {"ComboKi1=1"},
        {"CheckBox2KI3=true"},
        {"CheckBox3KI2=true"},
        {"CheckBox5KI1=true"},
        {"SpinKI2=90"},
        {"CheckBox11=false"},
        {"SpinEdit2=7"},
        {"SpinEdit3=4"},
        {"AUTOOPEN=true", "SpinEdit19=5"},
        {"CheckEgyeb2=true", "ComboBox11=3"},
        {"ComboBox12=4"},
        {"ComboBox13=1", "hkompmax=true", "SpinEdit6=40"},
        {"VFESZ=72"},
        {"ComboBox20=2"},
        {"ComboBox17=0"},
        {"ComboBox16=0"},
        {"CheckBox16=false"},
        {"RadioGroup1=0"},
        {"GPSbit0=false"},
        {"CheckEgyeb7=true"},
        {"checkegyeb2_5=true"},
        {"SpinEdit10=100"},
        {"GPSstampALL=700"},
        {"SpinEdit17=60"},
        {"MaskEdit3=\"+3612\""},
        {"MaskEdit1=\"+3630\"", "SMSst1=[true,false,false,false,false,false,false,false]"},
        {"Edit10=\"apn.example\""},
        {"Edit11=\"srv.example\""},
        {"TAV1=\"123\""},
        {"CIDbe1=\"131\""},
        {"CIDUGYFEL=\"9876\""},
        {"APNNAME2=\"web\""},
        {"DNS1_3=\"8.8.8.8\""},
        {"KULCS1=\"k3y\""},
        {"PROT1=2"},
        {"UDPTCP3=1"},
        {"IPCIM4=\"10.1.1.1\""},
        {"IPPORT1=\"1234\""},
        {"Edit2=\"Kiss\""},
        {"Edit12=\"Fejlec\""},
        {"riasztas3=\"x\""},
        {"Edit17=\"nyit\""},
        {"StringGrid2=" + QString("[[\"\",\"\"]") + QString(",[\"00101\",\"Zone\"]").repeated(1) +
         QString(",[\"\",\"\"]").repeated(255) + "]"},
    };
    // Each case starts from a fresh model of product 74, firmware 88, so no case sees another's
    // edits.
    for (const QStringList& assignments : cases) {
        SCOPED_TRACE(assignments.join(' ').toStdString());
        ModuleData m;
        m.productCode = 74;
        m.firmwareVersion = 88;
        ScriptedDialogs dialogs;
        EditingRules rules(m, dialogs);
        // Applying the rules and encoding before the edit puts every rule-driven adjustment into
        // the baseline, so the later XOR shows only what the assignments caused.
        rules.applyAll();
        EncodeImage(m);
        const QByteArray before = m.imageBuffer;
        QStringList names;
        for (const QString& a : assignments) {
            // applySetting returns an empty string on success; the setting's name is the text
            // before the first '='.
            ASSERT_EQ(applySetting(m, a), QString());
            names << a.left(a.indexOf('='));
        }
        // The before-write rules run and the image is encoded again, so changes those rules make
        // to other bits also have to fall inside the owned bits.
        rules.rulesBeforeWrite();
        EncodeImage(m);
        const QHash<int, std::uint8_t> owned = ownedBits(names);
        int changed = 0;
        for (int a = 0; a < kImageSize; ++a) {
            // XOR gives the changed bits. owned.value yields 0 for an address no named setting
            // owns, so any change there fails; for example d = 0x06 with owned 0x02 leaves 0x04.
            const std::uint8_t d = std::uint8_t(before[a] ^ m.imageBuffer[a]);
            if (!d) continue;
            ++changed;
            EXPECT_EQ(d & ~owned.value(a), 0) << "address " << a;
        }
        // Without this check, a case whose value equals the default would pass without testing
        // anything.
        EXPECT_GT(changed, 0) << "the case changes nothing it could check";
    }
}

// Every form setting that owns no image bits must be one of the five expected names. eventSmsMask
// is then checked on its own to make sure it does own bits.
TEST(SettingBits, OnlyDisplayAndRegistryControlsOwnNoBits) {
    ModuleData m;
    QStringList none;
    for (const QString& n : settingNames(m.form))
        if (settingBits(n).isEmpty()) none << n;
    // The output time units only change how the seconds are shown; the rest are kept elsewhere.
    const QSet<QString> expected{"KI1SECMIN", "KI2SECMIN", "KI3SECMIN", "KI4SECMIN", "CheckBox14"};
    for (const QString& n : none)
        EXPECT_TRUE(expected.contains(n)) << n.toStdString() << " is stored somewhere the table does not say";
    EXPECT_FALSE(settingBits("eventSmsMask").isEmpty());
}

// --- areas --------------------------------------------------------------------------------------

QByteArray defaultFile(int product) {
    // Builds the file bytes of a default model of the given product: the image is encoded first,
    // then wrapped into the configuration file layout.
    ModuleData m;
    m.productCode = product;
    m.firmwareVersion = 88;
    EncodeImage(m);
    return configFileBytes(m);
}

// Image addresses below kConfigSection1 keep their value as file offsets; addresses at or above it
// move up by kConfigSection2.
int fileOffset(int address) {
    return address < kConfigSection1 ? address : address + kConfigSection2;
}

// Seven bytes are flipped with XOR 0x21, so each surely differs. Five areas are expected: the ring
// time belongs to SpinEdit4, and the two event-table bytes merge into one area with count 2.
TEST(CompareAreas, EveryAreaNoSettingShowsIsReportedWithItsFirstAddress) {
    const QByteArray a = defaultFile(74);
    QByteArray b = a;
    const auto poke = [&b](int offset) { b[offset] = char(b[offset] ^ 0x21); };
    poke(fileOffset(78));                      // ring time: a setting shows it
    poke(fileOffset(390));                     // brand text: no setting
    poke(fileOffset(kEventTableAddress + 64)); // event table row 2, seen only for product 74
    poke(fileOffset(kEventTableAddress + 65));
    poke(fileOffset(kServerBlocksAddress + 0xF9));   // server block 1, past its fields
    poke(fileOffset(kOwnMemoryAddress + 3));         // own-memory list
    // This offset is a raw file offset, not an image address, so it bypasses fileOffset; the area
    // reports it with the fileOffset flag set.
    poke(kConfigSection1 + 2 * kCustomerBlock + 60); // Edit4's block, past the 32 the image holds

    // A file compared with itself yields no areas, even with an empty list of shown settings.
    EXPECT_TRUE(compareAreas(a, a, {}).isEmpty());
    ModuleData ma, mb;
    ASSERT_TRUE(applyConfigFileBytes(ma, a));
    ASSERT_TRUE(applyConfigFileBytes(mb, b)); // product 72: the event table is not a setting
    const QList<SettingDifference> shown = compareSettings(ma, mb);
    const QList<AreaDifference> areas = compareAreas(a, b, shown);
    ASSERT_EQ(areas.size(), 5);
    EXPECT_EQ(areas[0].area, "basic block");
    EXPECT_EQ(areas[0].first, 390);
    EXPECT_EQ(areas[0].count, 1);
    // 390 prints as 0x000186. The 41-character prefix is the 13 characters of "basic block: ", the
    // 22 of "1 byte(s) differ from " and the first 6 characters of the address.
    EXPECT_EQ(areaLine(areas[0]).left(41), "basic block: 1 byte(s) differ from 0x0001")
        << areaLine(areas[0]).toStdString();
    EXPECT_EQ(areas[1].area, "event code table");
    EXPECT_EQ(areas[1].first, kEventTableAddress + 64);
    EXPECT_EQ(areas[1].count, 2);
    EXPECT_EQ(areas[2].area, "server blocks");
    EXPECT_EQ(areas[2].first, kServerBlocksAddress + 0xF9);
    EXPECT_EQ(areas[3].area, "own-memory phone list");
    EXPECT_EQ(areas[4].area, "customer data Edit4 (file)");
    EXPECT_TRUE(areas[4].fileOffset);

    // For product 74 the event table is a setting: the row is listed and its bytes are accounted for.
    ModuleData pa, pb;
    // The product is set before decoding, so the same bytes decode as product 74 and the event
    // table becomes StringGrid3 rows.
    pa.productCode = pb.productCode = 74;
    ASSERT_TRUE(applyConfigFileBytes(pa, a));
    ASSERT_TRUE(applyConfigFileBytes(pb, b));
    const QList<SettingDifference> rows = compareSettings(pa, pb);
    EXPECT_TRUE(std::any_of(rows.cbegin(), rows.cend(),
                            [](const SettingDifference& d) { return d.name == "StringGrid3[2]"; }));
    // Once the rows are passed in, their bytes count as shown, so no event-table area remains.
    for (const AreaDifference& d : compareAreas(a, b, rows))
        EXPECT_NE(d.area, "event code table");
}

TEST(WriteDifferences, ListSettingsAndEveryByteOutsideThem) {
    ModuleData m;
    m.productCode = 72;
    m.firmwareVersion = 88;
    EncodeImage(m);
    const QByteArray sent = m.imageBuffer;
    QByteArray stored = sent;
    stored[78] = char(stored[78] + 1);   // ring time
    stored[390] = char(stored[390] ^ 1); // brand text, no setting
    // Address 78 maps to SpinEdit4. Address 390 has no setting, so it is named by its six-digit
    // hex address, 390 = 0x000186.
    const QList<SettingDifference> d = writeDifferences(sent, stored, {78, 390}, 72, 88);
    ASSERT_EQ(d.size(), 2);
    EXPECT_EQ(d[0].name, "SpinEdit4");
    EXPECT_EQ(d[1].name, "byte 0x000186");
}

// --- archive ------------------------------------------------------------------------------------

TEST(Archive, DistinctCustomersGetDistinctFoldersThatNameThemBack) {
    // Path separators, reserved characters, dot names, accented text, the literal "unnamed", and
    // two 151-character names that differ only in their last character.
    const QStringList names{"A/B",
                            "A_B",
                            "A:B",
                            "A%2FB",
                            "A\\B",
                            "A*B",
                            "A?B",
                            "A<B>|\"",
                            "..",
                            ".rejtett",
                            "unnamed",
                            "Kiss Ferenc",
                            "Árvíztűrő tükörfúrógép",
                            QString(150, 'x') + "1",
                            QString(150, 'x') + "2"};
    QSet<QString> folders;
    for (const QString& n : names) {
        SCOPED_TRACE(n.toStdString());
        const QString folder = archiveCustomerName(n);
        EXPECT_FALSE(folders.contains(folder));
        folders.insert(folder);
        EXPECT_FALSE(folder.startsWith('.'));
        for (const QChar c : QStringLiteral("/\\:*?\"<>|"))
            EXPECT_FALSE(folder.contains(c));
        EXPECT_LE(folder.toUtf8().size(), 180);
        // Only names under 100 characters must map back exactly; the two long names only need
        // distinct folders of at most 180 UTF-8 bytes.
        if (n.size() < 100) {
            EXPECT_EQ(archiveCustomerText(folder), n);
        }
    }
    // A blank name and the literal "unnamed" both come back as "unnamed".
    EXPECT_EQ(archiveCustomerName("  "), "unnamed");
    EXPECT_EQ(archiveCustomerText("unnamed"), "unnamed");
}

class ArchiveFolder : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString root() const { return dir.filePath("archive"); }
    // A fixed timestamp makes repeated saves fall into the same second and collide on the entry
    // name.
    const QDateTime when = QDateTime(QDate(2026, 12, 13), QTime(14, 3, 22));
};

TEST_F(ArchiveFolder, SeparatorsInTheNameKeepCustomersApartAndOldFoldersStayReadable) {
    ModuleData m;
    for (const char* customer : {"A/B", "A_B", "A:B"}) {
        // Edit2's text is what selects the customer's folder.
        m.form.setText("Edit2", customer);
        ASSERT_TRUE(saveToArchive(m, ArchiveDirection::Read, when, root()).ok);
    }
    EXPECT_EQ(archiveCustomers(root()).size(), 3);
    for (const char* customer : {"A/B", "A_B", "A:B"}) {
        const QList<ArchiveEntry> e = listArchive(customer, root());
        ASSERT_EQ(e.size(), 1) << customer;
        EXPECT_EQ(e[0].customer, customer);
    }
    // A folder an earlier version made for "C/D" ("C_D") is found by the customer's text.
    ASSERT_TRUE(QDir().mkpath(root() + "/C_D"));
    QFile old(root() + "/C_D/2026-01-02_03-04-05_KT-LIN_write.dat");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    // Direction is taken from the entry's file name, here the "_write" part.
    ASSERT_EQ(listArchive("C/D", root()).size(), 1);
    EXPECT_EQ(listArchive("C/D", root())[0].direction, "write");
}

TEST_F(ArchiveFolder, AnEntryOfTheSameSecondIsNeverReplaced) {
    ModuleData m;
    m.form.setText("Edit2", "Kiss");
    // Another program took the second's name a moment ago.
    const QString folder = root() + "/Kiss";
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile other(folder + "/2026-12-13_14-03-22_KT-LIN_read.dat");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("other");
    other.close();
    // The "_read.dat" name is already taken, so the saves get the next free suffixes, -2 and then
    // -3, and the existing file is left as it was.
    const ArchiveResult first = saveToArchive(m, ArchiveDirection::Read, when, root());
    const ArchiveResult second = saveToArchive(m, ArchiveDirection::Read, when, root());
    ASSERT_TRUE(first.ok && second.ok) << first.error.toStdString() << second.error.toStdString();
    EXPECT_TRUE(first.path.endsWith("_read-2.dat")) << first.path.toStdString();
    EXPECT_TRUE(second.path.endsWith("_read-3.dat")) << second.path.toStdString();
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), "other");
    // The saved entry has the full configuration file size.
    EXPECT_EQ(QFileInfo(first.path).size(), kConfigFileSize);
}

TEST_F(ArchiveFolder, AnEntryOpensWithTheProductInItsName) {
    ModuleData rovens;
    rovens.productCode = 73;
    rovens.firmwareVersion = 88;
    // For product 73, index 1 stores a code that another product's table reads as a different
    // item, so a decode with the window's product 72 would give the wrong index.
    rovens.form.setIndex("ComboBox16", 1); // code 190 for KT-ROVENS, item 4 in the table of the others
    EncodeImage(rovens);
    const ArchiveResult saved = saveToArchive(rovens, ArchiveDirection::Read, when, root());
    ASSERT_TRUE(saved.ok);

    ModuleData window;
    window.productCode = 72;
    window.firmwareVersion = 88;
    int product = 0;
    // The product comes from the entry's file name through the out parameter and is used to decode
    // the file, while the window's productCode stays 72.
    ASSERT_TRUE(openArchiveEntry(window, saved.path, &product));
    EXPECT_EQ(product, 73);
    EXPECT_EQ(window.form.index("ComboBox16"), 1);
    EXPECT_EQ(window.productCode, 72) << "the window keeps its own product";
}

} // namespace
