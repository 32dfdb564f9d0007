// End to end: every command of ktsetuper-cli reads its arguments with the one reader: `COMMAND --help`
// prints that command's usage, options, exit codes and an example in the run's language (exit 0); an
// unknown option is a usage error (exit 1, diff 2) with the command's usage line; neither reaches the
// module; the program's --help lists every command's options; a port that does not exist fails at
// once (with its own reason, not the time-out's). Every command's failures speak the run's language:
// an English or German run shows no Hungarian text, and a German run no English sentence of ours.
#include "support/CliRunner.h"
#include "support/SimLog.h"
#include "support/SimProcess.h"
#include "support/VoiceFiles.h"

#include "i18n/TextTable.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace kt;

namespace {

// The pieces between the placeholders of the messages of table `other` that table `own` says
// otherwise: shown in a run of language `own`, they are the other language's text.
QSet<QString> foreignParts(const QString& own, const QString& other) {
    QHash<QString, QString> ownTexts;
    for (const i18n::TextEntry& e : i18n::textTable(own))
        if (e.kind == i18n::EntryKind::Message) ownTexts.insert(e.control, e.text);
    QSet<QString> parts;
    static const QRegularExpression placeholder(QStringLiteral("%\\d"));
    for (const i18n::TextEntry& e : i18n::textTable(other)) {
        if (e.kind != i18n::EntryKind::Message || ownTexts.value(e.control) == e.text) continue;
        for (const QString& part : e.text.split(placeholder)) {
            const QString p = part.trimmed();
            if (p.size() >= 12 && !ownTexts.value(e.control).contains(p)) parts.insert(p);
        }
    }
    return parts;
}

// What of another language a run of `lang` ("1" or "2") shows in `shown`, one finding a line.
QStringList foreignText(const QString& lang, const QString& shown) {
    static const QRegularExpression hungarianInEnglish(QStringLiteral("[áéíóöőúüűÁÉÍÓÖŐÚÜŰ]"));
    static const QRegularExpression hungarianInGerman(QStringLiteral("[áéíóőúűÁÉÍÓŐÚŰ]"));
    QStringList found;
    QSet<QString> parts = foreignParts(lang, "0");
    if (lang == "2") parts.unite(foreignParts(lang, "1"));
    for (const QString& p : parts)
        if (shown.contains(p)) found << p;
    const QRegularExpressionMatch letter =
        (lang == "2" ? hungarianInGerman : hungarianInEnglish).match(shown);
    if (letter.hasMatch()) found << shown.mid(std::max<qsizetype>(0, letter.capturedStart() - 40), 80);
    return found;
}

class CliHelp : public test::CliTest {
protected:
    QStringList common(const QString& lang) const {
        return {"--settings", settings, "--lang", lang, "--start-dir", dir.path()};
    }
    // The commands the program's --help lists ("  name ...") with the options listed under each.
    QMap<QString, QStringList> listedCommands(const QString& help) const {
        static const QRegularExpression command(QStringLiteral("^  ([a-z][a-z-]+)\\b"));
        static const QRegularExpression option(QStringLiteral("^    (?:-\\w, )?(--[a-z-]+)"));
        QMap<QString, QStringList> out;
        QString current;
        for (const QString& line : help.split('\n')) {
            if (const auto m = command.match(line); m.hasMatch()) {
                current = m.captured(1);
                out[current];
            } else if (const auto o = option.match(line); o.hasMatch() && !current.isEmpty()) {
                out[current] << o.captured(1);
            }
        }
        return out;
    }
};

TEST_F(CliHelp, EveryCommandHasItsHelpAndRefusesUnknownOptions) {
    const struct {
        const char* lang;
        const char* usage;
        const char* exits;
        const char* unknown;
    } languages[] = {{"1", "Usage: ktsetuper-cli", "Exit codes:", "unknown option: --bogus"},
                     {"2", "Aufruf: ktsetuper-cli", "Exit-Codes:", "unbekannte Option: --bogus"}};
    for (const auto& l : languages) {
        SCOPED_TRACE(l.lang);
        const test::CliRun main = runCli(common(l.lang) + QStringList{"--help"});
        EXPECT_EQ(main.exitCode, 0);
        const QMap<QString, QStringList> listed = listedCommands(main.out);
        ASSERT_GE(listed.size(), 25) << main.out.toStdString();
        EXPECT_TRUE(listed.value("provision").contains("--tick-ms")) << main.out.toStdString();
        EXPECT_TRUE(listed.value("write").contains("--verify"));
        EXPECT_TRUE(listed.value("set").contains("--output"));
        EXPECT_FALSE(main.out.contains("Displays help")) << "Qt's own help text";
        for (auto it = listed.cbegin(); it != listed.cend(); ++it) {
            const QString& name = it.key();
            SCOPED_TRACE(name.toStdString());
            const test::CliRun help = runCli(common(l.lang) + QStringList{name, "--help"});
            EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
            EXPECT_TRUE(help.out.startsWith(QString(l.usage) + " [--port DEV]")) << help.out.toStdString();
            EXPECT_TRUE(help.out.contains(" " + name)) << help.out.toStdString();
            EXPECT_TRUE(help.out.contains(l.exits)) << help.out.toStdString();
            EXPECT_TRUE(help.out.contains("ktsetuper-cli " + name) ||
                        help.out.contains("ktsetuper-cli --port /dev/ttyUSB0 " + name))
                << "no example: " << help.out.toStdString();
            for (const QString& option : it.value())
                EXPECT_TRUE(help.out.contains("  " + option) || help.out.contains(", " + option))
                    << option.toStdString();
            const test::CliRun bogus = runCli(common(l.lang) + QStringList{name, "--bogus"});
            EXPECT_EQ(bogus.exitCode, name == "diff" ? 2 : 1);
            EXPECT_TRUE(bogus.err.contains(l.unknown)) << bogus.err.toStdString();
            EXPECT_TRUE(bogus.err.contains("ktsetuper-cli " + name)) << "no usage line";
            EXPECT_TRUE(bogus.out.isEmpty());
            EXPECT_EQ(foreignText(l.lang, help.out + bogus.err), QStringList());
        }
        EXPECT_EQ(foreignText(l.lang, main.out), QStringList());
    }
}

// `identify --help` and `identify --bogus` never reach the module: after an identification that the
// module logged, nothing more reaches it.
TEST_F(CliHelp, HelpAndUsageErrorsNeverTouchTheModule) {
    test::SimProcess sim;
    const QString dev = sim.start({"--log", path("sim.jsonl")});
    ASSERT_FALSE(dev.isEmpty());
    const QStringList base{"--settings", settings, "--port", dev, "--timeout", "5", "--lang", "1"};
    const test::CliRun found = runCli(base + QStringList{"identify"});
    ASSERT_EQ(found.exitCode, 0) << found.err.toStdString();
    const qsizetype before = test::SimLog(path("sim.jsonl")).units.size();
    ASSERT_GT(before, 0);
    for (const QStringList& args :
         {QStringList{"identify", "--help"}, QStringList{"identify", "--bogus"},
          QStringList{"read", "--help"}, QStringList{"read"}, QStringList{"read", "a.dat", "b.dat"},
          QStringList{"status", "--bogus"}, QStringList{"read", "x.dat", "--tick-ms", "0"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const test::CliRun r = runCli(base + args);
        EXPECT_EQ(r.exitCode, args.contains("--help") ? 0 : 1) << r.err.toStdString();
        EXPECT_FALSE(r.out.contains("KT-LIN"));
    }
    sim.stop();
    EXPECT_EQ(test::SimLog(path("sim.jsonl")).units.size(), before) << "the module was asked something";
}

TEST_F(CliHelp, APortThatDoesNotExistFailsAtOnce) {
    for (const char* command : {"identify", "version", "status", "imei"}) {
        SCOPED_TRACE(command);
        const test::CliRun r = runCli(
            {"--settings", settings, "--port", "/dev/ttyUSB97", "--timeout", "30", "--lang", "1", command});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains("no such port: /dev/ttyUSB97")) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("seconds")) << "waited for the time-out: " << r.err.toStdString();
    }
}

} // namespace

namespace {

// Every command's failure paths in English and in German, with short time-outs: no module on the port,
// refused values and files, a verify that finds a difference, and the reasons of `set`, `diff` and
// the port. What the module or a file brings (names) and what is meant for machines (JSON) is not
// looked at: none of these runs shows any.
TEST_F(CliHelp, EveryCommandsFailuresSpeakTheRunsLanguage) {
    const QString none = QStringLiteral("/dev/nonexistent-kt");
    ASSERT_EQ(runCli({"--settings", settings, "new", "--product", "72", path("t.dat")}).exitCode, 0);
    ASSERT_EQ(
        runCli({"--settings", settings, "set", path("t.dat"), "SpinEdit4=45", "-o", path("u.dat")}).exitCode,
        0);
    ASSERT_TRUE(test::writeFile(path("short.dat"), QByteArray(2000, '\0')));
    ASSERT_TRUE(test::writeFile(path("bad.csv"), "+36301111111;Eva\"x\r\n"));
    ASSERT_TRUE(test::writeFile(path("ok.wav"), test::makeWave(QByteArray(1000, '\x10'))));
    ASSERT_TRUE(test::writeFile(path("sites.csv"), "customer;Edit2\r\nA;Shop\r\n"));
    const QList<QStringList> failures{
        {"identify"},
        {"version"},
        {"clock"},
        {"read", path("r.dat")},
        {"write", path("t.dat")},
        {"status"},
        {"monitor"},
        {"log", path("l.csv")},
        {"history", path("h.csv")},
        {"erase-log", "--yes"},
        {"gsm-info"},
        {"imei"},
        {"restart"},
        {"reset-gsm"},
        {"heartbeat-test"},
        {"output-test", "1"},
        {"test-call", "1"},
        {"call-test", "--data", "123"},
        {"sms-test", "123"},
        {"sms-centre", "123"},
        {"balance"},
        {"pin-off", "1234"},
        {"pc-code", "--old", "1", "--new", "2"},
        {"phonebook", "read", path("p.csv")},
        {"own-list", "read", path("o.csv")},
        {"voice", "upload", "1", path("ok.wav")},
        {"firmware", "info"},
        {"provision", "--template", path("t.dat"), "--sites", path("sites.csv"), "--ports", none},
        // Refused values and files, before any port.
        {"output-test", "9"},
        {"test-call", "0"},
        {"sms-test", "12a"},
        {"balance", "--code", "1\"2"},
        {"call-test", "123"},
        {"pin-off", "12"},
        {"read", path("no/such/r.dat")},
        {"write", path("short.dat")},
        {"phonebook", "write", path("bad.csv")},
        {"own-list", "write", path("bad.csv")},
        {"voice", "upload", "9", path("ok.wav")},
        {"firmware", "download"},
        {"log", "x.csv", "--limit", "0"},
        {"new", path("n.dat")},
        {"show", path("missing.dat")},
        {"doctor", "--user", "no-such-user-kt"},
        {"set", path("t.dat"), "Edit2=Line1\nLine2", "-o", path("o.dat")},
        {"set", path("t.dat"), "SpinEdit4=9999", "-o", path("o.dat")},
        {"set", path("t.dat"), "SpinEdit4=x", "-o", path("o.dat")},
        {"set", path("t.dat"), "Edit2=[1]", "-o", path("o.dat")},
        {"set", path("t.dat"), "NoSuchSetting=1", "-o", path("o.dat")},
        {"diff", path("t.dat"), path("u.dat")},
        {"frobnicate"}};
    for (const char* lang : {"1", "2"}) {
        SCOPED_TRACE(lang);
        for (const QStringList& args : failures) {
            SCOPED_TRACE(args.join(' ').toStdString());
            const test::CliRun r = runCli(QStringList{"--settings", settings, "--port", none, "--timeout",
                                                      "1", "--start-dir", dir.path(), "--lang", lang} +
                                          args);
            EXPECT_NE(r.exitCode, 0);
            EXPECT_FALSE(r.err.isEmpty() && r.out.isEmpty());
            EXPECT_EQ(foreignText(lang, r.out + r.err), QStringList()) << (r.out + r.err).toStdString();
        }
        // A verify that finds bytes stored differently (the ring time at 78, the first byte of input 1's
        // SMS text at 512) names page and caption in the run's language.
        for (const auto& [fault, page] :
             {std::pair{"78", lang == QString("1") ? "Other / " : "Sonstiges / "},
              std::pair{"512", lang == QString("1") ? "Input 1 / " : "Eingang 1 / "}}) {
            test::SimProcess sim;
            const QString dev = sim.start({"--store-fault", fault});
            ASSERT_FALSE(dev.isEmpty());
            const test::CliRun v = runCli({"--settings", settings, "--port", dev, "--lang", lang, "write",
                                           path("t.dat"), "--verify", "--tick-ms", "5"});
            EXPECT_EQ(v.exitCode, 5) << v.err.toStdString();
            EXPECT_TRUE(v.err.contains(page)) << v.err.toStdString();
            EXPECT_EQ(foreignText(lang, v.out + v.err), QStringList()) << v.err.toStdString();
        }
    }
}

} // namespace

namespace {

// Progress written to a pipe (a log) is whole lines without carriage returns, and within a phase its
// counts only grow; on a terminal it redraws one line.
TEST_F(CliHelp, ProgressOffATerminalIsWholeLinesThatOnlyGrow) {
    test::SimProcess sim;
    const QString dev = sim.start({});
    ASSERT_FALSE(dev.isEmpty());
    const QStringList read{"--settings", settings, "--port",      dev,         "--lang",
                           "1",          "read",   path("r.dat"), "--tick-ms", "5"};
    const test::CliRun r = runCli(read);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains('\r')) << r.err.toStdString();
    static const QRegularExpression count(QStringLiteral("^(\\d+)/(\\d+)$"));
    QHash<int, int> last; // the last count shown for each total
    int counts = 0;
    for (const QString& line : r.err.split('\n')) {
        const QRegularExpressionMatch m = count.match(line);
        if (!m.hasMatch()) continue;
        ++counts;
        const int value = m.captured(1).toInt(), total = m.captured(2).toInt();
        EXPECT_GT(value, last.value(total, -1)) << "a count went back: " << r.err.toStdString();
        last[total] = value;
    }
    EXPECT_GT(counts, 0) << r.err.toStdString();

    QProcessEnvironment terminal = env;
    terminal.insert("KT_PROGRESS", "terminal");
    const test::CliRun t = test::runCli(read, {}, 60000, terminal);
    ASSERT_EQ(t.exitCode, 0) << t.err.toStdString();
    EXPECT_TRUE(t.err.contains('\r')) << "no redrawn line on a terminal";
}

} // namespace
