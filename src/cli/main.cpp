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

static QList<Command>& registry() {
    static QList<Command> list;
    return list;
}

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
    return cmd.aboutKey ? cmd.synopsis + "  " + cliText(*cmd.aboutKey, cmd.about) : cmd.synopsis;
}

static QString& languageCode() {
    static QString code = QStringLiteral("1");
    return code;
}

void setLanguage(const QString& code) {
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
    // that --settings names, read before the real parse.
    const auto declareOptions = [](QCommandLineParser& parser) {
        parser.addOptions(
            {QCommandLineOption(
                 "port",
                 cliText("msgCliOptPort", QStringLiteral("Soros eszköz vagy portnév (COM3, /dev/ttyUSB0).")),
                 "DEV"),
             QCommandLineOption("timeout",
                                cliText("msgCliOptTimeout",
                                        QStringLiteral("Ennyi másodpercig vár a modulra (alapérték 10).")),
                                "S"),
             QCommandLineOption(
                 "settings",
                 cliText("msgCliOptSettings",
                         QStringLiteral("A felhasználó beállításai helyett használt beállításfájl.")),
                 "FILE"),
             QCommandLineOption(
                 "start-dir",
                 cliText("msgCliOptStartDir", QStringLiteral("A program saját fájljainak mappája.")), "DIR"),
             QCommandLineOption(
                 "records",
                 cliText("msgCliOptRecords",
                         QStringLiteral("A nyilvántartás helye: SQLite-fájl vagy postgresql:// cím (jelszó "
                                        "nélkül; alapérték: a Records beállítás).")),
                 "ADDRESS"),
             QCommandLineOption(
                 "no-imei", cliText("msgCliOptNoImei",
                                    QStringLiteral("Teljes olvasás és írás után nem kérdezi le az IMEI-t."))),
             QCommandLineOption(
                 "lang",
                 cliText(
                     "msgCliOptLang",
                     QStringLiteral("A futás szövegeinek nyelve, 0-8 (alapérték: a Language beállítás).")),
                 "CODE")});
        parser.addPositionalArgument("command",
                                     cliText("msgCliOptCommand", QStringLiteral("A futtatandó parancs.")));
        // Options after the command name belong to the command (its own args).
        parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    };
    {
        QCommandLineParser first;
        declareOptions(first);
        first.addHelpOption();
        first.addVersionOption();
        first.parse(app.arguments());
        Options settingsOnly;
        settingsOnly.settingsFile = first.value("settings");
        if (first.isSet("lang") && kt::i18n::isLanguageCode(first.value("lang")))
            setLanguage(first.value("lang"));
        else
            setLanguage(openSettings(settingsOnly)->read(QStringLiteral("Language")));
    }

    QCommandLineParser parser;
    QString description = cliText("msgCliTitle", QStringLiteral("KT-SETUPER parancssor.")) + "\n\n" +
                          cliText("msgCliCommands", QStringLiteral("Parancsok:"));
    for (const auto& c : commands())
        if (!c.synopsis.isEmpty())
            description += "\n  " + helpLine(c); // none: a command for the program itself
    parser.setApplicationDescription(description);
    parser.addHelpOption();
    parser.addVersionOption();
    declareOptions(parser);
    parser.process(app);
    const QCommandLineOption portOpt("port"), timeoutOpt("timeout"), settingsOpt("settings"),
        startDirOpt("start-dir"), langOpt("lang"), recordsOpt("records"), noImeiOpt("no-imei");

    const QStringList pos = parser.positionalArguments();
    if (pos.isEmpty()) {
        std::fputs(qPrintable(parser.helpText()), stderr);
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
            std::fprintf(
                stderr, "%s\n",
                qPrintable(cliText("msgCliBadLanguage", QStringLiteral("hibás --lang érték (0-8): %1"))
                               .arg(parser.value(langOpt))));
            return Usage;
        }
    }
    if (parser.isSet(timeoutOpt)) {
        bool ok = false;
        opt.timeoutSeconds = parser.value(timeoutOpt).toDouble(&ok);
        if (!ok || opt.timeoutSeconds <= 0) {
            std::fprintf(stderr, "%s\n",
                         qPrintable(cliText("msgCliBadTimeout", QStringLiteral("hibás --timeout érték: %1"))
                                        .arg(parser.value(timeoutOpt))));
            return Usage;
        }
    }
    opt.args = pos.mid(1);
    for (const auto& c : commands())
        if (c.name == pos.first()) return c.run(opt);
    std::fprintf(
        stderr, "%s\n",
        qPrintable(
            cliText("msgCliUnknownCommand", QStringLiteral("ismeretlen parancs: %1")).arg(pos.first())));
    return Usage;
}
