#pragma once
// ktsetuper-cli: the program's core without windows. Each command lives in a file of its own and
// registers itself here; main() parses the common options and dispatches.

#include "i18n/MessageKeys.h"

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

struct Options {
    QString port;                 // --port DEV ("" = the "comport" setting)
    double timeoutSeconds = 10.0; // --timeout S
    QString settingsFile;         // --settings FILE ("" = the user's settings)
    QString startDir;             // --start-dir DIR
    QString records;              // --records ADDRESS ("" = the "Records" setting)
    bool noImei = false;          // --no-imei: a full read or write does not ask the IMEI afterwards
    QStringList args;             // the command's own arguments (after the command name)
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
