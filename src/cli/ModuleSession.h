#pragma once
// A headless session with the module for the service commands (status, monitor, log, history,
// erase-log): identification, the module window's engine on the real port, the firmware version, and
// an event loop with a watchdog that ends the session when the module stops answering.

#include "cli/Cli.h"

#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <memory>

namespace kt {
class AsynComm32;
class ConsoleDialogs;
class Engine;
class SettingsStore;
struct ModuleData;
} // namespace kt

namespace kt::cli {

class ModuleSession {
public:
    explicit ModuleSession(const Options& opt);
    ~ModuleSession();

    // Identifies the module and asks its firmware version. Returns Ok, or NoModule with the reason
    // printed on stderr.
    int connect();

    Engine& engine() { return *m_engine; }
    ModuleData& data() { return *m_data; }
    SettingsStore& settings() { return *m_settings; }

    // Runs until finish() or until nothing has happened for the time-out (then NoModule with
    // `failure` on stderr). keepAlive() restarts the time-out; pauseWatchdog() stops it.
    int run();
    void finish(int code);
    void keepAlive();
    void pauseWatchdog();
    QString failure = cliText("msgCliNoAnswer", QStringLiteral("nem jött válasz a modultól"));

    // Calls `handler` on SIGINT or SIGTERM (once per signal) while run() runs.
    void onInterrupt(std::function<void()> handler);

private:
    const Options& m_opt;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<ModuleData> m_data;
    std::unique_ptr<AsynComm32> m_port;
    std::unique_ptr<ConsoleDialogs> m_dialogs;
    std::unique_ptr<Engine> m_engine;
    QEventLoop m_loop;
    QTimer m_watchdog;
    int m_exit = NoModule;
    bool m_interrupted = false; // an interrupt came while no loop ran
};

} // namespace kt::cli
