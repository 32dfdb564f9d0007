/*
 * Builds the module window's seven side windows and opens them from its menu items and buttons.
 * Each logic object is created before its dialog, since the dialog factories take references to
 * it. The dialogs get the module window as owner and open through showModal from actions
 * registered on the module window by control name. onShow and onClose hooks forward each showing
 * and leaving of a dialog to its logic object. SideWindows owns the logic objects through
 * unique_ptr, deletes the dialogs itself, and attachSideWindows gives it the host as Qt parent so
 * it lives as long as the host.
 */
#include "gui/SideWindows.h"

#include "form/Dialogs.h"
#include "form/Settings.h"
#include "gui/ModuleWindow.h"
#include "gui/ModuleWindowHost.h"
#include "gui/QtDialogs.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"
#include "module/engine/EventLog.h"
#include "windows/EventLogWindow.h"
#include "windows/MaintenanceWindow.h"
#include "windows/MonitorWindow.h"
#include "windows/SmallWindows.h"
#include "windows/StatusWindow.h"

#include <QLayout>
#include <QWindow>

namespace kt::gui {

SideDialog::SideDialog(const QString& objectName, SettingsStore* settings, bool scaled, QWidget* parent)
    : LeavingDialog(parent), m_settings(settings), m_scaled(scaled) {
    setObjectName(objectName);
}

// ApplicationModal blocks input to the program's other windows, but show() returns at once, unlike
// exec(), so the action lambda that called it carries on.
void SideDialog::showModal() {
    setWindowModality(Qt::ApplicationModal);
    // The transient parent is set before show() so the window stays above the owner; this step is
    // skipped when owner is null or either native handle does not exist.
    if (owner) {
        winId(); // creates the native window, so it can be made a transient of the owner
        if (windowHandle() && owner->windowHandle())
            windowHandle()->setTransientParent(owner->windowHandle());
    }
    show();
    // raise and activateWindow bring the window to the front also when it is already open behind
    // another.
    raise();
    activateWindow();
}

void SideDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The flag is set before the setting is read, so a "monitor" value that gives no scale is not
    // read again at later showings.
    if (m_scaled && !m_scaleApplied && m_settings) {
        // The screen scale of the "monitor" setting, once per run: fonts and size by the fraction,
        // then the window goes to (5, 5).
        m_scaleApplied = true;
        // sideWindowScale yields an optional fraction, and nothing changes when it is empty. With
        // 3/2, a 10 pt font becomes 15 pt and a 400×300 window becomes 600×450.
        if (const auto s = sideWindowScale(m_settings->read("monitor"))) {
            // The layout constraint and minimum size are lifted first, so the layout's minimum
            // cannot hold the window back when it is shrunk.
            if (layout()) layout()->setSizeConstraint(QLayout::SetNoConstraint);
            setMinimumSize(0, 0);
            QFont f = font();
            // A font sized in pixels reports a point size of -1, so it keeps its size while the
            // window is still resized.
            if (f.pointSizeF() > 0) f.setPointSizeF(f.pointSizeF() * s->numerator / s->denominator);
            setFont(f);
            resize(size() * s->numerator / s->denominator);
            move(5, 5);
        }
    }
    // onShow runs on every showing, after any scaling.
    if (onShow) onShow();
}

SideWindows::SideWindows(ModuleData& data, Engine& engine, SettingsStore& settings, Dialogs& dialogs,
                         QString startDir, ModuleWindow& window, QObject* parent)
    : QObject(parent), m_data(data), m_engine(engine), m_dialogs(dialogs), m_window(window) {
    // The logic objects must exist before the factories below, which keep references to them.
    m_status = std::make_unique<StatusWindow>(engine);
    m_monitor = std::make_unique<MonitorWindow>(engine, settings, dialogs);
    m_eventLog = std::make_unique<EventLogWindow>(engine, settings, dialogs);
    m_maintenance = std::make_unique<MaintenanceWindow>(engine);
    m_wiring = std::make_unique<WiringWindow>();
    m_windowSize = std::make_unique<WindowSizeWindow>(settings);
    m_contact = std::make_unique<ContactWindow>();

    m_statusDialog = createStatusDialog(*m_status, engine, settings);
    m_monitorDialog = createMonitorDialog(*m_monitor, settings);
    m_eventLogDialog = createEventLogDialog(*m_eventLog, engine, settings);
    m_maintenanceDialog = createMaintenanceDialog(*m_maintenance, engine);
    m_wiringDialog = createWiringDialog(*m_wiring);
    m_windowSizeDialog = createWindowSizeDialog(*m_windowSize);
    m_contactDialog = createContactDialog(*m_contact);
    // Windows of their own, not children of the module window: its controls are found by name, and
    // the side windows reuse names such as "BitBtn1". They stay above it as its transients.
    for (SideDialog* d : sideDialogs())
        d->owner = &window;

    // Only the status logic opens on showing. The monitor, event log, maintenance and wiring logic
    // are opened by their menu actions, with a mode or caption, before showModal.
    m_statusDialog->onShow = [this] { m_status->open(); };
    m_statusDialog->onClose = [this] { m_status->close(); };
    m_monitorDialog->onClose = [this] { m_monitor->close(); };
    m_eventLogDialog->onClose = [this] { m_eventLog->close(); };
    m_windowSizeDialog->onShow = [this] { m_windowSize->activate(); };
    m_contactDialog->onShow = [this, startDir] { m_contact->activate(startDir); };

    const auto openStatus = [this] { m_statusDialog->showModal(); };
    // Both the menu item and Button19 share one lambda to open the status window.
    window.setAction("Modulllapotmegjelentse1", openStatus);
    window.setAction("Button19", openStatus);
    window.setAction("Hibakeress1", [this] {
        m_monitor->open(MonitorWindow::Mode::Monitor);
        m_monitorDialog->showModal();
    });
    window.setAction("MonitorAT1", [this] {
        m_monitor->open(MonitorWindow::Mode::MonitorAt);
        m_monitorDialog->showModal();
    });
    window.setAction("Naplkiolvassa1", [this] {
        // The menu item's own caption is handed to open, so the window follows the item's current
        // language.
        m_eventLog->open(m_data.form.caption("Naplkiolvassa1"));
        m_eventLogDialog->showModal();
    });
    window.setAction("rer1", [this] {
        m_maintenance->open(m_data.form.caption("rer1"));
        m_maintenanceDialog->showModal();
    });
    window.setAction("Bektsirajz1", [this] {
        m_wiring->choose(m_data.productCode, m_data.form.caption("Bektsirajz1"));
        m_wiringDialog->showModal();
    });
    window.setAction("Kpernyfelbontsbelltsa1", [this] { m_windowSizeDialog->showModal(); });
    window.setAction("Contact1", [this] { m_contactDialog->showModal(); });
    window.setAction("NaplTrerTRLSE1", [this] { eraseEventLog(); });
}

// The dialogs have no Qt parent, so they are deleted here. The logic objects, which their onClose
// hooks call, are destroyed only after this body, as members.
SideWindows::~SideWindows() {
    qDeleteAll(sideDialogs());
}

// The order matches construction; the constructor and destructor use the list to reach every
// dialog.
QList<SideDialog*> SideWindows::sideDialogs() const {
    return {m_statusDialog, m_monitorDialog,    m_eventLogDialog, m_maintenanceDialog,
            m_wiringDialog, m_windowSizeDialog, m_contactDialog};
}

void SideWindows::eraseEventLog() {
    // When the question is declined, nothing is sent to the module.
    if (!m_dialogs.question(m_engine.msg("msgConfirmEventDelete",
                                         QStringLiteral("Biztosan törli a modul eseménynaplóját és térerő "
                                                        "történetét?"))))
        return;
    startEventLogErase(m_engine);
}

void attachSideWindows(ModuleWindowHost& host) {
    // No pointer is kept; the host, as QObject parent, deletes the SideWindows object with itself.
    new SideWindows(host.data(), host.engine(), host.settings(), host.dialogs(), host.startDir(),
                    host.window(), &host);
}

} // namespace kt::gui
