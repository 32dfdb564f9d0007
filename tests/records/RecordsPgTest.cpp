// The records on a real PostgreSQL (a private cluster for this test program): the same schema from
// empty, versions and find, reads and writes of ktsetuper-cli against ktsim, four programs recording at
// once, and the password coming from the password file only.
#include "support/CliRunner.h"
#include "support/PgCluster.h"
#include "support/SimProcess.h"

#include "module/config/ConfigArchive.h"
#include "module/config/ConfigFiles.h"
#include "module/config/ImageCodec.h"
#include "module/config/ModuleData.h"
#include "records/Records.h"
#include "records/RecordsDb.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace kt;

namespace {

using test::CliRun;

class RecordsPg : public test::CliTest {
protected:
    static void SetUpTestSuite() { cluster = new test::PgCluster; }
    static void TearDownTestSuite() {
        delete cluster;
        cluster = nullptr;
    }
    void SetUp() override {
        // The outbox goes to the test's own folder (not to the test mode's, which every test program shares).
        QStandardPaths::setTestModeEnabled(false);
        qputenv("XDG_DATA_HOME", dir.filePath("data").toLocal8Bit());
        ASSERT_TRUE(cluster->ok()) << cluster->error().toStdString();
        env = cluster->environment(env);
        qputenv("PGPASSFILE", cluster->passFile().toLocal8Bit());
    }
    CliRun cli(const QStringList& args, const QString& port = {}) const {
        QStringList common{"--settings", settings, "--timeout", "5",
                           "--lang",     "1",      "--records", cluster->address()};
        if (!port.isEmpty()) common << "--port" << port;
        return runCli(common + args);
    }
    QJsonArray json(const QStringList& args) const {
        const CliRun r = cli(QStringList{"records"} + args + QStringList{"--json"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QJsonDocument::fromJson(r.out.toUtf8()).array();
    }
    static inline test::PgCluster* cluster = nullptr;
};

TEST_F(RecordsPg, TheSchemaVersionsAndFindWorkAsOnSqlite) {
    QString error;
    auto db = records::RecordsDb::open(cluster->address(), &error);
    ASSERT_TRUE(db) << error.toStdString();
    EXPECT_TRUE(db->isPostgres());
    EXPECT_EQ(db->schemaVersion(), records::kSchemaVersion);
    ModuleData m;
    m.productCode = 74;
    m.firmwareVersion = 88;
    m.form.setText("Edit2", "Posta");
    m.form.setText("Edit4", "+36305555555");
    EncodeImage(m);
    records::Record r = records::newRecord(records::Action::Write);
    r.imei = "356000000000099";
    records::describeModule(r, m, true);
    ASSERT_TRUE(db->add(r, &error)) << error.toStdString();
    const QByteArray first = r.image;
    m.form.setText("Edit4", "+36306666666");
    EncodeImage(m);
    r = records::newRecord(records::Action::Read);
    r.imei = "356000000000099";
    records::describeModule(r, m, true);
    ASSERT_TRUE(db->add(r, &error)) << error.toStdString();
    ASSERT_TRUE(db->add(r, &error)) << "the same record again is stored once";
    const auto versions = db->history("356000000000099", true);
    ASSERT_EQ(versions.size(), 2);
    EXPECT_EQ(db->image(versions[0].id), first);
    EXPECT_EQ(db->image(versions[1].id), r.image);
    EXPECT_TRUE(db->find({{"Edit4", "+36305555555"}}).isEmpty());
    EXPECT_EQ(db->find({{"Edit4", "+36306666666"}}).size(), 1);
    // Opening again migrates nothing.
    auto again = records::RecordsDb::open(cluster->address(), &error);
    ASSERT_TRUE(again) << error.toStdString();
    EXPECT_EQ(again->schemaVersion(), records::kSchemaVersion);
}

TEST_F(RecordsPg, WithoutThePasswordFileTheDatabaseIsUnreachableAndTheRecordWaits) {
    records::Record r = records::newRecord(records::Action::Read);
    r.site = "Várakozó";
    qputenv("PGPASSFILE", QByteArray("/nonexistent"));
    const records::KeepResult k = records::keep(r, cluster->address());
    EXPECT_FALSE(k.stored);
    EXPECT_TRUE(k.queued);
    qputenv("PGPASSFILE", cluster->passFile().toLocal8Bit());
    const records::SyncResult s = records::sync(cluster->address());
    EXPECT_EQ(s.delivered, 1) << s.error.toStdString();
    EXPECT_EQ(s.waiting, 0);
}

TEST_F(RecordsPg, TransfersAgainstTheSimulatorAndFourProgramsAtOnce) {
    const QString base = path("new74.dat"), sent = path("sent.dat");
    ASSERT_EQ(cli({"new", "--product", "74", base}).exitCode, 0);
    ASSERT_EQ(cli({"set", base, "Edit2=Epszilon", "MaskEdit1=+36307777777", "-o", sent, "--product", "74"})
                  .exitCode,
              0);
    test::SimProcess module;
    const QString dev = module.start({"--product", "74", "--firmware", "88", "--imei", "356938035643888"});
    ASSERT_FALSE(dev.isEmpty());
    const CliRun w = cli({"write", sent, "--tick-ms", "5"}, dev);
    ASSERT_EQ(w.exitCode, 0) << w.err.toStdString();
    const QJsonArray found = json({"find", "MaskEdit1=+36307777777"});
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0]["imei"].toString(), "356938035643888");

    // Four archives of four entries, imported at once.
    const QByteArray bytes = test::readFile(sent);
    for (int a = 0; a < 4; ++a)
        for (int e = 0; e < 4; ++e) {
            const QString folder = path(QStringLiteral("archive%1/Pg %1-%2").arg(a).arg(e));
            ASSERT_TRUE(QDir().mkpath(folder));
            QFile f(folder + QStringLiteral("/2026-11-0%1_09-00-0%2_KT-PARVINUS_read.dat").arg(a + 1).arg(e));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            QByteArray changed = bytes;
            changed[kConfigSection1 + 1] = char('K' + a);
            changed[kConfigSection1 + 2] = char('k' + e);
            f.write(changed);
        }
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int a = 0; a < 4; ++a) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(KT_CLI_PATH, {"--settings", settings, "--records", cluster->address(), "records", "import",
                               path(QStringLiteral("archive%1").arg(a)), "--json"});
        runs.push_back(std::move(p));
    }
    for (auto& p : runs) {
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        EXPECT_EQ(QJsonDocument::fromJson(p->readAllStandardOutput())["added"].toInt(), 4);
    }
    int imported = 0;
    for (const QJsonValue& m : json({"modules"}))
        if (m["imei"].toString().isEmpty() && m["site"].toString().endsWith("szilon")) ++imported;
    EXPECT_EQ(imported, 16);
}

} // namespace
