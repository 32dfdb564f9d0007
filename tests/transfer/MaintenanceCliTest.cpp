// End to end: the maintenance, GSM and SIM commands of ktsetuper-cli against ktsim and its GSM chip on
// a pseudo-terminal, and the failure reasons of read and the typed list text of show.
#include "support/SimProcess.h"

#include "module/config/ConfigFiles.h"
#include "module/config/ModuleData.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kt;

namespace {

struct CliRun {
    int exitCode = -1;
    QString out, err;
};

class MaintenanceCli : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString settings = dir.filePath("settings.ini");
    test::SimProcess sim;
    QString dev;

    void startSim(const QStringList& args = {}) {
        dev = sim.start(QStringList{"--product", "74", "--firmware", "88", "--balance-delay", "50"} + args);
        ASSERT_FALSE(dev.isEmpty());
    }
    CliRun cli(const QStringList& args, const QByteArray& stdinText = {}, const QString& timeout = "5") {
        QProcess p;
        p.start(KT_CLI_PATH,
                QStringList{"--settings", settings, "--port", dev, "--timeout", timeout, "--lang", "0"} +
                    args);
        p.waitForStarted();
        if (!stdinText.isEmpty()) p.write(stdinText);
        p.closeWriteChannel();
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
        }
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    QString file(const QString& name) const { return dir.filePath(name); }
    static QString readText(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    static void writeText(const QString& path, const QByteArray& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

TEST_F(MaintenanceCli, GsmInformationImeiAndSmsCentre) {
    startSim({"--imei", "356938035643809"});
    const CliRun info = cli({"gsm-info", "--tick-ms", "5"});
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(info.out.toUtf8()).object();
    EXPECT_EQ(o.value("imei").toString(), "356938035643809");
    EXPECT_EQ(o.value("software").toString(), "Revision:1418B05SIM900M32");
    EXPECT_EQ(o.value("jammer").toString(), "Enabled");
    EXPECT_EQ(o.value("simNumber").toString(), "216301234567890");
    EXPECT_EQ(o.value("smsCentre").toString(), "+36309888000\",145");
    EXPECT_EQ(o.value("networkType").toString(), "EGSM_DCS_MODE");
    EXPECT_EQ(o.value("networkName").toString(), "0,\"Telekom HU\"");

    const CliRun imei = cli({"imei", "--tick-ms", "5"});
    ASSERT_EQ(imei.exitCode, 0) << imei.err.toStdString();
    EXPECT_EQ(imei.out, "356938035643809\n");

    const CliRun centre = cli({"sms-centre", "+36209300099", "--tick-ms", "5"});
    ASSERT_EQ(centre.exitCode, 0) << centre.err.toStdString();
    const CliRun again = cli({"gsm-info", "--tick-ms", "5"});
    EXPECT_EQ(QJsonDocument::fromJson(again.out.toUtf8()).object().value("smsCentre").toString(),
              "+36209300099\",145");
}

TEST_F(MaintenanceCli, PhonebookReadEndsAtTheFirstGapAfterTwentyAndWritesBack) {
    startSim({"--phonebook", "1=+36301:Egy;2=+36302:Kettő;3=+36303:Három;4=+36304:Négy;5=+36305:Öt;"
                             "30=+36330:Harminc;31=+36331:X"});
    const CliRun r = cli({"phonebook", "read", file("book.csv"), "--tick-ms", "5"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(
        readText(file("book.csv")).toLatin1(),
        QByteArray("+36301;Egy\r\n+36302;Kett\xF5\r\n+36303;H\xE1rom\r\n+36304;N\xE9gy\r\n+36305;\xD6t\r\n"));

    // Row 2 without a number is skipped, row 3 without a name becomes SIM3, a long name is cut to 16.
    writeText(file("new.csv"), "+36209990001;Twenty characters!!!\r\n;no number\r\n+36209990003;\r\n");
    const CliRun w = cli({"phonebook", "write", file("new.csv"), "--tick-ms", "5"});
    ASSERT_EQ(w.exitCode, 0) << w.err.toStdString();
    const CliRun missing = cli({"phonebook", "write", file("missing.csv")});
    EXPECT_EQ(missing.exitCode, 3);
    EXPECT_TRUE(missing.err.contains("missing.csv")) << missing.err.toStdString();
    const CliRun back = cli({"phonebook", "read", file("back.csv"), "--tick-ms", "5"});
    ASSERT_EQ(back.exitCode, 0) << back.err.toStdString();
    EXPECT_TRUE(readText(file("back.csv"))
                    .toLatin1()
                    .startsWith("+36209990001;Twenty character\r\n+36302;Kett\xF5\r\n+36209990003;SIM3\r\n"))
        << readText(file("back.csv")).toStdString();
}

TEST_F(MaintenanceCli, OwnListKeepsThirteenCharacters) {
    startSim();
    writeText(file("own.csv"), "+3630123456789012345;\r\n+36209876543;\r\n");
    const CliRun w = cli({"own-list", "write", file("own.csv"), "--tick-ms", "5"});
    ASSERT_EQ(w.exitCode, 0) << w.err.toStdString();
    const CliRun r = cli({"own-list", "read", file("back.csv"), "--tick-ms", "5"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(readText(file("back.csv")).startsWith("+363012345678;\r\n+36209876543;\r\n;\r\n"));
}

TEST_F(MaintenanceCli, PinAndPcCodeRefusalsExitFourAndSecretsStayHidden) {
    startSim({"--erased", "--pin", "4321"});
    const struct {
        QStringList args;
        QByteArray input;
        int exit;
        const char* says;
    } cases[] = {
        {{"pin-off", "-"}, "1111\n", 4, "PIN kód hiba"},
        {{"pin-off", "-"}, "4321\n", 0, "PIN kód kikapcsolva!"},
        {{"pin-off", "12345"}, {}, 1, "Helytelen a PIN kód"},
        {{"pc-code", "--old", "", "--new", "S3cr3t"}, {}, 0, ""},
        {{"pc-code", "--old", "S3cr3u", "--new", ""}, {}, 4, "Bad old PC Code"},
        {{"pc-code", "--old", "-", "--new", "ab"}, "S3cr3t\n", 0, ""},
        {{"pc-code", "--old", "ab", "--new", ""}, {}, 0, ""}, // a shorter code leaves no tail
        {{"pc-code", "--old", "", "--new", "x"}, {}, 0, ""},
    };
    for (const auto& c : cases) {
        const CliRun r = cli(c.args + QStringList{"--tick-ms", "5"}, c.input);
        EXPECT_EQ(r.exitCode, c.exit) << c.args.join(' ').toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
        for (const char* secret : {"1111", "4321", "S3cr3t"})
            EXPECT_FALSE((r.out + r.err).contains(secret)) << secret;
    }
}

TEST_F(MaintenanceCli, BalanceAndTheQuickFunctions) {
    startSim({"--balance", "Egyenleg: 1520 Ft. Érvényes: 2027.03.01. Köszönjük, viszlát!"});
    const CliRun b = cli({"balance", "--tick-ms", "5"});
    ASSERT_EQ(b.exitCode, 0) << b.err.toStdString();
    EXPECT_EQ(b.out, QStringLiteral("Egyenleg: 1520 Ft. Érvényes: 2027.03.01. Köszönjük, viszlát!\",15\n"));
    const CliRun bad = cli({"balance", "--code", "*102#;ATZ"});
    EXPECT_EQ(bad.exitCode, 1);

    for (const QStringList& args : {QStringList{"restart"},
                                    {"heartbeat-test"},
                                    {"output-test", "3"},
                                    {"test-call", "12"},
                                    {"reset-gsm"},
                                    {"call-test", "--voice", "+36301234567"},
                                    {"call-test", "--data", "+36301234567"},
                                    {"sms-test", "+36301234567"}}) {
        const CliRun r = cli(args + QStringList{"--tick-ms", "5"});
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << r.err.toStdString();
    }
    for (const QStringList& args : {QStringList{"output-test", "5"},
                                    {"call-test", "+36301234567"},
                                    {"sms-test", "abc"},
                                    {"test-call", "x"}}) {
        const CliRun r = cli(args);
        EXPECT_EQ(r.exitCode, 1) << args.join(' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
}

TEST_F(MaintenanceCli, SilentChipEndsWithAReasonAndLeavesPassThrough) {
    startSim({"--gsm-silent"});
    QElapsedTimer t;
    t.start();
    const CliRun r = cli({"imei", "--tick-ms", "5"}, {}, "2");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.trimmed().endsWith("the GSM chip did not answer within 2 s")) << r.err.toStdString();
    EXPECT_LT(t.elapsed(), 20000);
    // The module is back on its own program: it answers frames again.
    const CliRun v = cli({"version", "--tick-ms", "5"});
    EXPECT_EQ(v.exitCode, 0) << v.err.toStdString();
    EXPECT_EQ(v.out, "8.8\n");
}

TEST_F(MaintenanceCli, ReadFromAModuleThatStopsAnsweringSaysWhy) {
    startSim({"--silent-after", "3"});
    const CliRun r = cli({"read", file("x.dat")}, {}, "2");
    EXPECT_EQ(r.exitCode, 2);
    const QStringList lines = r.err.trimmed().split('\n');
    EXPECT_TRUE(lines.last().startsWith("the module stopped answering for 2 s")) << r.err.toStdString();
}

TEST_F(MaintenanceCli, ShowPrintsTypedListTextAsAString) {
    ModuleData m;
    m.productCode = 74;
    m.firmwareVersion = 88;
    m.form.setText("DNS1_1", "8.8.8.8");
    ASSERT_TRUE(saveConfigFile(m, file("dns.dat")));
    const CliRun r = cli({"show", file("dns.dat"), "--product", "74"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject controls =
        QJsonDocument::fromJson(r.out.toUtf8()).object().value("controls").toObject();
    EXPECT_EQ(controls.value("DNS1_1").toString(), "8.8.8.8");
    EXPECT_TRUE(controls.value("DNS2_1").isDouble()) << "an item of the list stays its index";
}

} // namespace
