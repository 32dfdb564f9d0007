/*
 * Holds the command registry, the run's language and the program's entry point. Commands add
 * themselves through registerCommand. main parses the global options and settles the language
 * first, so that usage errors and help already come out in it. It then checks --records, --lang
 * and --timeout and hands the remaining arguments to the command named by the first positional
 * argument. cliText looks texts up in the current language's table, with the Hungarian text as the
 * fallback.
 */
#include "cli/Cli.h"
#include "form/Settings.h"
#include "i18n/Languages.h"
#include "i18n/Localisation.h"
#include "module/engine/Engine.h"
#include "records/Records.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace kt::cli {

// A function-local static is constructed on first use, so registerCommand works even when it is
// called while other files' statics are being initialised.
static QList<Command>& registry() {
    static QList<Command> list;
    return list;
}

// Always true, and names are not checked for duplicates; main runs the first command whose name
// matches.
bool registerCommand(const Command& cmd) {
    registry().append(cmd);
    return true;
}

const QList<Command>& commands() {
    return registry();
}

int fail(int code, const QString& reason) {
    std::fprintf(stderr, "%s\n", qPrintable(reason));
    return code;
}

QString helpLine(const Command& cmd) {
    // A command without a message key shows its synopsis alone.
    return cmd.aboutKey ? cmd.synopsis + "  " + cliText(*cmd.aboutKey, cmd.about) : cmd.synopsis;
}

static QString& languageCode() {
    static QString code = QStringLiteral("1");
    return code;
}

void setLanguage(const QString& code) {
    // An invalid code, including an empty Language setting, falls back to "1".
    languageCode() = i18n::isLanguageCode(code) ? code : QStringLiteral("1");
}

const QString& language() {
    return languageCode();
}

QString cliText(i18n::MessageKey key, const QString& hungarian) {
    return i18n::tableMessage(language(), key, hungarian);
}

void useLanguage(Engine& engine) {
    i18n::applyTableToLiveModels(language());
    // Engine texts then follow the run's language as well.
    engine.translate = [](i18n::MessageKey key, const QString& hungarian) { return cliText(key, hungarian); };
}

} // namespace kt::cli

int main(int argc, char** argv) {
    using namespace kt::cli;
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("GSM");
    QCoreApplication::setApplicationName("KT-SETUPER");
    QCoreApplication::setApplicationVersion(KT_VERSION_STRING);

    // The language decides the texts of --help too: it comes from --lang or from the settings file
    // that --settings names, read before the real parse. The help texts are our own (in all nine
    // languages), not Qt's.
    QCommandLineParser parser;
    parser.addOptions(
        {QCommandLineOption("port", QString(), "DEV"), QCommandLineOption("timeout", QString(), "S"),
         QCommandLineOption("settings", QString(), "FILE"), QCommandLineOption("start-dir", QString(), "DIR"),
         QCommandLineOption("records", QString(), "ADDRESS"), QCommandLineOption("no-imei"),
         QCommandLineOption("lang", QString(), "CODE"), QCommandLineOption(QStringList{"h", "help"}),
         QCommandLineOption(QStringList{"v", "version"})});
    // Options after the command name belong to the command (its own args).
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    // The result is acted on only after the language is set, so the error message below is already
    // translated.
    const bool parsed = parser.parse(app.arguments());
    {
        Options settingsOnly;
        settingsOnly.settingsFile = parser.value("settings");
        // --lang wins only when it is valid. An invalid one falls back to the settings file here
        // and is refused later with a usage error.
        if (parser.isSet("lang") && kt::i18n::isLanguageCode(parser.value("lang")))
            setLanguage(parser.value("lang"));
        else
            setLanguage(openSettings(settingsOnly)->read(QStringLiteral("Language")));
    }
    if (!parsed) {
        // Qt's reason is in English: ours names the argument in the run's language.
        QString bad = parser.unknownOptionNames().value(0);
        const QString reason =
            bad.isEmpty() ? cliText("msgCliNeedsValue", QStringLiteral("a(z) %1 kapcsoló értéket vár"))
                                .arg(app.arguments().constLast())
                          : cliText("msgCliUnknownOption", QStringLiteral("ismeretlen kapcsoló: %1"))
                                .arg((bad.size() == 1 ? "-" : "--") + bad);
        std::fprintf(stderr, "%s\n%s\n", qPrintable(reason),
                     qPrintable(cliText("msgCliUsage", QStringLiteral("használat: %1"))
                                    .arg("ktsetuper-cli [OPTIONS] COMMAND ... (ktsetuper-cli --help)")));
        return Usage;
    }
    // Help and version are answered before a command is needed.
    if (parser.isSet("help")) {
        std::fputs(qPrintable(programHelpText()), stdout);
        return Ok;
    }
    if (parser.isSet("version")) {
        std::printf("ktsetuper-cli %s\n", KT_VERSION_STRING);
        return Ok;
    }
    const QString portOpt("port"), timeoutOpt("timeout"), settingsOpt("settings"), startDirOpt("start-dir"),
        langOpt("lang"), recordsOpt("records"), noImeiOpt("no-imei");

    const QStringList pos = parser.positionalArguments();
    // No command: the help goes to stderr and the exit code is Usage.
    if (pos.isEmpty()) {
        std::fputs(qPrintable(programHelpText()), stderr);
        return Usage;
    }
    Options opt;
    opt.port = parser.value(portOpt);
    opt.settingsFile = parser.value(settingsOpt);
    // The program's own files never land in whatever folder the command happens to run in.
    opt.startDir = parser.isSet(startDirOpt) ? parser.value(startDirOpt) : kt::defaultStartDir();
    opt.records = parser.value(recordsOpt);
    opt.noImei = parser.isSet(noImeiOpt);
    // A records address never carries a password (it would stand in the shell's history and the
    // process list): refused without repeating it.
    if (parser.isSet(recordsOpt) && !kt::records::checkAddress(opt.records).isEmpty()) {
        std::fprintf(
            stderr, "%s\n",
            qPrintable(
                kt::records::carriesPassword(opt.records)
                    ? cliText("msgRecPasswordRefused",
                              QStringLiteral("a nyilvántartás címe jelszót tartalmaz: a jelszót a "
                                             "jelszófájl (~/.pgpass), a szolgáltatásfájl vagy a "
                                             "PGPASSWORD adja meg"))
                    : cliText("msgRecBadAddress", QStringLiteral("a --records érték sem SQLite-fájl, sem "
                                                                 "postgresql:// cím"))));
        return Usage;
    }
    if (parser.isSet(langOpt)) {
        if (!kt::i18n::isLanguageCode(parser.value(langOpt))) {
            return fail(Usage, cliText("msgCliBadLanguage", QStringLiteral("hibás --lang érték (0-8): %1"))
                                   .arg(parser.value(langOpt)));
        }
    }
    if (parser.isSet(timeoutOpt)) {
        bool ok = false;
        opt.timeoutSeconds = parser.value(timeoutOpt).toDouble(&ok);
        // Zero, negatives and text that is not a number, such as "2s", are refused. Fractions such
        // as 0.5 are accepted.
        if (!ok || opt.timeoutSeconds <= 0) {
            return fail(Usage, cliText("msgCliBadTimeout", QStringLiteral("hibás --timeout érték: %1"))
                                   .arg(parser.value(timeoutOpt)));
        }
    }
    // Everything after the command name, options included, goes to the command.
    opt.args = pos.mid(1);
    for (const auto& c : commands())
        if (c.name == pos.first()) {
            // readArgs returns an exit code when the run ends there; otherwise the command runs
            // with opt.arg filled in.
            if (const auto done = readArgs(c, opt.args, &opt.arg)) return *done;
            return c.run(opt);
        }
    // The hint points to the program's help, since no command matched.
    return fail(Usage,
                cliText("msgCliUnknownCommand", QStringLiteral("ismeretlen parancs: %1")).arg(pos.first()) +
                    " (ktsetuper-cli --help)");
}
