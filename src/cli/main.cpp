#include "cli/Cli.h"
#include "form/Settings.h"
#include "i18n/Languages.h"
#include "i18n/Localisation.h"
#include "module/engine/Engine.h"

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

    QCommandLineParser parser;
    QString description = "KT-SETUPER command line.\n\nCommands:";
    for (const auto& c : commands())
        if (!c.synopsis.isEmpty())
            description += "\n  " + c.synopsis; // none: a command for the program itself
    parser.setApplicationDescription(description);
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption portOpt("port", "Serial device or port name (COM3, /dev/ttyUSB0).", "DEV");
    const QCommandLineOption timeoutOpt("timeout", "Seconds to wait for a module (default 10).", "S");
    const QCommandLineOption settingsOpt("settings", "Settings file to use instead of the user's.", "FILE");
    const QCommandLineOption startDirOpt("start-dir", "Folder of the program's own files.", "DIR");
    const QCommandLineOption langOpt(
        "lang", "Language of this run's texts, 0-8 (default: the Language setting).", "CODE");
    parser.addOptions({portOpt, timeoutOpt, settingsOpt, startDirOpt, langOpt});
    parser.addPositionalArgument("command", "The command to run.");
    // Options after the command name belong to the command (its own args).
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    parser.process(app);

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
    if (parser.isSet(langOpt)) {
        if (!kt::i18n::isLanguageCode(parser.value(langOpt))) {
            std::fprintf(
                stderr, "%s\n",
                qPrintable(cliText("msgCliBadLanguage", QStringLiteral("hibás --lang érték (0-8): %1"))
                               .arg(parser.value(langOpt))));
            return Usage;
        }
        setLanguage(parser.value(langOpt));
    } else {
        setLanguage(openSettings(opt)->read(QStringLiteral("Language")));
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
