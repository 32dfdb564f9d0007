#pragma once
// How a command reaches a module. A session owns what one module needs: the settings, the port (the
// --port override, else the "comport" setting, found through the port map), the identification by
// the launcher (polling at once, storing nothing in the settings), the engine set up as the module
// window sets it up (product, confirmations off, this run's language, the port, the 4800-baud rate of
// a module that answered there, "Device", USB or Bluetooth), and the command's wait with its time-out
// and interrupt. A failure ends with its reason as the last line of the session's output and with the
// exit code of Cli.h.
//
// A session keeps nothing outside itself: several sessions, one per port, can live in one process.
// The blocking calls (find(), identify(), connect(), run()) run a local event loop; findAsync(),
// identifyAsync(), connectAsync() and watch() call back instead, for a caller that drives several
// sessions from its own event loop. (Interrupts are the process's: the newest handler registered with
// onInterrupt() gets them; each session registers one that ends its wait.)

#include "cli/Cli.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

namespace kt {
class AsynComm32;
class ConsoleDialogs;
class Engine;
class Launcher;
class SettingsStore;
struct ModuleData;
} // namespace kt

namespace kt::cli {

// What answered the identification.
struct Identification {
    int code = 0;         // the answer's product code (0: nothing answered); a product is 72 to 76
    QString name;         // the launcher's name for it ("KT-LIN", "Other module!")
    bool lowRate = false; // it answered at 4800 baud: the engine works at 4800 too
    bool isProduct() const { return code >= kFirstProduct && code <= kLastProduct; }
};

class ModuleSession {
public:
    // `opt` gives the port (--port), the time-out and the settings file; it is copied.
    explicit ModuleSession(const Options& opt);
    ~ModuleSession();
    ModuleSession(const ModuleSession&) = delete;
    ModuleSession& operator=(const ModuleSession&) = delete;

    const Options& options() const { return m_opt; }
    SettingsStore& settings() { return *m_settings; }
    // The module's data exists from the start, so a command can fill it (a list to send) before the
    // module is asked anything.
    ModuleData& data() { return *m_data; }
    AsynComm32& port() { return *m_port; }
    ConsoleDialogs& dialogs() { return *m_dialogs; }
    // The engine, from a successful identify() on.
    Engine& engine() { return *m_engine; }
    bool hasEngine() const { return m_engine != nullptr; }
    const Identification& found() const { return m_found; }
    // The device path the last find() was to use when it does not exist (the find ended at once).
    const QString& missingPort() const { return m_missingPort; }

    // Where the session's own lines go (the product found, no module, the reason of a failure); each
    // call is one line, which may start with "\n" to end a progress count. Standard error unless set.
    std::function<void(const QString& line)> say;

    // --- reaching the module ---
    // The launcher's identification until a product answers or the time-out passes; then the port is
    // closed and found() tells what answered. Prints nothing.
    void findAsync(std::function<void()> then);
    void find();
    // find(), then on a product "<code> <device>" and the engine set up (its timers not running) and
    // Ok; else "no module answered on <port>" (with the port's error) and NoModule.
    void identifyAsync(std::function<void(int exitCode)> then);
    int identify();
    // identify(), then the engine's timers at `tickMs` and the firmware version asked (its answer
    // decides the rates and what the module's records show). Ok, or NoModule with the reason said.
    void connectAsync(int tickMs, std::function<void(int exitCode)> then);
    int connect(int tickMs = 50);
    // Stops the engine's timers and what it was doing and closes the port (the destructor does it
    // too).
    void close();

    // --- the command's wait ---
    // Runs until finish() or fail(), or until nothing has happened for the time-out (onTimeout(); by
    // default NoModule with `failure`). Returns the exit code; a code other than Ok ends with
    // `failure` (when not empty) as the last line. A finish() that came while nothing ran ends the
    // next run() at once.
    int run();
    // The same without a loop of its own: `then` is called (from the event loop) with the exit code,
    // after `failure` has been said.
    void watch(std::function<void(int exitCode)> then);
    void finish(int code);
    // Sends what the engine holds for a quiet line and drains the port (run() and watch() do it when
    // the wait ends). False when the line did not go quiet in time: an Ok exit becomes NoModule with
    // the reason.
    bool sendQueued();
    // finish() with the reason to say.
    void fail(int code, const QString& reason);
    // The reason said when a run ends with a code other than Ok.
    QString failure = cliText("msgCliNoAnswer", QStringLiteral("nem jött válasz a modultól"));

    // keepAlive() restarts the time-out, pauseWatchdog() stops it, expire() lets it pass at once (at
    // the next turn of the event loop).
    void keepAlive();
    void pauseWatchdog();
    void expire();
    // What the time-out does instead of finish(NoModule).
    void onTimeout(std::function<void()> handler);
    // Calls `handler` on SIGINT or SIGTERM (once per signal) while the session lives. Until a command
    // sets its own, an interrupt ends the wait with "stopped by an interrupt".
    void onInterrupt(std::function<void()> handler);

    // For connections that end with the session: they go before its destructor closes anything, so
    // they may use what the command declared after the session.
    QObject& context() { return *m_context; }

private:
    void settleFind();
    void setUpEngine();
    void timedOut();
    void ended();

    Options m_opt;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<ModuleData> m_data;
    std::unique_ptr<AsynComm32> m_port;
    std::unique_ptr<ConsoleDialogs> m_dialogs;
    std::unique_ptr<Launcher> m_launcher; // while identifying
    std::unique_ptr<Engine> m_engine;
    Identification m_found;
    QString m_missingPort;
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
    QEventLoop m_loop;
    QTimer m_findTimer;
    QTimer m_watchdog;
    std::function<void()> m_foundThen;
    std::function<void()> m_onTimeout;
    std::function<void(int)> m_then; // who waits for the end of the run
    int m_exit = NoModule;
    bool m_finished = false;    // finish() came and nobody has taken its code yet
    bool m_interrupted = false; // the default interrupt handler ran
};

// Reads the IMEI of the GSM chip behind a session whose module is identified (pass-through, left again
// afterwards; the port is closed at the end). Ok with *imei set (empty when the chip gave none), else
// the exit code with its reason said.
int readImei(ModuleSession& session, int tickMs, QString* imei);

} // namespace kt::cli
