// End to end on SQLite: reads and writes against ktsim leave their records (with the IMEI asked after
// the transfer, or without it from a silent chip), `records` finds and shows them, an unreachable
// database costs the transfer nothing and `sync` delivers the outbox, the archive imports once, four
// programs recording at once lose nothing, and a records address with a password is refused unsaid.
#include "support/CliRunner.h"
#include "support/SimLog.h"
#include "support/SimProcess.h"

#include "link/Frame.h"

#include "module/config/ConfigFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

using namespace kt;

namespace {

using test::CliRun;

constexpr const char* kImei = "356938035643809";

class RecordsCli : public test::CliTest {
protected:
    CliRun cli(const QStringList& args, const QString& port = {}) const {
        QStringList common{"--settings", settings, "--timeout", "5", "--lang", "1"};
        if (!port.isEmpty()) common << "--port" << port;
        return runCli(common + args);
    }
    QJsonArray json(const QStringList& args) const {
        const CliRun r = cli(QStringList{"records"} + args + QStringList{"--json"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QJsonDocument::fromJson(r.out.toUtf8()).array();
    }
    QString fresh(const QString& customer, const QString& number) const {
        const QString base = path("new74.dat"), out = path(customer + ".dat");
        if (!QFile::exists(base)) {
            EXPECT_EQ(cli({"new", "--product", "74", base}).exitCode, 0);
        }
        const CliRun r =
            cli({"set", base, "Edit2=" + customer, "MaskEdit1=" + number, "-o", out, "--product", "74"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return out;
    }
    static QStringList sim(const QStringList& more = {}) {
        return QStringList{"--product", "74", "--firmware", "88", "--imei", kImei, "--events", "4"} + more;
    }
};

TEST_F(RecordsCli, TransfersLeaveRecordsThatFindShowAndExportAnswerFrom) {
    const QString sent = fresh("Alfa Kft", "+36301111111");
    test::SimProcess module;
    const QString dev = module.start(sim());
    ASSERT_FALSE(dev.isEmpty());
    const CliRun w = cli({"write", sent, "--tick-ms", "5"}, dev);
    ASSERT_EQ(w.exitCode, 0) << w.err.toStdString();
    const CliRun r = cli({"read", path("back.dat"), "--tick-ms", "5"}, dev);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(path("data/KT-SETUPER/records.sqlite")));

    const QJsonArray modules = json({"modules"});
    ASSERT_EQ(modules.size(), 1);
    EXPECT_EQ(modules[0]["imei"].toString(), kImei) << "the IMEI asked after the transfer links the records";
    EXPECT_EQ(modules[0]["site"].toString(), "Alfa Kft");
    EXPECT_EQ(modules[0]["lastAction"].toString(), "read");
    const QJsonArray history = json({"history", kImei});
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history[0]["action"].toString(), "write");
    EXPECT_EQ(history[1]["action"].toString(), "read");

    EXPECT_EQ(json({"find", "MaskEdit1=+36301111111"}).size(), 1);
    EXPECT_EQ(json({"find", "MaskEdit1=+36309999999"}).size(), 0);

    // The version read comes back as the file the read saved.
    const QString version = QString::number(history[1]["version"].toInt());
    ASSERT_EQ(cli({"records", "export", version, path("exported.dat")}).exitCode, 0);
    EXPECT_EQ(test::readFile(path("exported.dat")), test::readFile(path("back.dat")));
    const CliRun show = cli({"records", "show", version});
    ASSERT_EQ(show.exitCode, 0) << show.err.toStdString();
    const QJsonObject controls = QJsonDocument::fromJson(show.out.toUtf8()).object()["controls"].toObject();
    EXPECT_EQ(controls["MaskEdit1"].toString(), "+36301111111");
    EXPECT_EQ(cli({"records", "diff", QString::number(history[0]["version"].toInt()), version}).exitCode, 0);
    EXPECT_EQ(cli({"records", "export", "9999", path("none.dat")}).exitCode, 3);

    // An event log export keeps its entries under the module's IMEI.
    const CliRun log = cli({"log", path("log.csv")}, dev);
    ASSERT_EQ(log.exitCode, 0) << log.err.toStdString();
    const QJsonArray events = json({"events", kImei});
    EXPECT_EQ(events.size(), 4);
    EXPECT_EQ(json({"events", kImei, "--since", "2000-01-01"}).size(), events.size()) << "dates are read";
    EXPECT_EQ(json({"events", kImei, "--since", "2099-01-01"}).size(), 0);
}

TEST_F(RecordsCli, ASilentChipOrNoImeiGivesARecordWithoutIt) {
    const QString sent = fresh("Béta", "+36302222222");
    test::SimProcess module;
    const QString dev = module.start(sim({"--gsm-silent", "--log", path("sim.jsonl")}));
    ASSERT_FALSE(dev.isEmpty());
    const CliRun r = cli({"read", path("back.dat"), "--tick-ms", "5"}, dev);
    EXPECT_EQ(r.exitCode, 0) << "a silent chip never fails the transfer\n" << r.err.toStdString();
    // The IMEI was asked in pass-through, and pass-through was left again although the chip said nothing.
    const test::SimLog log(path("sim.jsonl"));
    qsizetype stop = -1;
    for (qsizetype i = 0; i < log.units.size(); ++i)
        if (log.units[i].kind == "frame" && log.units[i].bytes.size() == 6 &&
            std::uint8_t(log.units[i].bytes[1]) == 0xFD)
            stop = i;
    ASSERT_GE(stop, 0) << "the IMEI was never asked";
    EXPECT_GT(log.find("frame", buildFrame(0x02, 0x02, 0x00, 0x00), stop), stop) << "no leave frame after it";
    const CliRun w = cli({"--no-imei", "write", sent, "--tick-ms", "5"}, dev);
    EXPECT_EQ(w.exitCode, 0) << w.err.toStdString();
    // Without an IMEI a module is known by its product and site: the factory's site read, Béta written.
    const QJsonArray modules = json({"modules"});
    ASSERT_EQ(modules.size(), 2);
    for (const QJsonValue& m : modules)
        EXPECT_EQ(m["imei"].toString(), "");
    const QJsonArray written = json({"history", "Béta"});
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written[0]["action"].toString(), "write");
}

TEST_F(RecordsCli, AnUnreachableDatabaseCostsTheTransferNothingAndSyncDeliversTheOutbox) {
    const QString sent = fresh("Gamma", "+36303333333");
    test::SimProcess module;
    const QString dev = module.start(sim());
    ASSERT_FALSE(dev.isEmpty());
    const CliRun w = cli(
        {"--records", "postgresql://127.0.0.1:1/records", "--no-imei", "write", sent, "--tick-ms", "5"}, dev);
    ASSERT_EQ(w.exitCode, 0) << w.err.toStdString();
    EXPECT_TRUE(w.err.contains("outbox (1 waiting)")) << w.err.toStdString();
    EXPECT_EQ(QDir(path("data/KT-SETUPER/outbox")).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(cli({"--records", "postgresql://127.0.0.1:1/records", "records", "sync"}).exitCode, 2);

    const CliRun sync = cli({"records", "sync", "--json"});
    ASSERT_EQ(sync.exitCode, 0) << sync.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(sync.out.toUtf8())["delivered"].toInt(), 1);
    EXPECT_EQ(json({"find", "Edit2=Gamma"}).size(), 1);
    EXPECT_TRUE(QDir(path("data/KT-SETUPER/outbox")).entryList(QDir::Files).isEmpty());
}

TEST_F(RecordsCli, TheArchiveImportsOnceAndFourProgramsRecordingAtOnceLoseNothing) {
    // Four archive folders of five entries each, imported by four programs at once.
    const QString base = fresh("Delta", "+36304444444");
    const QByteArray bytes = test::readFile(base);
    ASSERT_EQ(bytes.size(), kConfigFileSize);
    for (int a = 0; a < 4; ++a)
        for (int e = 0; e < 5; ++e) {
            const QString folder = path(QStringLiteral("archive%1/Site %1-%2").arg(a).arg(e));
            ASSERT_TRUE(QDir().mkpath(folder));
            QFile f(folder +
                    QStringLiteral("/2026-12-0%1_10-00-0%2_KT-PARVINUS_write.dat").arg(a + 1).arg(e));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            QByteArray changed = bytes;
            changed[kConfigSection1 + 1] = char('A' + a); // a customer name of its own
            changed[kConfigSection1 + 2] = char('a' + e);
            f.write(changed);
        }
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int a = 0; a < 4; ++a) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(KT_CLI_PATH, {"--settings", settings, "records", "import",
                               path(QStringLiteral("archive%1").arg(a)), "--json"});
        runs.push_back(std::move(p));
    }
    for (auto& p : runs) {
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        EXPECT_EQ(QJsonDocument::fromJson(p->readAllStandardOutput())["added"].toInt(), 5);
    }
    EXPECT_EQ(json({"modules"}).size(), 20);
    // Again: every entry is known already.
    const CliRun again = cli({"records", "import", path("archive2"), "--json"});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(again.out.toUtf8())["known"].toInt(), 5);
    EXPECT_EQ(QJsonDocument::fromJson(again.out.toUtf8())["added"].toInt(), 0);
    EXPECT_EQ(json({"modules"}).size(), 20);
    EXPECT_EQ(json({"history", "Calta"}).size(), 1) << "archive2, entry 0: its customer name";
}

TEST_F(RecordsCli, AnAddressWithAPasswordIsRefusedWithoutSayingIt) {
    for (const QString& address : {QStringLiteral("postgresql://tech:Titok-42@db.example/records"),
                                   QStringLiteral("postgresql://db.example/records?password=Titok-42")}) {
        const CliRun r = cli({"--records", address, "records", "modules"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_FALSE((r.out + r.err).contains("Titok-42")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("password file")) << r.err.toStdString();
    }
}

} // namespace
