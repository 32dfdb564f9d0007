#include "cli/ModuleSession.h"

#include "app/Launcher.h"
#include "form/Dialogs.h"
#include "form/Settings.h"
#include "link/AsynComm32.h"
#include "link/PortNames.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"

#include <QFileInfo>
#include <cstdio>
#include <optional>
#include <utility>

namespace kt::cli {

std::unique_ptr<SettingsStore> openSettings(const Options& opt) {
    return opt.settingsFile.isEmpty() ? std::make_unique<SettingsStore>()
                                      : std::make_unique<SettingsStore>(opt.settingsFile);
}

ModuleSession::ModuleSession(const Options& opt)
    : m_opt(opt), m_settings(openSettings(opt)), m_data(std::make_unique<ModuleData>()),
      m_port(std::make_unique<AsynComm32>()), m_dialogs(std::make_unique<ConsoleDialogs>()) {
    say = [](const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); };
    // COM numbers are found through the program's map and the "portmap" setting.
    const QString portMap = m_settings->read("portmap");
    m_port->setPortResolver([portMap](const QString& name) { return resolvePortName(name, portMap); });
    m_findTimer.setSingleShot(true);
    QObject::connect(&m_findTimer, &QTimer::timeout, m_context.get(), [this] { settleFind(); });
    m_watchdog.setSingleShot(true);
    m_watchdog.setInterval(int(opt.timeoutSeconds * 1000));
    QObject::connect(&m_watchdog, &QTimer::timeout, m_context.get(), [this] { timedOut(); });
    // Unless the command says otherwise, Ctrl-C or a termination request ends what runs and says so.
    onInterrupt([this] {
        m_interrupted = true;
        fail(NoModule, cliText("msgCliInterrupted", QStringLiteral("megszakítás állította le")));
        if (m_launcher) settleFind(); // no need to wait for the identification's time-out
    });
}

ModuleSession::~ModuleSession() {
    m_context.reset();
    m_launcher.reset();
    close();
}

void ModuleSession::close() {
    if (m_engine) {
        m_engine->stopTimers();
        m_engine->currentCommand = 0;
    }
    // The last frame (the leave frame after monitor off, a restart) reaches the module before the
    // port closes: a pseudo-terminal or an adapter may drop what is still queued at the close. A frame
    // the engine still holds for a quiet line goes first.
    if (m_engine) m_engine->flushLine();
    if (m_port->isOpen()) m_port->drain();
    m_port->close();
}

// --- reaching the module ------------------------------------------------------------------------------

void ModuleSession::findAsync(std::function<void()> then) {
    m_found = {};
    m_foundThen = std::move(then);
    // A device path that does not exist cannot start to exist by waiting: say so at once.
    const QString wanted = m_opt.port.isEmpty() ? m_settings->read("comport") : m_opt.port;
    const QString device =
        wanted.isEmpty() ? QString() : resolvePortName(wanted, m_settings->read("portmap"));
    m_missingPort = device.startsWith('/') && !QFileInfo::exists(device) ? device : QString();
    if (!m_missingPort.isEmpty()) {
        QTimer::singleShot(0, m_context.get(), [this] { std::exchange(m_foundThen, nullptr)(); });
        return;
    }
    m_launcher = std::make_unique<Launcher>(*m_port, *m_settings);
    Launcher& launcher = *m_launcher;
    launcher.setHeadless(true);
    if (!m_opt.port.isEmpty()) launcher.setPortOverride(m_opt.port);
    launcher.setFirstTickDelay(0);
    QObject::connect(&launcher, &Launcher::replyReceived, m_context.get(), [this] {
        if (m_launcher->linkState() == Launcher::Polling && Launcher::isProduct(m_launcher->productCode()))
            settleFind();
    });
    m_findTimer.start(int(m_opt.timeoutSeconds * 1000));
    launcher.activate();
    // A port another program holds is refused at once, not after the identification's time-out.
    if (m_port->heldElsewhere()) settleFind();
}

void ModuleSession::settleFind() {
    if (!m_launcher || !m_foundThen) return;
    m_findTimer.stop();
    m_port->close();
    m_found.code = m_launcher->productCode();
    m_found.name = m_launcher->form().text("Label10");
    // The rate alternation leaves the "GPS" box checked when the product answered at 4800 baud.
    m_found.lowRate = m_launcher->form().checked("CheckBox21");
    // The launcher goes once it is no longer inside one of its own calls.
    QTimer::singleShot(0, m_context.get(), [this, then = std::exchange(m_foundThen, nullptr)] {
        m_launcher.reset();
        then();
    });
}

void ModuleSession::find() {
    QEventLoop loop;
    bool found = false;
    findAsync([&] {
        found = true;
        loop.quit();
    });
    if (!found) loop.exec();
}

void ModuleSession::identifyAsync(std::function<void(int)> then) {
    findAsync([this, then = std::move(then)] {
        if (m_interrupted) {
            ended(); // says why
            then(NoModule);
            return;
        }
        if (m_port->heldElsewhere()) {
            say(cliText("msgCliPortTaken", QStringLiteral("a(z) %1 portot egy másik program tartja: %2"))
                    .arg(shortPortName(m_port->deviceName()), m_port->lastError()));
            then(NoModule);
            return;
        }
        if (!m_missingPort.isEmpty()) {
            say(cliText("msgCliNoSuchPort", QStringLiteral("nincs ilyen port: %1")).arg(m_missingPort));
            then(NoModule);
            return;
        }
        if (!m_found.isProduct()) {
            say(cliText("msgCliNoModule", QStringLiteral("nem válaszolt modul ezen: %1"))
                    .arg(shortPortName(m_port->deviceName())) +
                (m_port->lastError().isEmpty() ? QString() : ": " + m_port->errorText(cliText)));
            then(NoModule);
            return;
        }
        say(QStringLiteral("%1 %2").arg(m_found.code).arg(m_port->deviceName()));
        setUpEngine();
        then(Ok);
    });
}

int ModuleSession::identify() {
    QEventLoop loop;
    std::optional<int> code;
    identifyAsync([&](int r) {
        code = r;
        loop.quit();
    });
    if (!code) loop.exec();
    return *code;
}

void ModuleSession::setUpEngine() {
    ModuleData& m = *m_data;
    m.productCode = m_found.code;
    m.pendingAction = 255;
    m.confirmationsOff = true;
    m_engine = std::make_unique<Engine>(m, *m_port, *m_settings, *m_dialogs);
    useLanguage(*m_engine);
    m_engine->portOverride = m_port->deviceName();
    m_engine->gpsRate = m_found.lowRate;
    m_engine->deviceSetting = m_settings->read("Device");
    m_engine->usbConnection = m_settings->read("USB_BLUE") != QLatin1String("1");
}

void ModuleSession::connectAsync(int tickMs, std::function<void(int)> then) {
    identifyAsync([this, tickMs, then = std::move(then)](int r) {
        if (r != Ok) return then(r);
        // The firmware version decides the rate of the event log and what the status record shows.
        const auto answered = QObject::connect(m_engine.get(), &Engine::versionReceived, m_context.get(),
                                               [this] { finish(Ok); });
        m_engine->startTimers(tickMs);
        m_engine->startVersionQuery();
        failure = cliText("msgCliNoVersion", QStringLiteral("nem jött válasz a verziólekérdezésre"));
        watch([answered, then](int code) {
            QObject::disconnect(answered);
            then(code);
        });
    });
}

int ModuleSession::connect(int tickMs) {
    QEventLoop loop;
    std::optional<int> code;
    connectAsync(tickMs, [&](int r) {
        code = r;
        loop.quit();
    });
    if (!code) loop.exec();
    return *code;
}

// --- the command's wait -------------------------------------------------------------------------------

int ModuleSession::run() {
    if (!m_finished) {
        m_watchdog.start();
        m_loop.exec();
        m_watchdog.stop();
    }
    m_finished = false;
    sendQueued();
    if (m_exit != Ok && !failure.isEmpty()) say(failure);
    return m_exit;
}

bool ModuleSession::sendQueued() {
    // A frame the engine holds for a quiet line (a leave or restart frame after a repeated request)
    // goes out and leaves the port before the command ends; a line that does not go quiet in time is a
    // failure of the command: the module may not have got its last frame.
    if (!m_engine || m_engine->flushLine()) return true;
    if (m_exit == Ok) {
        m_exit = NoModule;
        failure =
            cliText("msgCliLineNotQuiet",
                    QStringLiteral("a vonal %1 másodpercig nem csendesedett el: az utolsó keret foglalt "
                                   "vonalon ment ki, lehet, hogy nem ért célba"))
                .arg(Engine::kFlushBoundMs / 1000);
    }
    return false;
}

void ModuleSession::watch(std::function<void(int)> then) {
    m_then = std::move(then);
    if (m_finished)
        QTimer::singleShot(0, m_context.get(), [this] { ended(); });
    else
        m_watchdog.start();
}

void ModuleSession::ended() {
    if (!m_finished) return;
    m_finished = false;
    sendQueued();
    if (m_exit != Ok && !failure.isEmpty()) say(failure);
    if (m_then) std::exchange(m_then, nullptr)(m_exit);
}

void ModuleSession::finish(int code) {
    m_exit = code;
    m_finished = true;
    m_watchdog.stop();
    m_loop.quit();
    if (m_then) QTimer::singleShot(0, m_context.get(), [this] { ended(); });
}

void ModuleSession::fail(int code, const QString& reason) {
    failure = reason;
    finish(code);
}

void ModuleSession::keepAlive() {
    m_watchdog.start();
}

void ModuleSession::pauseWatchdog() {
    m_watchdog.stop();
}

void ModuleSession::expire() {
    m_watchdog.stop();
    QTimer::singleShot(0, m_context.get(), [this] { timedOut(); });
}

void ModuleSession::timedOut() {
    if (m_onTimeout)
        m_onTimeout();
    else
        finish(NoModule);
}

void ModuleSession::onTimeout(std::function<void()> handler) {
    m_onTimeout = std::move(handler);
}

void ModuleSession::onInterrupt(std::function<void()> handler) {
    cli::onInterrupt(m_context.get(), std::move(handler));
}

} // namespace kt::cli
