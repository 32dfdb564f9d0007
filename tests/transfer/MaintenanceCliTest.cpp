// End to end: the maintenance, GSM and SIM commands of ktsetuper-cli against ktsim and its GSM chip on
// a pseudo-terminal, and the failure reasons of read and the typed list text of show. What reached the
// module is taken from ktsim's traffic log, not from the program's own account.
#include "support/CliRunner.h"
#include "support/SimLog.h"
#include "support/SimProcess.h"

#include "form/Settings.h"
#include "link/Frame.h"
#include "module/config/ConfigFiles.h"
#include "module/config/ModuleData.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace kt;

namespace {

using test::CliRun;

class MaintenanceCli : public test::CliTest {
protected:
    test::SimProcess sim;
    QString dev;

    void startSim(const QStringList& args = {}) {
        dev = sim.start(QStringList{"--product", "74", "--firmware", "88", "--balance-delay", "50", "--log",
                                    path("sim.jsonl")} +
                        args);
        ASSERT_FALSE(dev.isEmpty());
    }
    // The units that reached the module since the last call.
    QList<test::SimUnit> newUnits() {
        const test::SimLog log(path("sim.jsonl"));
        const QList<test::SimUnit> fresh = log.units.mid(m_seen);
        m_seen = log.units.size();
        return fresh;
    }
    static QByteArray leaveFrame() { return buildFrame(0x02, 0x02, 0x00, 0x00); }
    static QByteArray monitorOffFrame() { return buildFrame(0x00, 0xFB, 0x00, 0x00); }
    // Index of the first unit of `kind` that is `bytes` (-1 when none).
    static qsizetype indexOf(const QList<test::SimUnit>& units, const QString& kind,
                             const QByteArray& bytes) {
        for (qsizetype i = 0; i < units.size(); ++i)
            if (units[i].kind == kind && units[i].bytes == bytes) return i;
        return -1;
    }
    // The module went back to its own program: the leave frame came after the last AT line and is the
    // last frame of the run.
    static void expectLeftPassThrough(const QList<test::SimUnit>& units, const QString& what) {
        qsizetype lastAt = -1, lastFrame = -1;
        for (qsizetype i = 0; i < units.size(); ++i)
            (units[i].kind == "frame" ? lastFrame : lastAt) = i;
        ASSERT_GE(lastFrame, 0) << what.toStdString();
        EXPECT_EQ(units[lastFrame].bytes, leaveFrame())
            << what.toStdString() << ": no leave frame at the end";
        EXPECT_GT(lastFrame, lastAt) << what.toStdString();
    }
    CliRun cli(const QStringList& args, const QByteArray& stdinText = {},
               const QString& timeout = "5") const {
        return runCli(
            QStringList{"--settings", settings, "--port", dev, "--timeout", timeout, "--lang", "0"} + args,
            stdinText);
    }
    qsizetype m_seen = 0;
    static QString readText(const QString& path) { return QString::fromLatin1(test::readFile(path)); }
    static void writeText(const QString& path, const QByteArray& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

// A busy module answers every request late, so each goes out twice: the leave frame after the GSM
// reset waits for a quiet line, and still reaches the module before the port closes.
TEST_F(MaintenanceCli, ResetGsmOnABusyLineStillLeavesPassThrough) {
    startSim({"--late", "1:0.4"});
    const CliRun r = cli({"reset-gsm", "--tick-ms", "5"}, {}, "10");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QList<test::SimUnit> units = newUnits();
    EXPECT_GE(indexOf(units, "at", "AT+COLP=0"), 0);
    expectLeftPassThrough(units, "reset-gsm");
    EXPECT_GE(test::SimLog(path("sim.jsonl")).count("late"), 1) << "no answer was late";
}

TEST_F(MaintenanceCli, GsmInformationImeiAndSmsCentre) {
    startSim({"--imei", "356938035643809"});
    const CliRun info = cli({"gsm-info", "--tick-ms", "5"});
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    expectLeftPassThrough(newUnits(), "gsm-info");
    const QJsonObject o = QJsonDocument::fromJson(info.out.toUtf8()).object();
    EXPECT_EQ(o.value("imei").toString(), "356938035643809");
    EXPECT_EQ(o.value("software").toString(), "Revision:1418B05SIM900M32");
    EXPECT_EQ(o.value("jammer").toString(), "Enabled");
    EXPECT_EQ(o.value("simNumber").toString(), "216301234567890");
    EXPECT_EQ(o.value("smsCentre").toString(), "+36309888000");
    EXPECT_EQ(o.value("networkType").toString(), "EGSM_DCS_MODE");
    EXPECT_EQ(o.value("networkName").toString(), "Telekom HU");

    const CliRun imei = cli({"imei", "--tick-ms", "5"});
    ASSERT_EQ(imei.exitCode, 0) << imei.err.toStdString();
    EXPECT_EQ(imei.out, "356938035643809\n");
    expectLeftPassThrough(newUnits(), "imei");

    const CliRun centre = cli({"sms-centre", "+36209300099", "--tick-ms", "5"});
    ASSERT_EQ(centre.exitCode, 0) << centre.err.toStdString();
    const QList<test::SimUnit> set = newUnits();
    EXPECT_GE(indexOf(set, "at", "AT+CSCA=\"+36209300099\",145"), 0);
    expectLeftPassThrough(set, "sms-centre");
    const CliRun again = cli({"gsm-info", "--tick-ms", "5"});
    EXPECT_EQ(QJsonDocument::fromJson(again.out.toUtf8()).object().value("smsCentre").toString(),
              "+36209300099");
}

TEST_F(MaintenanceCli, PhonebookReadEndsAtTheFirstGapAfterTwentyAndWritesBack) {
    startSim({"--phonebook", "1=+36301:Egy;2=+36302:Kettő;3=+36303:Három;4=+36304:Négy;5=+36305:Öt;"
                             "30=+36330:Harminc;31=+36331:X"});
    const CliRun r = cli({"phonebook", "read", path("book.csv"), "--tick-ms", "5"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    expectLeftPassThrough(newUnits(), "phonebook read");
    EXPECT_EQ(
        readText(path("book.csv")).toLatin1(),
        QByteArray("+36301;Egy\r\n+36302;Kett\xF5\r\n+36303;H\xE1rom\r\n+36304;N\xE9gy\r\n+36305;\xD6t\r\n"));

    // Row 2 without a number is skipped, row 3 without a name becomes SIM3, a long name is cut to 16.
    writeText(path("new.csv"), "+36209990001;Twenty characters!!!\r\n;no number\r\n+36209990003;\r\n");
    const CliRun w = cli({"phonebook", "write", path("new.csv"), "--tick-ms", "5"});
    ASSERT_EQ(w.exitCode, 0) << w.err.toStdString();
    expectLeftPassThrough(newUnits(), "phonebook write");
    const CliRun missing = cli({"phonebook", "write", path("missing.csv")});
    EXPECT_EQ(missing.exitCode, 3);
    EXPECT_TRUE(missing.err.contains("missing.csv")) << missing.err.toStdString();
    const CliRun back = cli({"phonebook", "read", path("back.csv"), "--tick-ms", "5"});
    ASSERT_EQ(back.exitCode, 0) << back.err.toStdString();
    EXPECT_TRUE(readText(path("back.csv"))
                    .toLatin1()
                    .startsWith("+36209990001;Twenty character\r\n+36302;Kett\xF5\r\n+36209990003;SIM3\r\n"))
        << readText(path("back.csv")).toStdString();
}

// A read puts each entry in the row of its SIM position (a gap is a ";" line), and writing that file
// back puts every entry where it was; names outside ASCII survive both ways. A UTF-8 file (a
// spreadsheet's, with its byte order mark) is read as UTF-8, a space around a number is trimmed.
TEST_F(MaintenanceCli, PhonebookRoundTripKeepsPositionsAndNames) {
    startSim({"--phonebook", "1=+36301:Anna;2=+36302:Béla;3=+36303:Cecil;5=+36305:Jürgen"});
    const CliRun r = cli({"phonebook", "read", path("book.csv"), "--tick-ms", "5"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray book("+36301;Anna\r\n+36302;B\xE9la\r\n+36303;Cecil\r\n;\r\n+36305;J\xFCrgen\r\n");
    EXPECT_EQ(test::readFile(path("book.csv")), book);
    const CliRun w = cli({"phonebook", "write", path("book.csv"), "--tick-ms", "5"});
    ASSERT_EQ(w.exitCode, 0) << w.err.toStdString();
    ASSERT_EQ(cli({"phonebook", "read", path("back.csv"), "--tick-ms", "5"}).exitCode, 0);
    EXPECT_EQ(test::readFile(path("back.csv")), book) << "an entry moved";
    // The "sim" layout keeps the gap as two empty lines.
    ASSERT_EQ(cli({"phonebook", "read", path("book.sim"), "--tick-ms", "5"}).exitCode, 0);
    EXPECT_TRUE(test::readFile(path("book.sim")).startsWith("6\r\n+36301\r\nAnna\r\n"));
    EXPECT_TRUE(test::readFile(path("book.sim")).contains("Cecil\r\n\r\n\r\n+36305\r\nJ\xFCrgen\r\n"));

    writeText(path("utf8.csv"),
              "\xEF\xBB\xBF +36306 ;J\xC3\xBCrgen Gro\xC3\x9F\r\n;\r\n+36308;\xC5\x90rs\r\n");
    const CliRun u = cli({"phonebook", "write", path("utf8.csv"), "--tick-ms", "5"});
    ASSERT_EQ(u.exitCode, 0) << u.err.toStdString();
    ASSERT_EQ(cli({"phonebook", "read", path("u.csv"), "--tick-ms", "5"}).exitCode, 0);
    EXPECT_TRUE(test::readFile(path("u.csv"))
                    .startsWith("+36306;J\xFCrgen Gro\xDF\r\n+36302;B\xE9la\r\n+36308;\xD5rs\r\n"))
        << readText(path("u.csv")).toStdString();
}

TEST_F(MaintenanceCli, OwnListKeepsThirteenCharacters) {
    startSim();
    writeText(path("own.csv"), "+3630123456789012345;\r\n+36209876543;\r\n");
    const CliRun w = cli({"own-list", "write", path("own.csv"), "--tick-ms", "5"});
    ASSERT_EQ(w.exitCode, 0) << w.err.toStdString();
    const CliRun r = cli({"own-list", "read", path("back.csv"), "--tick-ms", "5"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(readText(path("back.csv")).startsWith("+363012345678;\r\n+36209876543;\r\n;\r\n"));
}

// A list file whose name or number could end the AT line early and carry a second command (the name
// "Eva\"", a CR, then "ATD+36111;") is refused before the port opens: exit 3 with the row and reason.
TEST_F(MaintenanceCli, AListRowThatWouldCarryASecondCommandExitsThreeWithItsRowAndReason) {
    startSim({"--phonebook", "1=+36301:Egy"});
    const struct {
        const char* command;
        QByteArray file;
        const char* says;
    } cases[] = {
        {"phonebook", "+36301111111;Anna\r\n+36302222222;Eva\"\rATD+36111;\r\n",
         "2. sor, név: nem lehet benne idézőjel"},
        {"phonebook", "+36301111111;Anna\r\n;\r\n+3630 ATH;x\r\n", "3. sor, telefonszám: csak számjegy"},
        {"own-list", "+36301111111;\r\n+3630\x1a;\r\n", "2. sor, telefonszám: csak számjegy"},
        // A character the chip's code page lacks, in a UTF-8 file.
        {"phonebook", "+36301111111;\xe6\x97\xa5\xe6\x9c\xac\r\n",
         "1. sor, név: a GSM modul karakterkészletén kívüli"},
    };
    for (const auto& c : cases) {
        writeText(path("bad.csv"), c.file);
        const CliRun r = cli({c.command, "write", path("bad.csv"), "--tick-ms", "5"});
        EXPECT_EQ(r.exitCode, 3) << c.command << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
    }
    const CliRun back = cli({"phonebook", "read", path("back.csv"), "--tick-ms", "5"});
    ASSERT_EQ(back.exitCode, 0) << back.err.toStdString();
    EXPECT_EQ(readText(path("back.csv")), "+36301;Egy\r\n") << "the SIM phone book is untouched";
}

TEST_F(MaintenanceCli, PinAndPcCodeRefusalsExitFourAndSecretsStayHidden) {
    startSim({"--erased", "--pin", "4321"});
    // After a refusal the program sends nothing more of the function: no lock switch-off after a wrong
    // PIN, no code page after a wrong old code.
    using Sent = bool (*)(const test::SimUnit&);
    const Sent lockOff = [](const test::SimUnit& u) {
        return u.kind == "at" && u.bytes.startsWith("AT+CLCK");
    };
    const Sent pageWrite = [](const test::SimUnit& u) {
        return u.kind == "frame" && u.bytes.size() > 1 && std::uint8_t(u.bytes[1]) == 0xF6;
    };
    const struct {
        QStringList args;
        QByteArray input;
        int exit;
        const char* says;
        Sent never;
    } cases[] = {
        {{"pin-off", "-"}, "1111\n", 4, "PIN kód hiba", lockOff},
        {{"pin-off", "-"}, "4321\n", 0, "PIN kód kikapcsolva!", nullptr},
        // Four digits or nothing goes to the chip.
        {{"pin-off", "12345"}, {}, 3, "Helytelen a PIN kód", nullptr},
        {{"pin-off", "-"}, "12\"4\n", 3, "Helytelen a PIN kód", nullptr},
        {{"pc-code", "--old", "", "--new", "S3cr3t"}, {}, 0, "", nullptr},
        {{"pc-code", "--old", "S3cr3u", "--new", ""}, {}, 4, "Bad old PC Code", pageWrite},
        {{"pc-code", "--old", "-", "--new", "ab"}, "S3cr3t\n", 0, "", nullptr},
        {{"pc-code", "--old", "ab", "--new", ""}, {}, 0, "", nullptr}, // a shorter code leaves no tail
        {{"pc-code", "--old", "", "--new", "x"}, {}, 0, "", nullptr},
    };
    for (const auto& c : cases) {
        const CliRun r = cli(c.args + QStringList{"--tick-ms", "5"}, c.input);
        EXPECT_EQ(r.exitCode, c.exit) << c.args.join(' ').toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
        // A refused PIN ends with the reason, not with a missing answer.
        if (c.args.first() == "pin-off" && c.exit == 4) {
            EXPECT_EQ(r.err.trimmed().section('\n', -1),
                      "a SIM kártya nem fogadta el a PIN kódot (vagy nem válaszolt)")
                << r.err.toStdString();
        }
        for (const char* secret : {"1111", "4321", "S3cr3t"})
            EXPECT_FALSE((r.out + r.err).contains(secret)) << secret;
        const QList<test::SimUnit> units = newUnits();
        if (c.never) {
            EXPECT_FALSE(units.isEmpty()) << "the module was asked";
            for (const test::SimUnit& u : units)
                EXPECT_FALSE(c.never(u))
                    << c.args.join(' ').toStdString() << ": sent " << u.bytes.toHex().toStdString();
        }
        if (c.exit == 3) {
            EXPECT_TRUE(units.isEmpty()) << "a bad value is refused before the port opens";
        }
    }
}

TEST_F(MaintenanceCli, BalanceAndTheQuickFunctions) {
    startSim({"--balance", "Egyenleg: 1520 Ft. Érvényes: 2027.03.01. Köszönjük, viszlát!"});
    const CliRun b = cli({"balance", "--tick-ms", "5"});
    ASSERT_EQ(b.exitCode, 0) << b.err.toStdString();
    EXPECT_EQ(b.out, QStringLiteral("Egyenleg: 1520 Ft. Érvényes: 2027.03.01. Köszönjük, viszlát!\n"));
    const CliRun bad = cli({"balance", "--code", "*102#;ATZ"});
    EXPECT_EQ(bad.exitCode, 3);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("Telefonszám: csak számjegy"))) << bad.err.toStdString();

    const QList<test::SimUnit> balance = newUnits();
    expectLeftPassThrough(balance, "balance");
    const qsizetype off = indexOf(balance, "frame", monitorOffFrame());
    EXPECT_GE(off, 0) << "monitor off ends the balance query";
    EXPECT_LT(off, indexOf(balance, "frame", leaveFrame()));
    // A refused "BalanceCode" setting is no balance: nothing on stdout, the reason last, nothing sent to
    // the chip.
    SettingsStore(settings).write("BalanceCode", "*102#;ATZ");
    const CliRun stored = cli({"balance", "--tick-ms", "5"});
    SettingsStore(settings).write("BalanceCode", QString());
    EXPECT_EQ(stored.exitCode, 3);
    EXPECT_EQ(stored.out, "");
    EXPECT_TRUE(
        stored.err.trimmed().section('\n', -1).startsWith(QStringLiteral("Telefonszám: csak számjegy")))
        << stored.err.toStdString();
    for (const test::SimUnit& u : newUnits())
        EXPECT_NE(u.kind, "at") << u.bytes.toStdString();

    // Each function's own frame or AT line reaches the module; pass-through ones end with the leave frame.
    const struct {
        QStringList args;
        const char* kind;
        QByteArray unit;
        bool passThrough;
    } quick[] = {
        {{"restart"}, "frame", buildFrame(0x00, 0xFF, 0xAA, 0x00), false},
        {{"heartbeat-test"}, "frame", buildFrame(0x02, 0x04, 0x10, 0x01), false},
        {{"output-test", "3"}, "frame", buildFrame(0x03, 0xF3, 0x00, 0x00), false},
        {{"test-call", "12"}, "frame", buildFrame(0x00, 0xF1, 12, 0x00), false},
        {{"reset-gsm"}, "at", "ATZ", true},
        {{"call-test", "--voice", "+36301234567"}, "at", "ATD+36301234567;", true},
        {{"call-test", "--data", "+36301234567"}, "at", "ATD+36301234567", true},
        {{"sms-test", "+36301234567"}, "at", "AT+CMGS=\"+36301234567\"", true},
    };
    for (const auto& q : quick) {
        const CliRun r = cli(q.args + QStringList{"--tick-ms", "5"});
        EXPECT_EQ(r.exitCode, 0) << q.args.join(' ').toStdString() << r.err.toStdString();
        const QList<test::SimUnit> units = newUnits();
        EXPECT_GE(indexOf(units, q.kind, q.unit), 0) << q.args.join(' ').toStdString();
        if (q.passThrough) expectLeftPassThrough(units, q.args.join(' '));
    }
    const test::SimLog log(path("sim.jsonl"));
    EXPECT_EQ(log.of("sms").value(0), "Teszt SMS");
    for (const QStringList& args :
         {QStringList{"output-test", "5"}, {"call-test", "+36301234567"}, {"test-call", "x"}}) {
        const CliRun r = cli(args);
        EXPECT_EQ(r.exitCode, 1) << args.join(' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
    // A value that is no telephone number is a bad value: exit 3 with the reason.
    for (const QStringList& args : {QStringList{"sms-test", "abc"},
                                    {"sms-centre", "+36309888000\",145\rATD+36111;"},
                                    {"call-test", "--voice", "+36111;\rATH"}}) {
        const CliRun r = cli(args);
        EXPECT_EQ(r.exitCode, 3) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("Telefonszám: csak számjegy"))) << r.err.toStdString();
    }
}

TEST_F(MaintenanceCli, SilentChipEndsWithAReasonAndLeavesPassThrough) {
    startSim({"--gsm-silent"});
    QElapsedTimer t;
    t.start();
    const CliRun r = cli({"imei", "--tick-ms", "5"}, {}, "2");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.trimmed().endsWith(QString::fromUtf8("a GSM chip 2 másodpercen belül nem válaszolt")))
        << r.err.toStdString();
    EXPECT_LT(t.elapsed(), 20000);
    // The module is back on its own program: the leave frame reached it after the chip's AT line.
    expectLeftPassThrough(newUnits(), "imei on a silent chip");
    const CliRun v = cli({"version", "--tick-ms", "5"});
    EXPECT_EQ(v.exitCode, 0) << v.err.toStdString();
    EXPECT_EQ(v.out, "8.8\n");
}

TEST_F(MaintenanceCli, ReadFromAModuleThatStopsAnsweringSaysWhy) {
    startSim({"--silent-after", "3"});
    const CliRun r = cli({"read", path("x.dat")}, {}, "2");
    EXPECT_EQ(r.exitCode, 2);
    const QStringList lines = r.err.trimmed().split('\n');
    EXPECT_TRUE(lines.last().startsWith(QString::fromUtf8("a modul 2 másodperce nem válaszol")))
        << r.err.toStdString();
}

TEST_F(MaintenanceCli, ShowPrintsTypedListTextAsAString) {
    ModuleData m;
    m.productCode = 74;
    m.firmwareVersion = 88;
    m.form.setText("DNS1_1", "8.8.8.8");
    ASSERT_TRUE(saveConfigFile(m, path("dns.dat")));
    const CliRun r = cli({"show", path("dns.dat"), "--product", "74"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject controls =
        QJsonDocument::fromJson(r.out.toUtf8()).object().value("controls").toObject();
    EXPECT_EQ(controls.value("DNS1_1").toString(), "8.8.8.8");
    EXPECT_TRUE(controls.value("DNS2_1").isDouble()) << "an item of the list stays its index";
}

} // namespace
