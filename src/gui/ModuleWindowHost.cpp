#include "gui/ModuleWindowHost.h"

#include "app/Launcher.h"
#include "form/Settings.h"
#include "gui/LeavingDialog.h"
#include "gui/MaintenanceViews.h"
#include "gui/ModuleWindow.h"
#include "gui/QtDialogs.h"
#include "gui/SafetyWindows.h"
#include "gui/SideWindows.h"
#include "gui/VoiceFirmwareActions.h"
#include "i18n/Localisation.h"
#include "link/AsynComm32.h"
#include "module/config/HandOver.h"
#include "module/engine/Engine.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFont>
#include <QThread>

namespace kt::gui {

namespace {

// The screen scale of the first activation: fonts and window size by numerator/denominator (the
// children follow the window's font and layouts), then the window goes to (5, 5). For "0" the window
// sizes itself to its contents and the page area gets 40 pixels more.
void applyScale(QWidget& window, const WindowScale& s) {
    if (s.numerator == s.denominator && !s.moveToCorner) return;
    QFont font = window.font();
    if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * s.numerator / s.denominator);
    window.setFont(font);
    if (s.autoSize) {
        window.adjustSize();
        window.resize(window.width(), window.height() + s.pageControlExtra);
    } else {
        window.resize(window.size() * s.numerator / s.denominator);
    }
    if (s.moveToCorner) window.move(5, 5);
}

} // namespace

ModuleWindowHost::ModuleWindowHost(SettingsStore& settings, const QString& startDir,
                                   std::function<QString(const QString&)> resolvePort, QObject* parent)
    : QObject(parent), m_settings(settings), m_startDir(startDir),
      m_localisation(std::make_unique<i18n::Localisation>(settings)), m_port(std::make_unique<AsynComm32>()),
      m_dialogs(std::make_unique<QtDialogs>()) {
    if (resolvePort) m_port->setPortResolver(std::move(resolvePort));
    m_localisation->setInstallQtTranslations(true);
    m_engine = std::make_unique<Engine>(m_data, *m_port, m_settings, *m_dialogs);
    // Every message is read from the current language's table at the moment it is shown.
    i18n::Localisation* lang = m_localisation.get();
    m_engine->translate = [lang](i18n::MessageKey key, const QString& hungarian) {
        return lang->message(key, hungarian);
    };
    bindImageCodec(*m_engine);
    m_engine->deviceSetting = m_settings.read("Device");
    createModuleWindow(m_data);
    m_window = std::make_unique<ModuleWindow>(m_data, *m_dialogs, &m_settings);
    m_dialogs->setParent(m_window.get());
    m_dialogs->directory = m_startDir;
    m_window->setEngine(m_engine.get());
    m_window->currentLanguage = [lang] { return lang->currentCode(); };
    m_window->setStartDir(m_startDir);
    attachSafetyWindows(*this);
    attachMaintenance(*this);
    // A new language is applied by running the activation again.
    connect(m_window.get(), &ModuleWindow::languageChosen, this, &ModuleWindowHost::activate);
    connect(m_window.get(), &ModuleWindow::activated, this, &ModuleWindowHost::activate);
    attachVoiceFirmware(*this);
    attachSideWindows(*this);
    connect(m_window.get(), &ModuleWindow::closed, this, [this] {
        leaveWindows();
        m_engine->stopTimers();
        m_engine->currentCommand = 0;
        m_port->close();
        emit closed();
    });
}

ModuleWindowHost::~ModuleWindowHost() = default;

void ModuleWindowHost::leaveWindows() {
    LeavingDialog::leaveAll(m_window.get());
    // A window that ended pass-through set command 81: its frame, the module's answer and the leave
    // frame still go over the line before the port closes, within a bounded wait. Without the answer
    // the leave frame goes out all the same: the module may be in pass-through or monitor mode.
    Engine& e = *m_engine;
    if (e.currentCommand == 81 && e.adas().isActive()) {
        QDeadlineTimer deadline(2000);
        while (e.currentCommand == 81 && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
            QThread::msleep(5);
        }
        if (e.currentCommand == 81) {
            e.currentCommand = 0;
            e.send(leavePassThroughFrame());
        }
    }
    // What waits for a quiet line goes out and leaves the port before it closes.
    if (m_port->isOpen()) e.flushLine();
}

void ModuleWindowHost::open(const HandOver& info) {
    m_data.pendingAction = info.pendingAction;
    m_data.demoMode = info.demoMode;
    applyHandOver(m_data, info.productCode, &m_engine->statusWindow());
    if (!info.statusText.isEmpty()) m_data.form.setItem("StatusBar1", 1, info.statusText);
    m_window->show();
    activate();
}

void ModuleWindowHost::activate() {
    Engine& e = *m_engine;
    ActivationEnv env{
        .settings = m_settings,
        .startDir = m_startDir,
        .statusWindow = &e.statusWindow(),
        .mainProductLabel = mainProductLabel,
        .setMainProductLabel = setMainProductLabel,
        .applyLanguage = [this] { m_localisation->activationApplication(); },
        .commandActive = [&e] { return e.currentCommand != 0; },
        .startVersionQuery = [&e] { e.startVersionQuery(); },
        .now = [] { return QDateTime::currentDateTime(); },
    };
    if (const auto scale = activateModuleWindow(m_data, env, m_activation)) applyScale(*m_window, *scale);
    m_data.confirmationsOff = m_settings.read("Confirm") == QLatin1String("1");
    m_data.form.setChecked("Megerstkrdsektiltva1", m_data.confirmationsOff);
    if (!m_timersStarted) {
        m_timersStarted = true;
        e.startTimers();
    }
}

} // namespace kt::gui
