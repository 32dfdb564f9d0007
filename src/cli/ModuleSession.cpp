#include "cli/ModuleSession.h"

#include "app/Launcher.h"
#include "form/Dialogs.h"
#include "form/Settings.h"
#include "link/AsynComm32.h"
#include "link/PortNames.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"

#include <cstdio>

namespace kt::cli {

ModuleSession::ModuleSession(const Options& opt)
    : m_opt(opt), m_settings(openSettings(opt)), m_data(std::make_unique<ModuleData>()),
      m_port(std::make_unique<AsynComm32>()), m_dialogs(std::make_unique<ConsoleDialogs>()) {
    usePortMap(*m_port, *m_settings);
    m_watchdog.setSingleShot(true);
    m_watchdog.setInterval(int(opt.timeoutSeconds * 1000));
    QObject::connect(&m_watchdog, &QTimer::timeout, &m_loop, [this] { finish(NoModule); });
    // Unless the command says otherwise, Ctrl-C or a termination request ends what runs and says so.
    onInterrupt([this] {
        failure = cliText("msgCliInterrupted", QStringLiteral("megszakítás állította le"));
        m_interrupted = true;
        finish(NoModule);
    });
}

ModuleSession::~ModuleSession() {
    if (m_engine) {
        m_engine->stopTimers();
        m_engine->currentCommand = 0;
    }
    m_port->close();
}

int ModuleSession::connect() {
    int product = 0;
    bool lowRate = false;
    {
        Launcher launcher(*m_port, *m_settings);
        product = identifyModule(m_opt, launcher, *m_port, &lowRate);
    }
    if (product == 0) {
        std::fprintf(stderr, "%s%s\n",
                     qPrintable(cliText("msgCliNoModule", QStringLiteral("nem válaszolt modul ezen: %1"))
                                    .arg(shortPortName(m_port->deviceName()))),
                     m_port->lastError().isEmpty() ? "" : qPrintable(": " + m_port->lastError()));
        return NoModule;
    }
    std::fprintf(stderr, "%d %s\n", product, qPrintable(m_port->deviceName()));
    ModuleData& m = *m_data;
    m.productCode = product;
    m.pendingAction = 255;
    m.confirmationsOff = true;
    m_engine = std::make_unique<Engine>(m, *m_port, *m_settings, *m_dialogs);
    useLanguage(*m_engine);
    m_engine->portOverride = m_port->deviceName();
    m_engine->gpsRate = lowRate;
    m_engine->deviceSetting = m_settings->read("Device");
    m_engine->usbConnection = m_settings->read("USB_BLUE") != QLatin1String("1");
    // The firmware version decides the rate of the event log and what the status record shows.
    QObject::connect(m_engine.get(), &Engine::versionReceived, &m_loop, [this] { finish(Ok); });
    m_engine->startTimers();
    m_engine->startVersionQuery();
    failure = cliText("msgCliNoVersion", QStringLiteral("nem jött válasz a verziólekérdezésre"));
    const int r = run();
    QObject::disconnect(m_engine.get(), &Engine::versionReceived, &m_loop, nullptr);
    return r;
}

int ModuleSession::run() {
    m_exit = NoModule;
    m_watchdog.start();
    if (!m_interrupted) m_loop.exec();
    m_watchdog.stop();
    if (m_exit == NoModule && !failure.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(failure));
    return m_exit;
}

void ModuleSession::finish(int code) {
    m_exit = code;
    m_loop.quit();
}

void ModuleSession::keepAlive() {
    m_watchdog.start();
}

void ModuleSession::pauseWatchdog() {
    m_watchdog.stop();
}

void ModuleSession::onInterrupt(std::function<void()> handler) {
    cli::onInterrupt(&m_loop, std::move(handler));
}

} // namespace kt::cli
