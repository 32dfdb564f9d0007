// Configuration files and phone list files.
#include "module/config/ConfigFiles.h"
#include "ConfigTestSupport.h"
#include "module/config/Encodings.h"
#include "module/config/ImageCodec.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kt;
using kt::test::differences;
using kt::test::snapshot;

namespace {

// Tests saving and opening configuration files and loading and saving the two phone lists, each in
// a temporary folder of the ConfigFiles fixture, whose path, read and write helpers work on names
// inside it. A saved configuration is 4,065,024 bytes. It starts with the image's first 1,024
// bytes, then six 128-byte customer blocks for Edit2 to Edit7, then 0x3E0000 image bytes from
// offset 1,024. File offset 1,792 + k therefore holds image byte 1,024 + k. fill sets form values
// and table cells away from their defaults. The tests check round trips, short and oversized
// files, list layouts, and the row checks that refuse a list file.
class ConfigFiles : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QByteArray read(const QString& name) const {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void write(const QString& name, const QByteArray& data) const {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    QTemporaryDir dir;
};

// A configuration off its defaults, with the tables and server blocks filled.
void fill(ModuleData& m) {
    m.productCode = 74;
    m.form.setText("MaskEdit1", "+36301234567");
    m.form.setIndex("ComboBox3", 4);
    m.form.setText("riasztas3", "Ajtó nyitva");
    m.form.setText("Edit2", "Kovács Béla");
    m.form.setText("Edit7", "2013.06.01");
    m.form.setCell("StringGrid3", 1, 0, "E130");
    m.form.setCell("StringGrid3", 1, 1, "Betörés");
    // eventSmsMask is not a form control, so it is checked apart from the form snapshot.
    m.eventSmsMask[1] = 0x01;
    m.form.setCell("StringGrid2", 2, 0, "01001");
    m.form.setCell("StringGrid2", 2, 1, "Földszint");
    m.form.setText("IPCIM1", "10.1.2.3");
    m.form.setIndex("PROT1", 1);
}

} // namespace

TEST_F(ConfigFiles, SaveWritesThreeSectionsWithBlankCustomerTexts) {
    ModuleData m;
    ASSERT_TRUE(saveConfigFile(m, path("a.dat")));
    const QByteArray f = read("a.dat");
    // 4,065,024 = 1,024 + 6 × 128 + 0x3E0000 (4,063,232).
    ASSERT_EQ(f.size(), 4065024);
    // The first section matches the image as it stands after the save, so saveConfigFile encodes
    // the form into the image before writing.
    EXPECT_EQ(f.left(1024), m.imageBuffer.left(1024));
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // Each customer block is a zero byte, a blank ' ' for its empty text and zero padding to
        // 128 bytes. The save also writes that blank back into Edit2 to Edit7.
        EXPECT_EQ(f.mid(1024 + 128 * i, 128), QByteArray(1, '\0') + " " + QByteArray(126, '\0'));
        EXPECT_EQ(m.form.text(QString("Edit%1").arg(i + 2)), " ");
    }
    // The third section starts at file offset 1,792 with image byte 1,024.
    EXPECT_EQ(f.mid(1792), m.imageBuffer.mid(1024, 0x3E0000));
}

TEST_F(ConfigFiles, SaveOpenSaveIsByteIdenticalAndRestoresTheSettings) {
    ModuleData a;
    fill(a);
    ASSERT_TRUE(saveConfigFile(a, path("1.dat")));

    ModuleData b;
    b.productCode = 74;
    ASSERT_TRUE(openConfigFile(b, path("1.dat")));
    // Every setting comes back except riasztas5, the one control on which the two snapshots
    // differ.
    EXPECT_EQ(differences(snapshot(a.form), snapshot(b.form)), QStringList{"riasztas5"});
    EXPECT_EQ(b.eventSmsMask[1], 0x01);
    ASSERT_TRUE(saveConfigFile(b, path("2.dat")));
    const QByteArray one = read("1.dat"), two = read("2.dat");
    ASSERT_EQ(one.size(), two.size());
    // Comparing 256-byte slices in hex makes a failure show the offset and the differing bytes.
    for (int i = 0; i < one.size(); i += 256)
        ASSERT_EQ(one.mid(i, 256).toHex(' '), two.mid(i, 256).toHex(' ')) << i;

    // The window encodes before it asks for the file name and writes afterwards: the same file.
    ModuleData c;
    fill(c);
    EncodeImage(c);
    ASSERT_TRUE(writeConfigFile(c, path("3.dat")));
    // The 192 bytes compared start at file offset 2,304 = 1,792 + 1,536 − 1,024, image byte 1,536.
    EXPECT_EQ(read("3.dat").mid(1792 + 1536 - 1024, 192).toHex(' '),
              one.mid(1792 + 1536 - 1024, 192).toHex(' '));
    EXPECT_TRUE(read("3.dat") == one);
}

TEST_F(ConfigFiles, LongCustomerTextComesBackWithTheImageLength) {
    ModuleData a;
    a.form.setText("Edit3", QString(40, 'c'));
    a.form.setText("Edit5", QString(128, 'e'));
    ASSERT_TRUE(saveConfigFile(a, path("c.dat")));
    EXPECT_EQ(read("c.dat")[1024 + 4 * 128 - 1], 'e'); // 127 characters, no terminator

    ModuleData b;
    ASSERT_TRUE(openConfigFile(b, path("c.dat")));
    // Opening takes the text from the image's field, which keeps 32 characters, over the block's
    // 40 and 127.
    EXPECT_EQ(b.form.text("Edit3"), QString(32, 'c'));
    EXPECT_EQ(b.form.text("Edit5"), QString(32, 'e'));

    // Where the image field is empty, the block's text stays.
    QByteArray f = read("c.dat");
    f[1792 + 1568 - 1024] = '\xFF'; // image field of Edit3
    write("d.dat", f);
    ASSERT_TRUE(openConfigFile(b, path("d.dat")));
    // With the first byte of Edit3's image field at file offset 2,336 set to 0xFF, opening falls
    // back to the block's 40 characters.
    EXPECT_EQ(b.form.text("Edit3"), QString(40, 'c'));
}

TEST_F(ConfigFiles, ShortFileFillsWhatItReaches) {
    ModuleData a;
    fill(a);
    a.form.setText("Edit6", "KT-PARVINUS");
    ASSERT_TRUE(saveConfigFile(a, path("full.dat")));
    // Exactly 1,792 bytes: the first 1,024-byte block and the customer blocks, with none of the
    // third section.
    write("short.dat", read("full.dat").left(1792));

    ModuleData b;
    b.productCode = 74;
    b.form.setCell("StringGrid3", 7, 0, "R602");
    EncodeImage(b); // the previous image holds a table row that the short file does not reach
    const QByteArray before = b.imageBuffer;
    ASSERT_TRUE(openConfigFile(b, path("short.dat")));
    EXPECT_EQ(b.form.text("MaskEdit1"), "+36301234567");
    EXPECT_EQ(b.form.index("ComboBox3"), 4);
    EXPECT_EQ(b.form.text("Edit6"), "KT-PARVINUS");
    EXPECT_EQ(b.form.text("Edit2"),
              "Kovács Béla"); // from the customer block: its image field is not in the file
    // Image bytes the file does not reach keep their earlier contents, so the R602 row encoded
    // above remains.
    EXPECT_EQ(b.imageBuffer.mid(1024), before.mid(1024));
    EXPECT_EQ(b.form.cell("StringGrid3", 7, 0), "R602");
    // Row 1 stays empty, not E130, because the short file does not reach the table.
    EXPECT_EQ(b.form.cell("StringGrid3", 1, 0), "");

    // Reaching into the tables fills them as far as the file goes.
    write("part.dat", read("full.dat").left(1792 + 0x344000 - 1024 + 64));
    ASSERT_TRUE(openConfigFile(b, path("part.dat")));
    EXPECT_EQ(b.form.cell("StringGrid3", 1, 0), "E130");
    EXPECT_EQ(b.form.cell("StringGrid3", 7, 0), "R602");
}

TEST_F(ConfigFiles, TruncatedOrMissingFileChangesNothing) {
    ModuleData a;
    fill(a);
    ASSERT_TRUE(saveConfigFile(a, path("full.dat")));
    // Every size is below 1,792, so each open must fail and leave both the form and the image
    // unchanged.
    for (int size : {0, 500, 1024, 1500, 1791}) {
        SCOPED_TRACE(size);
        write("t.dat", read("full.dat").left(size));
        ModuleData b;
        b.form.setText("Edit2", "unchanged");
        const auto settings = snapshot(b.form);
        const QByteArray image = b.imageBuffer;
        const FileResult r = openConfigFile(b, path("t.dat"));
        EXPECT_FALSE(r);
        // The error names the 1,792-byte minimum.
        EXPECT_TRUE(r.error.contains("1792")) << r.error.toStdString();
        EXPECT_EQ(differences(settings, snapshot(b.form)), QStringList{});
        EXPECT_TRUE(b.imageBuffer == image);
    }
    ModuleData b;
    EXPECT_FALSE(openConfigFile(b, path("missing.dat")));
}

TEST_F(ConfigFiles, OversizedFileIgnoresWhatFollowsTheSections) {
    ModuleData a;
    fill(a);
    ASSERT_TRUE(saveConfigFile(a, path("full.dat")));
    // 5,000 bytes of 0x42 follow the third section.
    write("big.dat", read("full.dat") + QByteArray(5000, '\x42'));
    ModuleData b;
    b.productCode = 74;
    ASSERT_TRUE(openConfigFile(b, path("big.dat")));
    EXPECT_EQ(b.form.cell("StringGrid3", 1, 1), "Betörés");
    // 0x3E0400 = 1,024 + 0x3E0000, the first image byte past what the third section fills.
    EXPECT_EQ(b.byte(0x3E0400), 0); // the image beyond the file's sections is not touched
}

TEST_F(ConfigFiles, FailedSaveReportsThePath) {
    ModuleData m;
    const FileResult r = saveConfigFile(m, path("no/such/dir/x.dat"));
    EXPECT_FALSE(r);
    // The error names the file, and the failed save creates no file.
    EXPECT_TRUE(r.error.contains("x.dat")) << r.error.toStdString();
    EXPECT_FALSE(QFile::exists(path("no/such/dir/x.dat")));
}

// --- phone lists ---

namespace {

// Builds count lines, with %1 replaced by the line number from 1, each converted by toAnsi and
// ended by CRLF. For example, csvLines(2, "%1;n") gives "1;n\r\n2;n\r\n".
QByteArray csvLines(int count, const QString& pattern) {
    QByteArray out;
    for (int i = 1; i <= count; ++i)
        out += toAnsi(pattern.arg(i)) + "\r\n";
    return out;
}

} // namespace

TEST_F(ConfigFiles, SimListCsvImport) {
    struct Case {
        const char* name;
        QByteArray file;
        int rows; // data rows after the import
        QStringList row1;
        QStringList lastRow;
    };
    // Number and name split at a ';' within the first 100 characters. Without one, a short line is
    // all number. A longer line gives its first 100 characters as the number, drops the 101st and
    // keeps the rest as the name. \xE9 in the file reads back as é, and at most 250 rows are
    // taken.
    const std::vector<Case> cases{
        {"number and name",
         "+36301111111;Kiss P\xE9ter\r\n0612345;Nagy\r\n",
         2,
         {"+36301111111", "Kiss Péter"},
         {"0612345", "Nagy"}},
        {"digits without ';'", "301234567\n", 1, {"301234567", ""}, {"301234567", ""}},
        {"long line without ';'",
         QByteArray(100, '1') + "X" + "name\r\n",
         1,
         {QString(100, '1'), "name"},
         {QString(100, '1'), "name"}},
        {"';' beyond the first 100 characters",
         QByteArray(101, '2') + ";n\r\n",
         1,
         {QString(100, '2'), ";n"},
         {QString(100, '2'), ";n"}},
        {"an empty line ends the import", "1;a\r\n\r\n2;b\r\n", 1, {"1", "a"}, {"1", "a"}},
        {"300 lines give the first 250",
         csvLines(300, "%1;name %1"),
         250,
         {"1", "name 1"},
         {"250", "name 250"}},
        {"empty file", "", 0, {"", ""}, {"", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleData m;
        // The header cell in row 0 must survive the import.
        m.form.setCell("StringGrid1", 0, 1, "header");
        m.form.setEnabled("BitBtn6", false); // as a phone book read that broke off leaves it
        write("in.csv", c.file);
        ASSERT_TRUE(loadSimList(m.form, path("in.csv"), ListLayout::Csv));
        EXPECT_TRUE(m.form.enabled("BitBtn6"));
        // The grid gets exactly the rows read plus the header, so an empty file leaves only the
        // header row.
        EXPECT_EQ(m.form.rowCount("StringGrid1"), c.rows + 1);
        EXPECT_EQ(m.form.cell("StringGrid1", 0, 1), "header");
        EXPECT_EQ((QStringList{m.form.cell("StringGrid1", 1, 1), m.form.cell("StringGrid1", 1, 2)}), c.row1);
        if (c.rows > 0) {
            EXPECT_EQ(
                (QStringList{m.form.cell("StringGrid1", c.rows, 1), m.form.cell("StringGrid1", c.rows, 2)}),
                c.lastRow);
        }
    }
}

TEST_F(ConfigFiles, SimListExportAndSimLayoutRoundTrip) {
    ModuleData m;
    ASSERT_EQ(m.form.rowCount("StringGrid1"), 11); // a fresh window has 10 data rows
    m.form.setCell("StringGrid1", 1, 1, "+36301111111");
    m.form.setCell("StringGrid1", 1, 2, "Kiss Péter");
    m.form.setCell("StringGrid1", 10, 2, "only a name");
    ASSERT_TRUE(saveSimList(m.form, path("out.csv"), ListLayout::Csv));
    const QByteArray csv = read("out.csv");
    // Each of the 10 data rows becomes one CRLF line, and an empty row is a bare ';'.
    EXPECT_EQ(csv.count("\r\n"), 10);
    EXPECT_TRUE(csv.startsWith("+36301111111;Kiss P\xE9ter\r\n;\r\n"));
    EXPECT_TRUE(csv.endsWith(";only a name\r\n"));

    ASSERT_TRUE(saveSimList(m.form, path("out.sim"), ListLayout::Sim));
    const QByteArray sim = read("out.sim");
    // The sim layout is a first line with the grid's row count, 11 here, then a number line and a
    // name line for each of 250 rows: 1 + 2 × 250 lines, whatever the grid holds.
    EXPECT_EQ(sim.count("\r\n"), 1 + 2 * 250);
    EXPECT_TRUE(sim.startsWith("11\r\n+36301111111\r\nKiss P\xE9ter\r\n"));

    ModuleData n;
    ASSERT_TRUE(loadSimList(n.form, path("out.sim"), ListLayout::Sim));
    // Loading restores the grid's row count from that first line.
    EXPECT_EQ(n.form.rowCount("StringGrid1"), 11);
    EXPECT_EQ(n.form.cell("StringGrid1", 1, 2), "Kiss Péter");
    EXPECT_EQ(n.form.cell("StringGrid1", 10, 2), "only a name");
    EXPECT_EQ(n.form.cell("StringGrid1", 2, 1), "");

    // "Új sor hozzáadása" adds one empty row at the end; the export carries it.
    addSimListRow(n.form);
    EXPECT_EQ(n.form.rowCount("StringGrid1"), 12);
    EXPECT_EQ(n.form.cell("StringGrid1", 10, 2), "only a name");
    // The added empty row is exported as a line of its own.
    EXPECT_TRUE(simListBytes(n.form, ListLayout::Csv).endsWith(";only a name\r\n;\r\n"));
}

TEST_F(ConfigFiles, SimLayoutWithoutRowCountIsRefused) {
    // A first line that is not a number, an empty file, a zero count and an eleven-digit count are
    // each refused.
    for (const QByteArray& file :
         {QByteArray("abc\r\n1\r\n"), QByteArray(""), QByteArray("0\r\n"), QByteArray("99999999999\r\n")}) {
        SCOPED_TRACE(file.toStdString());
        ModuleData m;
        m.form.setCell("StringGrid1", 1, 1, "kept");
        m.form.setCell("StringGrid4", 1, 1, "kept");
        m.form.setEnabled("BitBtn6", false);
        write("bad.sim", file);
        const FileResult r1 = loadSimList(m.form, path("bad.sim"), ListLayout::Sim);
        EXPECT_TRUE(m.form.enabled("BitBtn6")); // the file was chosen
        const FileResult r2 = loadOwnList(m.form, path("bad.sim"), ListLayout::Sim);
        EXPECT_FALSE(r1);
        EXPECT_FALSE(r2);
        EXPECT_FALSE(r1.error.isEmpty());
        // Neither grid changes when the file is refused.
        EXPECT_EQ(m.form.cell("StringGrid1", 1, 1), "kept");
        EXPECT_EQ(m.form.cell("StringGrid4", 1, 1), "kept");
    }
}

// Opening a list checks its rows as the upload would: a row that could end the chip's AT line early is
// named with its reason, and the grid keeps what it held.
TEST_F(ConfigFiles, ListRowsThatWouldCarryASecondCommandRefuseTheFile) {
    ModuleData m;
    write("good.csv", "+36301111111;Anna\r\n");
    ASSERT_TRUE(loadSimList(m.form, path("good.csv"), ListLayout::Csv));
    // Row 1 is fine. Row 2's name holds a quote and a bare CR followed by a dial command.
    write("bad.csv", "+36302222222;B\xE9la\r\n+36303333333;Eva\"\rATD+36111;\r\n");
    FileResult r = loadSimList(m.form, path("bad.csv"), ListLayout::Csv);
    EXPECT_FALSE(r);
    EXPECT_TRUE(r.error.endsWith(QStringLiteral("bad.csv: 2. sor, név: nem lehet benne idézőjel (\")")))
        << r.error.toStdString();
    // The refused file leaves the grid as the good file set it: the header plus Anna's row.
    EXPECT_EQ(m.form.rowCount("StringGrid1"), 2);
    EXPECT_EQ((QStringList{m.form.cell("StringGrid1", 1, 1), m.form.cell("StringGrid1", 1, 2)}),
              (QStringList{"+36301111111", "Anna"}));
    // The texts come from the message table when a lookup is given.
    r = loadSimList(m.form, path("bad.csv"), ListLayout::Csv, [](kt::i18n::MessageKey key, const QString&) {
        return QString::fromLatin1(key.name()) + " %1 %2";
    });
    EXPECT_TRUE(r.error.endsWith("msgAtRowName 2 msgAtTextQuote %1 %2")) << r.error.toStdString();

    m.form.setCell("StringGrid4", 1, 1, "+36309999999");
    // +3630 and +3631; pass, and row 3, ATD+36111, fails the number check.
    write("bad.csv", "+3630\r\n+3631;\r\nATD+36111;\r\n");
    r = loadOwnList(m.form, path("bad.csv"), ListLayout::Csv);
    EXPECT_FALSE(r);
    EXPECT_TRUE(
        r.error.endsWith(QStringLiteral("3. sor, telefonszám: csak számjegy, * és # állhat benne, + jel "
                                        "csak az elején")))
        << r.error.toStdString();
    // The refused load leaves StringGrid4 as it was, row 2 still empty.
    EXPECT_EQ(m.form.cell("StringGrid4", 1, 1), "+36309999999");
    EXPECT_EQ(m.form.cell("StringGrid4", 2, 1), "");
}

TEST_F(ConfigFiles, OwnMemoryList) {
    ModuleData m;
    m.form.setCell("StringGrid4", 1, 0, "1");
    m.form.setCell("StringGrid4", 1, 1, "+36301111111");
    // Row 1000 holds only a number. The label in column 0 of row 1 is left out of the export.
    m.form.setCell("StringGrid4", 1000, 1, "999");
    ASSERT_TRUE(saveOwnList(m.form, path("own.csv"), ListLayout::Csv));
    const QByteArray csv = read("own.csv");
    // One line per row, 1,000 in all, each number followed by ';'. Rows with no number are a bare
    // ';'.
    EXPECT_EQ(csv.count("\r\n"), 1000);
    EXPECT_TRUE(csv.startsWith("+36301111111;\r\n;\r\n"));
    EXPECT_TRUE(csv.endsWith("999;\r\n"));

    // The "sim" layout reads back every number it wrote.
    for (int r = 1; r <= 1000; r += 37)
        m.form.setCell("StringGrid4", r, 1, QString::number(r * 7));
    ASSERT_TRUE(saveOwnList(m.form, path("own.sim"), ListLayout::Sim));
    ModuleData n;
    ASSERT_TRUE(loadOwnList(n.form, path("own.sim"), ListLayout::Sim));
    for (int r = 1; r <= 1000; ++r)
        ASSERT_EQ(n.form.cell("StringGrid4", r, 1), m.form.cell("StringGrid4", r, 1)) << r;

    // CSV import: numbers before the ";", the rest ignored; 1,000 at most; an empty line ends it.
    n.form.setCell("StringGrid4", 1, 0, "1");
    // 1,200 lines in the file, of which the first 1,000 are imported.
    write("in.csv", csvLines(1200, "%1;ignored"));
    ASSERT_TRUE(loadOwnList(n.form, path("in.csv"), ListLayout::Csv));
    EXPECT_EQ(n.form.cell("StringGrid4", 1, 1), "1");
    EXPECT_EQ(n.form.cell("StringGrid4", 1000, 1), "1000");
    EXPECT_EQ(n.form.cell("StringGrid4", 1, 0), "1"); // row labels stay
    // "66#" is kept as written. The empty line stops the import before 77, so row 3, holding "3"
    // from the import before, comes back empty.
    write("in.csv", "55\r\n66#\r\n\r\n77\r\n");
    ASSERT_TRUE(loadOwnList(n.form, path("in.csv"), ListLayout::Csv));
    EXPECT_EQ(n.form.cell("StringGrid4", 2, 1), "66#");
    EXPECT_EQ(n.form.cell("StringGrid4", 3, 1), "");
    // The grid keeps its 1,000 data rows whatever the file held.
    EXPECT_EQ(n.form.rowCount("StringGrid4"), 1001);
}
