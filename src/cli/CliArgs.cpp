// The one argument reader of every command, and the help texts it prints: a command declares its
// options once (KT_CLI_HELP), and the reader, `COMMAND --help` and the program's --help all follow
// that declaration.
#include "cli/Cli.h"

#include <QHash>
#include <cstdio>

namespace kt::cli {

namespace {

// A function-local static, so commands that register from static initialisers in other files find
// the map built, whatever order those files are initialised in.
QHash<QString, CommandHelp>& helps() {
    static QHash<QString, CommandHelp> map;
    return map;
}

const QString kProgram = QStringLiteral("ktsetuper-cli");

QString optionText(const OptionSpec& o) {
    return cliText(o.key, o.hungarian);
}

// "  --tick-ms N" padded, then the text.
QString optionLine(const OptionSpec& o) {
    // The short name comes first, as in "-o, --output FILE".
    QString head = o.shortName.isEmpty() ? o.name : o.shortName + ", " + o.name;
    if (!o.value.isEmpty()) head += ' ' + o.value;
    // A field width of -24 left-aligns the head and pads it to 24 characters so that the texts
    // line up; a longer head pushes its text further right.
    return QStringLiteral("  %1  %2").arg(head, -24).arg(optionText(o));
}

const OptionSpec* findOption(const CommandHelp& help, const QString& arg) {
    for (const OptionSpec& o : help.options)
        if (o.name == arg || (!o.shortName.isEmpty() && o.shortName == arg)) return &o;
    return nullptr;
}

QString usageLine(const Command& cmd) {
    return cliText("msgCliUsage", QStringLiteral("használat: %1")).arg(kProgram + ' ' + cmd.synopsis);
}

const Command* commandNamed(const QString& name) {
    for (const Command& c : commands())
        if (c.name == name) return &c;
    return nullptr;
}

} // namespace

OptionSpec tickMsOption() {
    return KT_CLI_OPT("--tick-ms", "N", "msgCliOptTickMs",
                      "az adási ütem ezredmásodpercben normál sebességnél (alapérték 50)");
}

OptionSpec productOption() {
    return KT_CLI_OPT("--product", "CODE", "msgCliOptProduct", "a termékkód (72-76); nélküle KT-LIN (72)");
}

OptionSpec firmwareOption() {
    return KT_CLI_OPT("--firmware", "N", "msgCliOptFirmware",
                      "a firmware-verzió (pl. 88 a 8.8-hoz; alapérték 88)");
}

// Codes are listed in the order given; a code that is not one of Exit's gets no line.
QList<ExitSpec> exitCodes(std::initializer_list<int> codes) {
    QList<ExitSpec> out;
    for (int c : codes) {
        switch (c) {
        case Ok:
            out.append(ExitSpec{c, "msgCliExitOk", QStringLiteral("sikerült")});
            break;
        case Usage:
            out.append(ExitSpec{c, "msgCliExitUsage",
                                QStringLiteral("hibás használat (ismeretlen kapcsoló, hiányzó argumentum)")});
            break;
        case NoModule:
            out.append(ExitSpec{c, "msgCliExitNoModule",
                                QStringLiteral("nem válaszolt modul, vagy az átvitel nem sikerült")});
            break;
        case BadFile:
            out.append(ExitSpec{c, "msgCliExitBadFile",
                                QStringLiteral("hibás vagy nem írható fájl, elutasított érték")});
            break;
        case Refused:
            out.append(ExitSpec{c, "msgCliExitRefused", QStringLiteral("a modul vagy a SIM elutasította")});
            break;
        case Mismatch:
            out.append(ExitSpec{c, "msgCliExitMismatch",
                                QStringLiteral("az ellenőrzés szerint a modul mást tárolt el")});
            break;
        default:
            break;
        }
    }
    return out;
}

bool registerHelp(const QString& name, const CommandHelp& help) {
    // insert replaces an earlier help of the same name; the true result lets the call initialise a
    // static bool.
    helps().insert(name, help);
    return true;
}

const CommandHelp* commandHelp(const QString& name) {
    const auto it = helps().constFind(name);
    // The pointer points into the map, so it holds only as long as no further help is registered.
    return it == helps().constEnd() ? nullptr : &*it;
}

int usageError(const QString& command, const QString& reason) {
    const Command* cmd = commandNamed(command);
    const CommandHelp* help = commandHelp(command);
    const QString usage = cmd ? usageLine(*cmd) : QString();
    // An empty reason prints the usage line alone; for a command that is not registered, the usage
    // line is empty.
    std::fprintf(stderr, "%s\n", qPrintable(reason.isEmpty() ? usage : reason + '\n' + usage));
    // Without a declared help the exit code is Usage (1); a command's help can declare another, as
    // diff does.
    return help ? help->usageExit : int(Usage);
}

std::optional<int> readArgs(const Command& cmd, const QStringList& args, Args* out) {
    // Commands without a declared help are read against an empty declaration: every option is
    // unknown to them, and the argument counts below are not checked.
    static const CommandHelp none;
    const CommandHelp* found = commandHelp(cmd.name);
    const CommandHelp& help = found ? *found : none;
    *out = {};
    // --help or -h anywhere among the arguments wins, even where it would be an option's value,
    // and nothing else is checked.
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        std::fputs(qPrintable(commandHelpText(cmd)), stdout);
        return int(Ok);
    }
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // "-" alone is a value (a secret read from stdin), and so is a negative number.
        const bool looksLikeOption = a.size() > 1 && a.startsWith('-') && !a[1].isDigit();
        if (!looksLikeOption) {
            out->positional << a;
            continue;
        }
        const OptionSpec* o = findOption(help, a);
        if (!o)
            return usageError(
                cmd.name, cliText("msgCliUnknownOption", QStringLiteral("ismeretlen kapcsoló: %1")).arg(a));
        // The entry is created even for a flag, whose empty list is what makes has() true.
        QStringList& values = out->values[o->name];
        if (o->value.isEmpty()) continue;
        if (o->value.endsWith(QLatin1String("..."))) {
            const qsizetype before = values.size();
            // A "..." option takes each following argument up to the next one starting with "--",
            // so a short option such as "-o" is taken as a value; given twice, its values
            // accumulate.
            while (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--")))
                values << args[++i];
            if (values.size() == before)
                return usageError(
                    cmd.name,
                    cliText("msgCliNeedsValue", QStringLiteral("a(z) %1 kapcsoló értéket vár")).arg(a));
            continue;
        }
        if (i + 1 >= args.size())
            return usageError(
                cmd.name, cliText("msgCliNeedsValue", QStringLiteral("a(z) %1 kapcsoló értéket vár")).arg(a));
        // A single-value option given twice keeps only the last value.
        values = QStringList{args[++i]};
    }
    if (out->has(QStringLiteral("--tick-ms"))) {
        bool ok = false;
        out->tickMs = out->value(QStringLiteral("--tick-ms")).toInt(&ok);
        // Checked for every command that declares --tick-ms: "--tick-ms 0" or "--tick-ms x" is
        // refused, 1 to 1000 accepted.
        if (!ok || out->tickMs < 1 || out->tickMs > 1000)
            return usageError(cmd.name, cliText("msgCliBadOptionValue", QStringLiteral("hibás %1 érték: %2"))
                                            .arg("--tick-ms", out->value(QStringLiteral("--tick-ms"))));
    }
    // The argument counts are checked only against a declared help.
    if (found && out->positional.size() < help.minArgs)
        return usageError(
            cmd.name,
            cliText("msgCliMissingArgument", QStringLiteral("%1: hiányzó argumentum")).arg(cmd.name));
    // maxArgs -1 accepts any number; otherwise the first argument past the limit is named, so
    // maxArgs 1 with arguments a b reports b.
    if (found && help.maxArgs >= 0 && out->positional.size() > help.maxArgs)
        return usageError(cmd.name, cliText("msgCliUnexpectedArg", QStringLiteral("váratlan argumentum: %1"))
                                        .arg(out->positional.value(help.maxArgs)));
    return std::nullopt;
}

QString commandHelpText(const Command& cmd) {
    const CommandHelp* help = commandHelp(cmd.name);
    // The sections come as usage, description, options, common options, exit codes and example; an
    // empty one is left out, but the common-options line always appears.
    QString text = cliText("msgCliHelpUsageLine", QStringLiteral("Használat: %1"))
                       .arg(kProgram + QStringLiteral(" [--port DEV] [--timeout S] ... ") + cmd.synopsis) +
                   '\n';
    // Without an aboutKey the synopsis in the usage line is the only description.
    if (cmd.aboutKey) text += cliText(*cmd.aboutKey, cmd.about) + '\n';
    if (help && !help->options.isEmpty()) {
        text += '\n' + cliText("msgCliHelpOptions", QStringLiteral("Kapcsolók:")) + '\n';
        for (const OptionSpec& o : help->options)
            text += optionLine(o) + '\n';
    }
    text += '\n' +
            cliText("msgCliHelpCommonOptions", QStringLiteral("Közös kapcsolók (a parancs neve előtt):")) +
            QStringLiteral(" --port DEV, --timeout S, --settings FILE, --start-dir DIR, --lang CODE (") +
            kProgram + " --help)\n";
    if (help && !help->exits.isEmpty()) {
        text += '\n' + cliText("msgCliHelpExitCodes", QStringLiteral("Kilépési kódok:")) + '\n';
        for (const ExitSpec& e : help->exits)
            text += QStringLiteral("  %1  %2\n").arg(e.code).arg(cliText(e.key, e.hungarian));
    }
    if (help && !help->example.isEmpty())
        text += '\n' + cliText("msgCliHelpExample", QStringLiteral("Példa:")) + '\n' + "  " + kProgram + ' ' +
                help->example + '\n';
    return text;
}

QString programHelpText() {
    // The options given before the command name, which main() parses; here they are only listed.
    const QList<OptionSpec> common{
        KT_CLI_OPT("--port", "DEV", "msgCliOptPort", "Soros eszköz vagy portnév (COM3, /dev/ttyUSB0)."),
        KT_CLI_OPT("--timeout", "S", "msgCliOptTimeout", "Ennyi másodpercig vár a modulra (alapérték 10)."),
        KT_CLI_OPT("--settings", "FILE", "msgCliOptSettings",
                   "A felhasználó beállításai helyett használt beállításfájl."),
        KT_CLI_OPT("--start-dir", "DIR", "msgCliOptStartDir", "A program saját fájljainak mappája."),
        KT_CLI_OPT("--records", "ADDRESS", "msgCliOptRecords",
                   "A nyilvántartás helye: SQLite-fájl vagy postgresql:// cím (jelszó nélkül; alapérték: a "
                   "Records beállítás)."),
        KT_CLI_OPT("--no-imei", "", "msgCliOptNoImei",
                   "Teljes olvasás és írás után nem kérdezi le az IMEI-t."),
        KT_CLI_OPT("--lang", "CODE", "msgCliOptLang",
                   "A futás szövegeinek nyelve, 0-8 (alapérték: a Language beállítás)."),
        KT_CLI_OPT("--help", "", "msgCliOptHelp", "ez a súgó", "-h"),
        KT_CLI_OPT("--version", "", "msgCliOptVersion", "a program verziója", "-v"),
    };
    QString text = cliText("msgCliTitle", QStringLiteral("KT-SETUPER parancssor.")) + "\n" +
                   cliText("msgCliHelpUsageLine", QStringLiteral("Használat: %1"))
                       .arg(kProgram + QStringLiteral(" [OPTIONS] COMMAND ...")) +
                   "\n\n" + cliText("msgCliHelpOptions", QStringLiteral("Kapcsolók:")) + '\n';
    for (const OptionSpec& o : common)
        text += optionLine(o) + '\n';
    text += QStringLiteral("  %1  %2\n")
                .arg(QStringLiteral("COMMAND ..."), -24)
                .arg(cliText("msgCliOptCommand", QStringLiteral("A futtatandó parancs.")));
    QString commandsTitle = cliText("msgCliCommands", QStringLiteral("Parancsok:"));
    // A trailing colon is removed so that the title can end with " (ktsetuper-cli COMMAND
    // --help):" and its colon.
    if (commandsTitle.endsWith(':')) commandsTitle.chop(1);
    text += '\n' + commandsTitle + " (" + kProgram + " COMMAND --help):\n";
    for (const Command& c : commands()) {
        if (c.synopsis.isEmpty()) continue; // a command for the program itself
        text += "  " + helpLine(c) + '\n';
        // Each command's options follow its line, indented by two more spaces.
        if (const CommandHelp* help = commandHelp(c.name))
            for (const OptionSpec& o : help->options)
                text += "  " + optionLine(o) + '\n';
    }
    return text;
}

} // namespace kt::cli
