// "show" and "new" of the built command-line program.
#include "form/Settings.h"
#include "module/config/ConfigFiles.h"
#include "module/config/ModuleData.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kt;

namespace {

// Runs the built command-line program's new and show commands through QProcess and checks the
// files, JSON output, error text and exit codes. CliRun holds one run's exit code and captured
// output. cli passes its arguments unchanged, so each call names the command itself and may put
// global options such as --settings first. The tests cover a new file shown as two products, files
// and arguments that must fail with exit 3 or 1, and a company setting that ends up in a new file.
struct CliRun {
    int exitCode = -1;
    QByteArray out, err;
};

CliRun cli(const QStringList& args) {
    QProcess p;
    p.start(KT_CLI_PATH, args);
    CliRun r;
    // After 20 seconds without finishing, the run is returned with exitCode -1 and empty output,
    // so the test fails instead of waiting.
    if (!p.waitForFinished(20000)) return r;
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace

TEST(CliFiles, NewThenShow) {
    QTemporaryDir dir;
    const QString file = dir.filePath("new74.dat");
    const CliRun made = cli({"new", "--product", "74", file});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    EXPECT_EQ(QFile(file).size(), kConfigFileSize);

    // show prints one JSON object with the product and firmware given, and each control's value
    // under its name in controls.
    const CliRun shown = cli({"show", file, "--product", "74", "--firmware", "90"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(shown.out).object();
    EXPECT_EQ(o["product"].toInt(), 74);
    EXPECT_EQ(o["firmware"].toInt(), 90);
    const QJsonObject c = o["controls"].toObject();
    // A new file's defaults come back typed by control: texts as strings, combo boxes as integer
    // indexes, check boxes as booleans, spin edits as numbers, and grids and masks as arrays.
    EXPECT_EQ(c["Edit1"].toString(), "8527");
    EXPECT_EQ(c["riasztas9"].toString(), "Belső szabotázs riasztás");
    // Edit2 is a single space, like the blank a save puts in each customer text block.
    EXPECT_EQ(c["Edit2"].toString(), " ");
    EXPECT_EQ(c["ComboBox18"].toInt(), -1);
    EXPECT_EQ(c["ComboBox20"].toInt(), 6);
    EXPECT_EQ(c["CheckBox16"].toBool(), true); // product 74 keeps the feature bits
    EXPECT_EQ(c["SpinEdit17"].toInt(), 1440);
    EXPECT_EQ(c["SMSst1"].toArray().size(), 8);
    // StringGrid3 comes out with 257 rows and eventSmsMask with 256 entries. StringGrid4 is not
    // among the controls show prints.
    EXPECT_EQ(c["StringGrid3"].toArray().size(), 257);
    EXPECT_EQ(c["eventSmsMask"].toArray().size(), 256);
    EXPECT_FALSE(c.contains("StringGrid4"));

    // The product changes what a stored level means: code 175 is item 5 for 74, item 1 for 73 (firmware 87).
    const CliRun as73 = cli({"show", file, "--product", "73", "--firmware", "87"});
    ASSERT_EQ(as73.exitCode, 0);
    EXPECT_EQ(QJsonDocument::fromJson(as73.out).object()["controls"].toObject()["ComboBox16"].toInt(), 1);
}

TEST(CliFiles, BadFilesAndUsage) {
    QTemporaryDir dir;
    QFile shortFile(dir.filePath("short.dat"));
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    // 1,000 zero bytes: less than even the first 1,024-byte block.
    shortFile.write(QByteArray(1000, '\0'));
    shortFile.close();
    // A whole configuration cut to 2,000 bytes: more than the basic block and the customer texts.
    const QString whole = dir.filePath("whole.dat"), cut = dir.filePath("cut.dat");
    ASSERT_EQ(cli({"new", "--product", "74", whole}).exitCode, 0);
    QFile in(whole), out(cut);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
    // Only the first 2,000 of the 4,065,024 bytes are kept, the two sizes the error text below
    // names.
    out.write(in.read(2000));
    out.close();
    struct Case {
        QStringList args;
        int exitCode;
        const char* says = "";
    };
    // Exit 3 is for a file that cannot be read or written, exit 1 for a usage error. says is a
    // piece the error output must contain.
    const std::vector<Case> cases{
        {{"show", dir.filePath("missing.dat")}, 3},
        {{"show", dir.filePath("short.dat")}, 3},
        {{"show", cut, "--product", "74"}, 3, "2000 bytes, a configuration file has 4065024"},
        {{"show", dir.filePath("")}, 3, "not a file"},
        {{"new", "--product", "72", dir.filePath("no/dir/x.dat")}, 3, "does not exist"},
        {{"new", "--product", "72", dir.path()}, 3, "is a folder"},
        {{"show"}, 1},
        {{"show", dir.filePath("short.dat"), "--product", "x"}, 1},
        {{"show", whole, "--product", "99"}, 1, "72 KT-LIN"},
        {{"new", "--product", "77", dir.filePath("x.dat")}, 1, "bad --product value: 77"},
        {{"new", dir.filePath("x.dat")}, 1, "--product CODE is needed"},
        {{"show", whole, "--firmware", "300"}, 1, "--firmware"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.out.isEmpty());
        // A bad file is one line; a usage error its reason and the command's usage line.
        EXPECT_EQ(r.err.count('\n'), c.exitCode == 1 ? 2 : 1) << r.err.toStdString();
        if (c.exitCode == 1) {
            // Every usage case starts with the command, so args[0] is the command the usage line
            // must name.
            EXPECT_TRUE(r.err.contains(("usage: ktsetuper-cli " + c.args[0]).toUtf8()))
                << r.err.toStdString();
        }
        // An empty says is contained in any output, so cases without a text pass this check.
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    }
    // None of the failed new runs, the product 77 one included, left x.dat behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("x.dat")));
}

TEST(CliFiles, NewTakesTheBrandFromTheCompanySetting) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("settings.ini");
    // The settings file's company value is "*Acme". --settings comes before the command.
    SettingsStore(ini).write("company", "*Acme");
    const QString file = dir.filePath("brand.dat");
    ASSERT_EQ(cli({"--settings", ini, "new", "--product", "72", file}).exitCode, 0);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Offsets 384 to 388 of the first 1,024 bytes hold "Acme" then 0xFF. The leading '*' is not
    // stored.
    EXPECT_EQ(f.read(1024).mid(384, 5), QByteArray("Acme\xFF"));
}
