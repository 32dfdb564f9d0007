#pragma once
// ktsetuper-cli: the program's core without windows. Each command lives in a file of its own and
// registers itself here; main() parses the common options and dispatches.

#include "i18n/MessageKeys.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace kt::cli {

// Exit codes of every command.
// Refused: the module or the SIM said no (wrong old PC code, PIN not accepted).
enum Exit { Ok = 0, Usage = 1, NoModule = 2, BadFile = 3, Refused = 4 };

struct Options {
    QString port;                 // --port DEV ("" = the "comport" setting)
    double timeoutSeconds = 10.0; // --timeout S
    QString settingsFile;         // --settings FILE ("" = the user's settings)
    QString startDir;             // --start-dir DIR
    QStringList args;             // the command's own arguments (after the command name)
};

using Handler = std::function<int(const Options&)>;

struct Command {
    QString name;
    QString synopsis; // one line for --help, e.g. "identify  print the connected product"
    Handler run;
};

} // namespace kt::cli

namespace kt {
class AsynComm32;
class Engine;
class Launcher;
class SettingsStore;
} // namespace kt

namespace kt::cli {

// The settings file named by --settings, or the user's.
std::unique_ptr<SettingsStore> openSettings(const Options& opt);
// Lets the port find COM numbers through the program's map and the "portmap" setting.
void usePortMap(AsynComm32& port, const SettingsStore& settings);
// Runs the launcher's identification (polling at once) until a product answers or the time-out
// passes, then closes the port. Returns the product code, 0 when no product answered.
int identifyModule(const Options& opt, Launcher& launcher, AsynComm32& port);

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
const QList<Command>& commands();

} // namespace kt::cli

#define KT_CLI_CONCAT2(a, b) a##b
#define KT_CLI_CONCAT(a, b) KT_CLI_CONCAT2(a, b)
// KT_CLI_COMMAND("name", "synopsis", handler)
#define KT_CLI_COMMAND(name, synopsis, handler)                                                              \
    static const bool KT_CLI_CONCAT(ktCliRegistered_, __LINE__) =                                            \
        ::kt::cli::registerCommand({name, synopsis, handler})
