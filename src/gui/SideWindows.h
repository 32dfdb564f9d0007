#pragma once
// The module window's side windows as widgets: status (TQ7Form2), monitor (TQ7Form3), wiring diagram
// (TQ7Form4), event log (Tq7Form5), maintenance with the signal chart (TQ7Form6), window size
// (TQ7Form7) and contact (TQ7Form8). They are created once with the module window, live as long as
// it does, and open modally from its menu items and buttons.

#include "gui/LeavingDialog.h"

#include <QObject>
#include <functional>
#include <memory>

namespace kt {
class ContactWindow;
class Dialogs;
class Engine;
class EventLogWindow;
class MaintenanceWindow;
class MonitorWindow;
class SettingsStore;
class StatusWindow;
class WindowSizeWindow;
class WiringWindow;
struct ModuleData;
} // namespace kt

namespace kt::gui {

class ModuleWindow;
class ModuleWindowHost;

// A side window: every way of leaving it runs onClose once (LeavingDialog); the "monitor" scale is
// applied at its first showing of the run when `scaled`.
class SideDialog : public LeavingDialog {
    Q_OBJECT
public:
    SideDialog(const QString& objectName, SettingsStore* settings, bool scaled, QWidget* parent = nullptr);
    // Shows the window modally over the program (without blocking the caller).
    void showModal();
    std::function<void()> onShow;

protected:
    void showEvent(QShowEvent* event) override;

private:
    SettingsStore* m_settings;
    bool m_scaled;
    bool m_scaleApplied = false;
};

// The views, one file each.
SideDialog* createStatusDialog(StatusWindow& logic, Engine& engine, SettingsStore& settings);
SideDialog* createMonitorDialog(MonitorWindow& logic, SettingsStore& settings);
SideDialog* createEventLogDialog(EventLogWindow& logic, Engine& engine, SettingsStore& settings);
SideDialog* createMaintenanceDialog(MaintenanceWindow& logic, Engine& engine);
SideDialog* createWiringDialog(WiringWindow& logic);
SideDialog* createWindowSizeDialog(WindowSizeWindow& logic);
SideDialog* createContactDialog(ContactWindow& logic);

class SideWindows : public QObject {
    Q_OBJECT
public:
    // Creates the windows and answers the module window's menu items and buttons that open them.
    SideWindows(ModuleData& data, Engine& engine, SettingsStore& settings, Dialogs& dialogs, QString startDir,
                ModuleWindow& window, QObject* parent = nullptr);
    ~SideWindows() override;

    StatusWindow& status() { return *m_status; }
    MonitorWindow& monitor() { return *m_monitor; }
    EventLogWindow& eventLog() { return *m_eventLog; }
    MaintenanceWindow& maintenance() { return *m_maintenance; }
    WiringWindow& wiring() { return *m_wiring; }
    WindowSizeWindow& windowSize() { return *m_windowSize; }
    ContactWindow& contact() { return *m_contact; }

    SideDialog* statusDialog() const { return m_statusDialog; }
    SideDialog* monitorDialog() const { return m_monitorDialog; }
    SideDialog* eventLogDialog() const { return m_eventLogDialog; }
    SideDialog* maintenanceDialog() const { return m_maintenanceDialog; }
    SideDialog* wiringDialog() const { return m_wiringDialog; }
    SideDialog* windowSizeDialog() const { return m_windowSizeDialog; }
    SideDialog* contactDialog() const { return m_contactDialog; }

    // "Event DELETE": asks, then erases the module's event log and signal history.
    void eraseEventLog();
    QList<SideDialog*> sideDialogs() const;

private:
    ModuleData& m_data;
    Engine& m_engine;
    Dialogs& m_dialogs;
    ModuleWindow& m_window;
    std::unique_ptr<StatusWindow> m_status;
    std::unique_ptr<MonitorWindow> m_monitor;
    std::unique_ptr<EventLogWindow> m_eventLog;
    std::unique_ptr<MaintenanceWindow> m_maintenance;
    std::unique_ptr<WiringWindow> m_wiring;
    std::unique_ptr<WindowSizeWindow> m_windowSize;
    std::unique_ptr<ContactWindow> m_contact;
    SideDialog* m_statusDialog = nullptr;
    SideDialog* m_monitorDialog = nullptr;
    SideDialog* m_eventLogDialog = nullptr;
    SideDialog* m_maintenanceDialog = nullptr;
    SideDialog* m_wiringDialog = nullptr;
    SideDialog* m_windowSizeDialog = nullptr;
    SideDialog* m_contactDialog = nullptr;
};

// Attaches the side windows to the program's module window.
void attachSideWindows(ModuleWindowHost& host);

} // namespace kt::gui
