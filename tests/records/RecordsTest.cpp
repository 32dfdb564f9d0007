// The records library on SQLite: the schema from empty, versions stored compactly and read back whole,
// the find index of each module's latest version, idempotent delivery, the outbox when the database
// cannot be reached, and addresses that carry a password.
#include "records/Records.h"
#include "module/config/ConfigArchive.h"
#include "module/config/ConfigFiles.h"
#include "module/config/ImageCodec.h"
#include "module/config/ModuleData.h"
#include "records/ChunkList.h"
#include "records/PgAddress.h"
#include "records/RecordsDb.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kt::records {
namespace {

// A module's configuration as a file, with customer name and one setting of our choice.
struct Config {
    explicit Config(const QString& customer, int product = 74) {
        m.productCode = product;
        m.firmwareVersion = 88;
        m.form.setText("Edit2", customer);
        EncodeImage(m);
    }
    QByteArray file() {
        EncodeImage(m);
        return archiveFileBytes(m);
    }
    ModuleData m;
};

Record versionOf(Config& c, const QString& imei, Action action = Action::Read) {
    Record r = newRecord(action);
    r.imei = imei;
    EncodeImage(c.m);
    describeModule(r, c.m, true);
    return r;
}

class Records : public ::testing::Test {
protected:
    // The outbox and the default records file go to the test's own folder (not to the test mode's
    // folder, which every test program shares).
    Records() {
        QStandardPaths::setTestModeEnabled(false);
        qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    }
    ~Records() override { QStandardPaths::setTestModeEnabled(true); }
    std::unique_ptr<RecordsDb> open() {
        QString error;
        auto db = RecordsDb::open(file, &error);
        EXPECT_TRUE(db) << error.toStdString();
        return db;
    }
    QTemporaryDir dir;
    QString file = dir.filePath("records.sqlite");
};

TEST_F(Records, SchemaIsBuiltFromEmptyOwnerOnlyAndOpeningAgainChangesNothing) {
    {
        auto db = open();
        ASSERT_TRUE(db);
        EXPECT_EQ(db->schemaVersion(), kSchemaVersion);
        for (const char* table : {"records", "chunks", "module_latest", "setting_values", "setting_names"})
            EXPECT_TRUE(QSqlQuery(db->db()).exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)))
                << table;
    }
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFileInfo(file).permissions() & others, QFileDevice::Permissions())
        << "readable by its owner only";
    EXPECT_TRUE(QFileInfo(file).permissions() & QFileDevice::ReadOwner);
    auto again = open();
    ASSERT_TRUE(again);
    QSqlQuery q(again->db());
    ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM schema_migrations") && q.next());
    EXPECT_EQ(q.value(0).toInt(), kSchemaVersion);
}

TEST_F(Records, VersionsComeBackWholeAndOneChangedSettingAddsFewBytes) {
    auto db = open();
    ASSERT_TRUE(db);
    Config c("Kiss Ferenc");
    const QByteArray first = c.file();
    QString error;
    ASSERT_TRUE(db->add(versionOf(c, "356000000000001"), &error)) << error.toStdString();
    const qint64 before = db->sizeBytes();
    QSqlQuery q(db->db());
    const auto stored = [&] {
        q.exec("SELECT COALESCE(SUM(LENGTH(data)), 0) FROM chunks");
        q.next();
        const qint64 chunks = q.value(0).toLongLong();
        q.exec("SELECT COALESCE(SUM(LENGTH(chunk_list)), 0) FROM records");
        q.next();
        return chunks + q.value(0).toLongLong();
    };
    const qint64 afterFirst = stored();
    c.m.form.setText("Edit3", "Fő utca 1."); // one setting changed
    const QByteArray second = c.file();
    ASSERT_NE(first, second);
    ASSERT_TRUE(db->add(versionOf(c, "356000000000001"), &error)) << error.toStdString();
    EXPECT_LT(stored() - afterFirst, 4 * 1024) << "a version changing one setting adds a few KiB";
    EXPECT_GT(db->sizeBytes(), 0);
    (void)before;

    const auto versions = db->history("356000000000001", true);
    ASSERT_EQ(versions.size(), 2);
    EXPECT_TRUE(db->image(versions[0].id) == first);
    EXPECT_TRUE(db->image(versions[1].id) == second);
    EXPECT_EQ(versions[1].site, "Kiss Ferenc");
    EXPECT_EQ(versions[1].customerTexts.value(1), "Fő utca 1.");
}

TEST_F(Records, LongChainsStartAWholeListAgainAndStillReadBack) {
    auto db = open();
    ASSERT_TRUE(db);
    const QByteArray base = Config("Lánc").file();
    // Version i changes one setting's byte, in a chunk of its own, on top of version i - 1.
    const auto place = [](int i) { return (i * 37 % 900) * kChunkSize + 5; };
    const auto expected = [&](int version) {
        QByteArray image = base;
        for (int i = 0; i <= version; ++i)
            image[place(i)] = char(i + 1);
        return image;
    };
    QByteArray work = base;
    QString error;
    const int count = kMaxDepth + 3;
    for (int i = 0; i < count; ++i) {
        work[place(i)] = char(i + 1);
        Record r = newRecord(Action::Write);
        r.imei = "356000000000002";
        r.image = work;
        ASSERT_TRUE(db->add(r, &error)) << i << ": " << error.toStdString();
    }
    const auto versions = db->history("356000000000002", true);
    ASSERT_EQ(versions.size(), count);
    for (int i : {0, 1, kMaxDepth - 1, kMaxDepth, count - 1})
        EXPECT_TRUE(db->image(versions[i].id) == expected(i)) << i;
    QSqlQuery q(db->db());
    ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM records WHERE base_id IS NULL") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 2) << "a whole list again after kMaxDepth versions";
}

TEST_F(Records, ChunkListsRefuseDamage) {
    const QList<QByteArray> base{QByteArray(kHashSize, 'a'), QByteArray(kHashSize, 'b')};
    QList<QByteArray> changed = base;
    changed[1] = QByteArray(kHashSize, 'c');
    QList<QByteArray> out;
    ASSERT_TRUE(applyChunkList(out, wholeChunkList(base)));
    EXPECT_EQ(out, base);
    ASSERT_TRUE(applyChunkList(out, chunkListDelta(base, changed)));
    EXPECT_EQ(out, changed);
    QList<QByteArray> none;
    EXPECT_FALSE(applyChunkList(none, chunkListDelta(base, changed))) << "a delta needs its base";
    EXPECT_FALSE(applyChunkList(out, qCompress(QByteArray("W\0\0\0\3abc", 8))));
    EXPECT_FALSE(applyChunkList(out, QByteArray("junk")));
}

TEST_F(Records, FindAnswersFromEachModulesLatestVersion) {
    auto db = open();
    ASSERT_TRUE(db);
    QString error;
    Config a("Alfa Kft."), b("Béta Bt."), c("Gamma");
    a.m.form.setText("Edit4", "+36301111111");
    b.m.form.setText("Edit4", "+36301111111");
    c.m.form.setText("Edit4", "+36302222222");
    ASSERT_TRUE(db->add(versionOf(a, "356000000000011"), &error)) << error.toStdString();
    ASSERT_TRUE(db->add(versionOf(b, "356000000000012"), &error)) << error.toStdString();
    ASSERT_TRUE(db->add(versionOf(c, "356000000000013"), &error)) << error.toStdString();
    // b moves away from the number: its earlier version no longer counts.
    b.m.form.setText("Edit4", "+36303333333");
    ASSERT_TRUE(db->add(versionOf(b, "356000000000012", Action::Write), &error)) << error.toStdString();

    const auto imeis = [](const QList<ModuleRow>& rows) {
        QStringList out;
        for (const ModuleRow& r : rows)
            out << r.imei;
        return out;
    };
    EXPECT_EQ(imeis(db->find({{"Edit4", "+36301111111"}})), QStringList{"356000000000011"});
    // The caption beside the setting names it too, in any case, with or without its colon.
    EXPECT_EQ(imeis(db->find({{"gsm telefonszám", "+36303333333"}})), QStringList{"356000000000012"});
    EXPECT_EQ(imeis(db->find({{"Edit4", "+36302222222"}, {"Edit2", "Gamma"}})),
              QStringList{"356000000000013"});
    EXPECT_TRUE(db->find({{"Edit4", "+36302222222"}, {"Edit2", "Alfa Kft."}}).isEmpty());
    EXPECT_TRUE(db->find({{"Edit4", "+36309999999"}}).isEmpty());
    // The modules list: every module once, with its last action, and a search by a setting's value.
    const auto all = db->modules();
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all.first().imei, "356000000000012");
    EXPECT_EQ(all.first().lastAction, "write");
    EXPECT_EQ(imeis(db->modules("béta")), QStringList{"356000000000012"});
    EXPECT_EQ(imeis(db->modules("+36302222222")), QStringList{"356000000000013"});
}

TEST_F(Records, KeepStoresOnceAndQueuesWhileTheDatabaseIsAway) {
    Config c("Outbox");
    Record r = versionOf(c, "356000000000021");
    // A PostgreSQL server that is not there: refused at once.
    const QString away = "postgresql://127.0.0.1:1/records";
    const KeepResult queued = keep(r, away);
    EXPECT_FALSE(queued.stored);
    EXPECT_TRUE(queued.queued);
    EXPECT_FALSE(queued.error.isEmpty());
    EXPECT_EQ(outboxSize(), 1);
    EXPECT_EQ(QFileInfo(outboxFolder()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions())
        << "the outbox is its owner's";

    const SyncResult failed = sync(away);
    EXPECT_EQ(failed.delivered, 0);
    EXPECT_EQ(failed.waiting, 1);
    const SyncResult done = sync(file);
    EXPECT_EQ(done.delivered, 1);
    EXPECT_EQ(done.waiting, 0);
    // The same record delivered again (an outbox entry sent twice) is stored once.
    EXPECT_TRUE(keep(r, file).stored);
    auto db = open();
    ASSERT_TRUE(db);
    const auto rows = db->history("356000000000021", false);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(db->image(rows.first().id) == c.file());
}

TEST_F(Records, AddressesWithAPasswordAreRefusedWithoutRepeatingIt) {
    struct Case {
        const char* address;
        bool refused;
    };
    for (const Case& c :
         {Case{"postgresql://tech:s3cret@db.example/records", true},
          Case{"postgresql://tech:@db.example/records", true},
          Case{"postgresql://db.example/records?password=s3cret", true},
          Case{"postgres://tech@db.example:5433/records?sslmode=require", false},
          Case{"postgresql://%2Fvar%2Frun%2Fpostgresql/records", false},
          Case{"postgresql:///records?host=/tmp/pg", false}, Case{"mysql://db.example/records", true},
          Case{"/home/tech/records.sqlite", false}}) {
        const QString why = checkAddress(c.address);
        EXPECT_EQ(!why.isEmpty(), c.refused) << c.address;
        EXPECT_FALSE(why.contains("s3cret")) << why.toStdString();
    }
    const PgAddress tcp = parsePgAddress("postgres://tech@db.example:5433/records?sslmode=require");
    EXPECT_EQ(tcp.host, "db.example");
    EXPECT_EQ(tcp.port, 5433);
    EXPECT_EQ(tcp.user, "tech");
    EXPECT_EQ(tcp.database, "records");
    EXPECT_EQ(tcp.options, "connect_timeout=2;sslmode='require'");
    EXPECT_EQ(parsePgAddress("postgresql://%2Fvar%2Frun%2Fpostgresql/records").host, "/var/run/postgresql");
    EXPECT_EQ(parsePgAddress("postgresql:///records?host=/tmp/pg").host, "/tmp/pg");
}

} // namespace
} // namespace kt::records
