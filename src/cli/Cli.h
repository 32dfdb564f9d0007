#pragma once
// ktsetuper-cli: the program's core without windows. Each command lives in a file of its own and
// registers itself here; main() parses the common options and dispatches.

#include "i18n/MessageKeys.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace kt::cli {

// Exit codes of every command.
// Refused: the module or the SIM said no (wrong old PC code, PIN not accepted).
// Mismatch: a verify read back something else than was written. (`diff` alone follows diff(1).)
enum Exit { Ok = 0, Usage = 1, NoModule = 2, BadFile = 3, Refused = 4, Mismatch = 5 };

// A command's arguments as the one argument reader (CliArgs.cpp) found them: its options by name
// ("--tick-ms"; a short name is stored under the long one) and the rest in order.
struct Args {
    QStringList positional;
    QHash<QString, QStringList> values; // a flag has an empty list; "NAME=VALUE..." options collect
    int tickMs = 50;                    // --tick-ms, checked by the reader (1-1000)
    bool has(const QString& name) const { return values.contains(name); }
    QString value(const QString& name, const QString& fallback = {}) const {
        return values.contains(name) ? values.value(name).value(0) : fallback;
    }
};

struct Options {
    QString port;                 // --port DEV ("" = the "comport" setting)
    double timeoutSeconds = 10.0; // --timeout S
    QString settingsFile;         // --settings FILE ("" = the user's settings)
    QString startDir;             // --start-dir DIR
    QString records;              // --records ADDRESS ("" = the "Records" setting)
    bool noImei = false;          // --no-imei: a full read or write does not ask the IMEI afterwards
    QStringList args;             // the command's own arguments (after the command name)
    Args arg;                     // the same, read against the command's declared options
};

// An option of a command, for the reader and the command's help. `value` names its value ("N");
// empty for a flag; a value ending in "..." takes every argument up to the next option.
struct OptionSpec {
    QString name; // "--tick-ms"
    QString value;
    i18n::MessageKey key; // what it does (its Hungarian text beside it)
    QString hungarian;
    QString shortName = {}; // "-o"
};
// An exit code and what it means for this command.
struct ExitSpec {
    int code;
    i18n::MessageKey key;
    QString hungarian;
};

// What `COMMAND --help` shows and what the reader accepts: the options, how many plain arguments
// (maxArgs -1: any number), the exit codes and an example line.
struct CommandHelp {
    QList<OptionSpec> options;
    int minArgs = 0, maxArgs = 0;
    QList<ExitSpec> exits;
    QString example;
    int usageExit = 1; // diff keeps diff(1)'s 2
};

using Handler = std::function<int(const Options&)>;

struct Command {
    QString name;
    QString synopsis; // one line for --help: the syntax, e.g. "identify", or the whole line
    Handler run;
    // What the command does, in this run's language (see helpLine); without a key the synopsis is the
    // whole line.
    std::optional<i18n::MessageKey> aboutKey = std::nullopt;
    QString about = {}; // the Hungarian text of aboutKey
};

} // namespace kt::cli

namespace kt {
class Engine;
class SettingsStore;
} // namespace kt

namespace kt::cli {

// The settings file named by --settings, or the user's.
std::unique_ptr<SettingsStore> openSettings(const Options& opt);
// A command reaches a module through a ModuleSession (ModuleSession.h).

// --- checks of the input, made before a port is opened (Checks.cpp) ---
// Each returns an empty string when the input is usable, else the reason to print.

// Product codes of the known products (72 KT-LIN ... 76 Tarmigo).
constexpr int kFirstProduct = 72, kLastProduct = 76;
// A configuration file does not record its product: without --product it is taken as a KT-LIN's.
constexpr int kDefaultProduct = 72;
// A --product value: "" when it is 72 to 76 (stored in *code).
QString checkProductCode(const QString& text, int* code);
// A configuration file to read: it exists and is a whole configuration (its size says so).
QString checkConfigFile(const QString& path);
// A file to be written: its folder exists and takes new files, and the path is not a folder.
QString checkOutputPath(const QString& path);
// A WAV file the module can play: PCM, 8000 samples per second, 8 bit, mono, with its "data" chunk
// within the first 256 bytes.
QString checkVoiceFile(const QString& path);
// The sound format voice files take, as README and the refusals name it.
inline constexpr const char* kVoiceFormatText = "PCM WAV, 8000 Hz, 8 bit, mono";

// The last line of a read or write that ended early: where it stopped (pages or blocks done of the
// total) and what the module holds now ("stopped at 5/131: the module holds half a configuration: write
// it again"); whatTheModuleHolds() is its second half alone.
QString stoppedAtText(bool write, int done, int total);
QString whatTheModuleHolds(bool write);
// Progress of a command on stderr. On a terminal one line is redrawn in place ("\r"); otherwise (a log,
// a pipe) whole lines, at most one a second and one whenever the phase changes, so a log holds no
// carriage returns. Within a phase the numbers only grow: a count that goes back (a repeated block,
// a gauge reset between passes) is not shown.
class Progress {
public:
    // `phase` names what runs ("" for the command's one phase); a new `max` starts a new phase too.
    // The line is "PHASE VALUE/MAX", or "PHASE TEXT" when `text` is given.
    void show(const QString& phase, qint64 value, qint64 max, const QString& text = {});
    // Ends a redrawn line, so the next line starts on its own.
    void end();
    // Whether stderr is a terminal (KT_PROGRESS=lines or =terminal overrides, for tests).
    static bool onTerminal();

private:
    QString m_phase;
    qint64 m_max = -1;
    qint64 m_value = -1;
    qint64 m_printedAt = 0; // ms since the epoch of the last whole line
    bool m_lineOpen = false;
    bool m_pending = false; // a count not printed yet because of the one-second limit
    QString m_pendingText;
};

// Prints `reason` as a line on stderr and returns `code`: the last line of a failing command.
int fail(int code, const QString& reason);

// Calls `handler` (on the event loop of `context`) on SIGINT or SIGTERM, once per signal.
void onInterrupt(QObject* context, std::function<void()> handler);

// The language of this run's texts: --lang CODE, else the "Language" setting, English ("1") when that
// is unset or unknown.
void setLanguage(const QString& code);
const QString& language();
// The message `key` in this run's language (see i18n::tableMessage).
QString cliText(i18n::MessageKey key, const QString& hungarian);
// Lets an engine's status texts and messages speak this run's language.
void useLanguage(Engine& engine);

// --- the argument reader and the help (CliArgs.cpp) ---
// Options several commands share.
OptionSpec tickMsOption();
OptionSpec productOption();
OptionSpec firmwareOption();
// The usual meaning of each exit code of Exit, for CommandHelp::exits.
QList<ExitSpec> exitCodes(std::initializer_list<int> codes);
// Declares the help and the options of the command `name` (see KT_CLI_HELP).
bool registerHelp(const QString& name, const CommandHelp& help);
const CommandHelp* commandHelp(const QString& name);
// Reads `args` for command `cmd`: fills *out and returns nullopt, or returns the exit code after
// printing the help (--help, -h: 0) or the reason and the usage line (an unknown option, a missing
// value, too few or too many arguments: CommandHelp::usageExit).
std::optional<int> readArgs(const Command& cmd, const QStringList& args, Args* out);
// The help of one command, and of the program (the common options and every command's options).
QString commandHelpText(const Command& cmd);
QString programHelpText();
// The usage error of a command: `reason` and its usage line; returns the command's usage exit code.
int usageError(const QString& command, const QString& reason);

// Registers a command; call from a static initialiser in the command's file (see KT_CLI_COMMAND).
bool registerCommand(const Command& cmd);
// The command's line in --help: its syntax and what it does, in this run's language.
QString helpLine(const Command& cmd);
const QList<Command>& commands();

} // namespace kt::cli

#define KT_CLI_CONCAT2(a, b) a##b
#define KT_CLI_CONCAT(a, b) KT_CLI_CONCAT2(a, b)
// KT_CLI_COMMAND("name", "synopsis", handler)
#define KT_CLI_COMMAND(name, synopsis, handler)                                                              \
    static const bool KT_CLI_CONCAT(ktCliRegistered_, __LINE__) =                                            \
        ::kt::cli::registerCommand({name, synopsis, handler})
// KT_CLI_COMMAND_ABOUT("name", "syntax", KEY, "Hungarian text of KEY", handler): the text of
// KEY says what the command does, in the run's language.
#define KT_CLI_COMMAND_ABOUT(name, syntax, key, hungarian, handler)                                          \
    static const bool KT_CLI_CONCAT(ktCliRegistered_, __LINE__) = ::kt::cli::registerCommand(                \
        {name, syntax, handler, ::kt::i18n::MessageKey(key), QStringLiteral(hungarian)})
// KT_CLI_HELP("name", {options}, minArgs, maxArgs, exits, "example"[, usageExit]): the command's help
// and the options its argument reader takes.
#define KT_CLI_HELP(name, ...)                                                                               \
    static const bool KT_CLI_CONCAT(ktCliHelp_, __LINE__) =                                                  \
        ::kt::cli::registerHelp(name, ::kt::cli::CommandHelp{__VA_ARGS__})
// KT_CLI_OPT("--name", "VALUE", KEY, "Hungarian text of KEY"[, "-n"]): one option of a command.
#define KT_CLI_OPT(name, value, key, hungarian, ...)                                                         \
    ::kt::cli::OptionSpec {                                                                                  \
        QStringLiteral(name), QStringLiteral(value), ::kt::i18n::MessageKey(key),                            \
            QStringLiteral(hungarian) __VA_OPT__(, QStringLiteral(__VA_ARGS__))                              \
    }
