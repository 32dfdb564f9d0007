// End to end: the archive after a read and a write, verify after write, and write --set, with
// ktsetuper-cli against ktsim on a pseudo-terminal.
#include "support/ByteAssertions.h"
#include "support/CliRunner.h"
#include "support/SimLog.h"
#include "support/SimProcess.h"

#include "module/config/ConfigFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace kt;

namespace {

using test::CliRun;

// Fixture for the end-to-end tests that run the CLI against simulated modules. Every call passes
// the same settings file, so a test that edits it, like the Archive=0 step below, changes all its
// later calls.
class Safety : public test::CliTest {
protected:
    Safety() { env.insert("XDG_DATA_HOME", path("data")); } // the archive goes to the test's folder

    CliRun cli(const QStringList& args, const QString& port = {}) const {
        // Language 0 is why the tests below match Hungarian messages in stderr. The port is added
        // only when given, so `new`, `set` and `archive` run without a module.
        QStringList common{"--settings", settings, "--timeout", "5", "--lang", "0"};
        if (!port.isEmpty()) common << "--port" << port;
        return runCli(common + args);
    }
    QString fresh(int product) const {
        // The blank file is made once per test folder and reused by later calls. EXPECT_EQ is used
        // here because ASSERT cannot be used in a function that returns a value.
        const QString file = path(QStringLiteral("new%1.dat").arg(product));
        if (!QFile::exists(file)) {
            EXPECT_EQ(cli({"new", "--product", QString::number(product), file}).exitCode, 0);
        }
        return file;
    }
    // The archive as `archive` lists it: one JSON object per entry.
    QList<QJsonObject> archive(const QString& customer = {}) const {
        const CliRun r = cli(customer.isEmpty() ? QStringList{"archive"} : QStringList{"archive", customer});
        // Each non-empty stdout line becomes one object. A line that is not JSON yields an empty
        // object, not a failure.
        QList<QJsonObject> out;
        for (const QString& line : r.out.split('\n', Qt::SkipEmptyParts))
            out << QJsonDocument::fromJson(line.toUtf8()).object();
        return out;
    }
    static QStringList sim(int product, int firmware, const QStringList& more = {}) {
        // For example, sim(72, 88, {"--store-fault", "78"}) gives "--product 72 --firmware 88
        // --store-fault 78".
        return QStringList{"--product", QString::number(product), "--firmware", QString::number(firmware)} +
               more;
    }
};

TEST_F(Safety, ReadAndWriteAreArchivedAsTheyTravelled) {
    const QString sent = path("sent.dat"), back = path("back.dat");
    ASSERT_EQ(cli({"set", fresh(74), "Edit2=Kovács és Társa/Kft", "MaskEdit1=+36301234567", "-o", sent,
                   "--product", "74"})
                  .exitCode,
              0);
    test::SimProcess module;
    const QString dev = module.start(sim(74, 88));
    ASSERT_FALSE(dev.isEmpty());
    // The write runs first, so its archive entry comes before the read's in the listing checked
    // below.
    const CliRun w = cli({"write", sent, "--tick-ms", "5"}, dev);
    ASSERT_EQ(w.exitCode, 0) << w.err.toStdString();
    const CliRun r = cli({"read", back, "--tick-ms", "5"}, dev);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    // The "/" of the customer's name cannot make a sub-folder: it is percent-encoded, and the listing
    // gives the name back.
    const QList<QJsonObject> entries = archive("Kovács és Társa/Kft");
    // Two entries are expected, one for the write and one for the read, under the same customer
    // taken from Edit2 of the sent file.
    ASSERT_EQ(entries.size(), 2) << r.err.toStdString();
    EXPECT_EQ(entries[0]["customer"].toString(), "Kovács és Társa/Kft");
    EXPECT_EQ(entries[0]["folder"].toString(), "Kovács és Társa%2FKft");
    EXPECT_EQ(entries[0]["direction"].toString(), "write");
    EXPECT_EQ(entries[1]["direction"].toString(), "read");
    for (const QJsonObject& e : entries) {
        EXPECT_EQ(e["product"].toString(), "KT-PARVINUS");
        const QString path = e["file"].toString();
        EXPECT_TRUE(path.startsWith(dir.filePath("data/KT-SETUPER/archive/Kovács és Társa%2FKft/")));
        EXPECT_TRUE(
            QFileInfo(path).fileName().endsWith("_KT-PARVINUS_" + e["direction"].toString() + ".dat"));
        EXPECT_TRUE(r.err.contains("archiválva: ") || w.err.contains("archiválva: "));
    }
    // What was sent and what was read, byte for byte.
    EXPECT_TRUE(sameBytes(test::readFile(entries[0]["file"].toString()), test::readFile(sent)));
    EXPECT_TRUE(sameBytes(test::readFile(entries[1]["file"].toString()), test::readFile(back)));

    // "Archive" = "0" keeps nothing.
    QFile ini(settings);
    ASSERT_TRUE(ini.open(QIODevice::Append));
    // Appended after whatever the earlier calls left in the file. The next read must still succeed
    // and leave the count at 2.
    ini.write("[General]\nArchive=0\n");
    ini.close();
    ASSERT_EQ(cli({"read", path("again.dat"), "--tick-ms", "5"}, dev).exitCode, 0);
    EXPECT_EQ(archive().size(), 2);
}

struct VerifyCase {
    int product;
    int firmware;
};

// Runs the same verify test once per product and firmware pair listed in the instantiation below.
class Verify : public Safety, public ::testing::WithParamInterface<VerifyCase> {};

// A module that acknowledges every write but keeps a different byte at address 78 (the ring time).
TEST_P(Verify, ReadBackFindsAByteStoredDifferentlyThanAcknowledged) {
    const auto [product, firmware] = GetParam();
    const QString sent = fresh(product);
    {
        // A healthy module first shows that --verify passes, and says so, for this product and
        // firmware. The scope stops it before the faulty one starts.
        test::SimProcess good;
        const QString dev = good.start(sim(product, firmware));
        const CliRun ok = cli({"write", sent, "--verify", "--set", "SpinEdit4=45", "--tick-ms", "5"}, dev);
        EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
        EXPECT_TRUE(ok.err.contains("visszaolvasva és ellenőrizve")) << ok.err.toStdString();
    }
    test::SimProcess faulty;
    const QString dev = faulty.start(sim(product, firmware, {"--store-fault", "78"}));
    // Without --verify the fault goes unnoticed, as on any other day.
    EXPECT_EQ(cli({"write", sent, "--set", "SpinEdit4=45", "--tick-ms", "5"}, dev).exitCode, 0);
    // Counted after the unverified write, so the comparison below covers only the verified write.
    const int archivedBefore = int(archive().size());

    const CliRun bad = cli({"write", sent, "--verify", "--set", "SpinEdit4=45", "--tick-ms", "5"}, dev);
    EXPECT_EQ(bad.exitCode, 5) << "the module stored something else";
    // The message names the field and the value sent. What follows the arrow depends on the
    // simulated fault, so only the prefix is matched.
    EXPECT_TRUE(bad.err.contains("Egyéb / Csöngetési idő [mp.] (SpinEdit4): 45 -> "))
        << bad.err.toStdString();
    const QStringList lines = bad.err.trimmed().split('\n');
    EXPECT_TRUE(lines.last().startsWith("HIBA: a modul nem azt tárolta")) << bad.err.toStdString();
    EXPECT_EQ(archive().size(), archivedBefore) << "a write that failed its verify is not archived";
}

INSTANTIATE_TEST_SUITE_P(E2E, Verify,
                         ::testing::Values(VerifyCase{74, 88}, VerifyCase{72, 88}, VerifyCase{72, 70}),
                         [](const ::testing::TestParamInfo<VerifyCase>& info) {
                             // Gives test names such as "product72_firmware70".
                             return "product" + std::to_string(info.param.product) + "_firmware" +
                                    std::to_string(info.param.firmware);
                         });

TEST_F(Safety, BytesTheModuleKeepsForItselfAreNotCompared) {
    const QString sent = fresh(72);
    struct Case {
        QString address;
        QString company; // "*..." lets the brand text 384..399 be written, and so be compared
        int exitCode;
    };
    // A fault at 75, 255 or 390 alone is not compared, so the exit code is 0. With a company
    // starting with "*", 390 is compared and the run exits 5.
    for (const Case& c :
         {Case{"75", "", 0}, Case{"255", "", 0}, Case{"390", "", 0}, Case{"390", "*Acme", 5}}) {
        SCOPED_TRACE((c.address + " " + c.company).toStdString());
        // Removed on each pass so a company written for one case does not carry into the next.
        QFile::remove(settings);
        if (!c.company.isEmpty()) {
            QFile ini(settings);
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write("[General]\ncompany=" + c.company.toUtf8() + "\n");
        }
        test::SimProcess module;
        const QString dev = module.start(sim(72, 88, {"--store-fault", c.address}));
        ASSERT_FALSE(dev.isEmpty());
        const CliRun r = cli({"write", sent, "--verify", "--tick-ms", "5"}, dev);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        // The write itself went through to its read-back, and a failure names the byte.
        EXPECT_TRUE(r.err.contains("Elküldött adatok visszaolvasása")) << r.err.toStdString();
        if (c.exitCode != 0) {
            // 390 in hex is 0x186, the faulty address as the failure names it.
            EXPECT_TRUE(r.err.contains("0x000186")) << r.err.toStdString();
        }
    }
}

TEST_F(Safety, WriteWithABadSetTouchesNoModule) {
    const QString sent = fresh(72);
    const QString log = path("sim.jsonl");
    test::SimProcess module;
    const QString dev = module.start(sim(72, 88, {"--log", log}));
    ASSERT_FALSE(dev.isEmpty());
    // The log records a module that is talked to.
    ASSERT_EQ(cli({"version", "--tick-ms", "5"}, dev).exitCode, 0);
    const qsizetype logged = test::SimLog(log).units.size();
    // Each bad --set must exit 3 before any transfer. The message must name the field, for example
    // "Nope=1" left of '=' gives "Nope".
    for (const QString& bad : {QStringLiteral("SpinEdit4=999"), QStringLiteral("Nope=1")}) {
        const CliRun r = cli({"write", sent, "--set", bad, "--tick-ms", "5"}, dev);
        EXPECT_EQ(r.exitCode, 3) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(bad.left(bad.indexOf('=')))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("folyamatban")) << r.err.toStdString();
    }
    // No write happened, so nothing was archived.
    EXPECT_TRUE(archive().isEmpty());
    // Nothing more reached the module, not even the identification.
    EXPECT_EQ(test::SimLog(log).units.size(), logged);
}

} // namespace
