// ktsetuper-cli's service commands against ktsim: status (once and --watch until interrupted), log
// with the export file, history, monitor until interrupted (monitor off sent), erase-log, and their
// usage errors.
#include "i18n/TextTable.h"
#include "link/Frame.h"
#include "support/CliRunner.h"
#include "support/SimLog.h"
#include "support/SimProcess.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QStringDecoder>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

namespace {

class CliService : public kt::test::CliTest {
protected:
    QString start(const QStringList& simArgs) {
        device = sim.start(QStringList{"--product", "72", "--firmware", "88"} + simArgs);
        return device;
    }
    QStringList common() const {
        QStringList args{"--port", device, "--settings", path("kt.ini"), "--timeout", "5"};
        if (!lang.isEmpty()) args << "--lang" << lang;
        return args;
    }
    // The program's data (the configuration archive of a read) goes to the test's folder.
    CliService() { env.insert("XDG_DATA_HOME", dir.filePath("data")); }
    int run(const QStringList& args, QByteArray* out = nullptr, QByteArray* err = nullptr) const {
        const kt::test::CliRun r = runCli(common() + args);
        if (out) *out = r.out.toUtf8();
        if (err) *err = r.err.toUtf8();
        return r.exitCode;
    }
    // Starts a command that runs until interrupted, waits until stdout holds `expected`, interrupts it.
    int runUntilInterrupted(const QStringList& args, const QByteArray& expected, QByteArray* out) const {
        const kt::test::CliRun r =
            interruptCli(common() + args, QString::fromUtf8(expected), SIGINT, {}, {}, 20000);
        *out = r.out.toUtf8();
        return r.exitCode;
    }

    kt::test::SimProcess sim;
    QString device;
    QString lang = QStringLiteral("0"); // the texts expected below are the Hungarian ones; "" = no --lang
};

} // namespace

TEST_F(CliService, StatusPrintsTheRecordAsJsonOnceOrPerRecordUntilInterrupted) {
    ASSERT_FALSE(start({"--status", "0a03040f16313233348500000000ff00"}).isEmpty());
    QByteArray out, err;
    ASSERT_EQ(run({"status"}, &out, &err), 0) << err.toStdString();
    const QJsonObject s = QJsonDocument::fromJson(out).object();
    EXPECT_EQ(s["inputs"].toArray(), (QJsonArray{false, true, false, true}));
    EXPECT_EQ(s["network"].toInt(), 3);
    EXPECT_EQ(s["networkText"].toString(), "Roaming hálózatra feljelentkezve");
    EXPECT_EQ(s["gsmState"].toInt(), 4);
    EXPECT_EQ(s["gsmStateText"].toString(), "SIM kártya PIN kóddal zárolva!");
    EXPECT_EQ(s["signal"].toInt(), 15);
    EXPECT_EQ(s["temperature"].toInt(), -5);
    EXPECT_EQ(s["gsmTime"].toString(), "12:34");
    EXPECT_EQ(s["tamper"].toBool(), false);
    EXPECT_EQ(s["power"].toBool(), true);
    EXPECT_EQ(s["outputs"].toArray(), (QJsonArray{true, false, true}));

    out.clear();
    ASSERT_EQ(runUntilInterrupted({"status", "--watch"}, "}\n{", &out), 0);
    const QList<QByteArray> lines = out.trimmed().split('\n');
    ASSERT_GE(lines.size(), 2);
    for (const QByteArray& line : lines)
        EXPECT_EQ(QJsonDocument::fromJson(line).object()["signal"].toInt(), 15) << line.toStdString();
}

TEST_F(CliService, LogAndHistoryWriteTheirFiles) {
    const QString dump = path("memory.bin");
    ASSERT_FALSE(start({"--events", "9", "--history", "300", "--dump", dump}).isEmpty());
    QByteArray out, err;
    const QString log = path("log.csv");
    ASSERT_EQ(run({"log", log}, &out, &err), 0) << err.toStdString();
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(
        lines[0],
        "Jelz\xe9s;D\xe1tum;GSM t\xe9rer\xf5 (0-31);H\xe1l\xf3zat st\xe1tusza;Megjegyz\xe9s/Param\xe9ter;\r");
    EXPECT_EQ(lines[1], "GSM feljelentkezve;2026.12.13.   18:40:00;12;Csatlakozva;;\r");
    EXPECT_EQ(lines[10], ";;;;;\r");
    EXPECT_TRUE(QString::fromUtf8(err).contains("9 bejegyzés"));
    f.close();

    ASSERT_EQ(run({"log", log, "--limit", "5"}, &out, &err), 0) << err.toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().split('\n').size(), 8); // header, five rows, separator line
    f.close();

    const QString history = path("history.csv");
    ASSERT_EQ(run({"history", history}, &out, &err), 0) << err.toStdString();
    QFile h(history);
    ASSERT_TRUE(h.open(QIODevice::ReadOnly));
    const QList<QByteArray> samples = h.readAll().trimmed().split('\n');
    ASSERT_EQ(samples.size(), 300);
    // Each line is the sample the module holds at that place of its history (page 0x3000 on).
    sim.stop();
    QFile memory(dump);
    ASSERT_TRUE(memory.open(QIODevice::ReadOnly));
    const QByteArray held = memory.readAll().mid(0x3000 * 256, 300);
    ASSERT_EQ(held.size(), 300);
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(samples[i].trimmed(),
                  QByteArray::number(i) + ';' + QByteArray::number(std::uint8_t(held[i])))
            << "sample " << i;
}

TEST_F(CliService, MonitorStreamsUntilInterruptedThenSwitchesOff) {
    const QString log = path("sim.jsonl");
    ASSERT_FALSE(start({"--monitor-period", "50", "--log", log}).isEmpty());
    QByteArray out;
    EXPECT_EQ(runUntilInterrupted({"monitor"}, "GSM: +CSQ: 21,0", &out), 0);
    EXPECT_TRUE(out.contains("GSM: +CREG: 0,1"));
    // What reached the module: monitor on, then monitor off and the leave frame after the interrupt.
    const QList<QByteArray> frames = kt::test::SimLog(log).frames();
    const qsizetype on = frames.indexOf(kt::buildFrame(0x00, 0xFB, 0x01, 0x00));
    const qsizetype off = frames.indexOf(kt::buildFrame(0x00, 0xFB, 0x00, 0x00));
    ASSERT_GE(on, 0);
    ASSERT_GT(off, on) << "monitor off was not sent";
    EXPECT_EQ(frames.indexOf(kt::buildFrame(0x02, 0x02, 0x00, 0x00), off), off + 1);
}

TEST_F(CliService, EraseLogNeedsYesThenEmptiesTheLog) {
    ASSERT_FALSE(start({"--events", "9"}).isEmpty());
    QByteArray out, err;
    EXPECT_EQ(run({"erase-log"}, &out, &err), 1);
    EXPECT_TRUE(err.contains("--yes"));
    ASSERT_EQ(run({"erase-log", "--yes"}, &out, &err), 0) << err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(err).contains("Sikeres napló és térerő törlés"));
    const QString log = path("log.csv");
    ASSERT_EQ(run({"log", log}, &out, &err), 0) << err.toStdString();
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The header, the grid's one blank row and the separator line after it: no record.
    EXPECT_EQ(f.readAll(), QByteArray("Jelz\xe9s;D\xe1tum;GSM t\xe9rer\xf5 (0-31);H\xe1l\xf3zat st\xe1tusza;"
                                      "Megjegyz\xe9s/Param\xe9ter;\r\n;;;;;\r\n;;;;;\r\n"));
}

TEST_F(CliService, UsageErrorsAndAMissingModule) {
    QByteArray out, err;
    device = "/dev/nonexistent-kt";
    EXPECT_EQ(run({"log"}, &out, &err), 1);
    EXPECT_EQ(run({"log", "x.csv", "--limit", "0"}, &out, &err), 1);
    EXPECT_EQ(run({"status", "--bogus"}, &out, &err), 1);
    EXPECT_EQ(run({"status"}, &out, &err), 2);
    EXPECT_FALSE(err.isEmpty());
}

// The log export and the status in the language of the "Language" setting (English when it is unset),
// or of --lang for one run: no event, network or header text is left in Hungarian.
TEST_F(CliService, LogAndStatusSpeakTheChosenLanguage) {
    ASSERT_FALSE(start({"--events", "16", "--status", "0a03040f16313233348500000000ff00"}).isEmpty());
    const auto exportLines = [this](QByteArray* err) {
        const QString file = path("lang.csv");
        EXPECT_EQ(run({"log", file}, nullptr, err), 0) << err->toStdString();
        auto decode = QStringDecoder("windows-1250");
        return QString(decode(kt::test::readFile(file))).split(QStringLiteral("\r\n"));
    };
    const auto statusOf = [this] {
        QByteArray out, err;
        EXPECT_EQ(run({"status"}, &out, &err), 0) << err.toStdString();
        return QJsonDocument::fromJson(out).object();
    };
    QByteArray err;
    const QStringList hungarian = exportLines(&err);
    const QJsonObject hungarianStatus = statusOf();
    ASSERT_GE(hungarian.size(), 17);
    // Texts of the log that read the same in every language.
    const QSet<QString> same{"Microcontroller START/RESTAR",
                             "SMS Send OK.",
                             "CID OK",
                             "Incoming SMS",
                             "JAMMER DETECT",
                             "JAMMER END",
                             "Roaming",
                             "Fault:5",
                             "Tamper"};
    struct Case {
        const char* lang;    // --lang, or "" for none
        const char* setting; // the "Language" setting, or nullptr for none
        const char* header;
        const char* firstEvent;
        const char* network;
    };
    for (const Case& c : {Case{"", nullptr, "Alarm;Date;Network power (0-31);Network status;note/parameters;",
                               "GSM logged", "Registered on roaming network"},
                          Case{"", "2", "Meldung;Datum;GSM-Signal (0-31);Netzstatus;Bemerkung/Parameter;",
                               "GSM angemeldet", "Im Roaming-Netz angemeldet"},
                          Case{"1", "2", "Alarm;Date;Network power (0-31);Network status;note/parameters;",
                               "GSM logged", "Registered on roaming network"},
                          Case{"", "9", "Alarm;Date;Network power (0-31);Network status;note/parameters;",
                               "GSM logged", "Registered on roaming network"}}) {
        SCOPED_TRACE(std::string("--lang ") + c.lang + " setting " + (c.setting ? c.setting : "none"));
        lang = c.lang;
        const auto setting = [this, &c] {
            QSettings ini(path("kt.ini"), QSettings::IniFormat);
            if (c.setting)
                ini.setValue("Language", c.setting);
            else
                ini.remove("Language");
        };
        setting();
        const QStringList lines = exportLines(&err);
        ASSERT_EQ(lines.size(), hungarian.size());
        EXPECT_EQ(lines[0], c.header);
        EXPECT_EQ(lines[1].section(';', 0, 0), c.firstEvent);
        for (int i = 1; i < lines.size(); ++i)
            for (int column : {0, 3}) {
                const QString text = lines[i].section(';', column, column);
                if (text.isEmpty() || same.contains(text)) continue;
                EXPECT_NE(text, hungarian[i].section(';', column, column)) << "line " << i;
            }
        // A run stores no language the user did not choose, so the next run speaks the same language.
        EXPECT_EQ(QSettings(path("kt.ini"), QSettings::IniFormat).value("Language").toString(),
                  QString::fromLatin1(c.setting ? c.setting : ""));
        const QJsonObject status = statusOf();
        EXPECT_EQ(status["networkText"].toString(), c.network);
        EXPECT_NE(status["gsmStateText"].toString(), hungarianStatus["gsmStateText"].toString());
    }
    lang = "x";
    EXPECT_EQ(run({"status"}, nullptr, &err), 1);
    EXPECT_TRUE(err.contains("--lang")) << err.toStdString();
}

// A read and an event log export in English and in German, with their usage errors on the way: no
// Hungarian text of the message tables (one that the run's language says otherwise) reaches stdout,
// stderr or the exported file, and no letter only Hungarian uses.
TEST_F(CliService, ReadAndLogInEnglishAndGermanShowNoHungarian) {
    ASSERT_FALSE(start({"--events", "16"}).isEmpty());
    // The parts of each Hungarian message between its placeholders, where the language's text differs.
    const auto hungarianParts = [](const QString& code) {
        QHash<QString, QString> own;
        for (const kt::i18n::TextEntry& e : kt::i18n::textTable(code))
            if (e.kind == kt::i18n::EntryKind::Message) own.insert(e.control, e.text);
        QSet<QString> parts;
        static const QRegularExpression placeholder(QStringLiteral("%\\d"));
        for (const kt::i18n::TextEntry& e : kt::i18n::textTable("0")) {
            if (e.kind != kt::i18n::EntryKind::Message || own.value(e.control) == e.text) continue;
            for (const QString& part : e.text.split(placeholder)) {
                const QString p = part.trimmed();
                if (p.size() >= 8 && !own.value(e.control).contains(p)) parts.insert(p);
            }
        }
        return parts;
    };
    // The letters of Hungarian words: in a German run ö and ü are German letters.
    static const QRegularExpression hungarianInEnglish(QStringLiteral("[áéíóöőúüűÁÉÍÓÖŐÚÜŰ]"));
    static const QRegularExpression hungarianInGerman(QStringLiteral("[áéíóőúűÁÉÍÓŐÚŰ]"));
    for (const char* code : {"1", "2"}) {
        SCOPED_TRACE(std::string("--lang ") + code);
        lang = code;
        const QRegularExpression& hungarianLetter =
            code == std::string("2") ? hungarianInGerman : hungarianInEnglish;
        const QSet<QString> parts = hungarianParts(code);
        ASSERT_TRUE(parts.contains("GSM feljelentkezve")) << "the tables did not load";
        QString shown; // everything the runs print or write
        QByteArray out, err;
        const QString image = dir.filePath("read.dat");
        ASSERT_EQ(run({"read", image, "--tick-ms", "5"}, &out, &err), 0) << err.toStdString();
        shown += QString::fromUtf8(out + err);
        EXPECT_TRUE(QFile::exists(image));
        const QString csv = dir.filePath("read.csv");
        ASSERT_EQ(run({"log", csv}, &out, &err), 0) << err.toStdString();
        shown += QString::fromUtf8(out + err);
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        auto decode = QStringDecoder("windows-1250");
        const QString exported = decode(f.readAll());
        EXPECT_TRUE(exported.startsWith(code == std::string("2") ? "Meldung;" : "Alarm;"))
            << exported.toStdString();
        shown += exported;
        for (const QStringList& usage :
             {QStringList{"read"}, QStringList{"read", "a.dat", "b.dat"}, QStringList{"read", dir.path()},
              QStringList{"log", "x.csv", "--limit", "0"}, QStringList{"log"}, QStringList{"frobnicate"},
              QStringList{"--help"}}) {
            run(usage, &out, &err);
            EXPECT_FALSE((out + err).isEmpty()) << usage.join(' ').toStdString();
            shown += QString::fromUtf8(out + err);
        }
        for (const QString& p : parts)
            EXPECT_FALSE(shown.contains(p)) << "Hungarian text shown: " << p.toStdString();
        const QRegularExpressionMatch letter = hungarianLetter.match(shown);
        EXPECT_FALSE(letter.hasMatch())
            << "Hungarian letter in: "
            << shown.mid(std::max<qsizetype>(0, letter.capturedStart() - 40), 80).toStdString();
    }
}
