#pragma once
// Thin views of the maintenance side windows, bound by object name to the form models that the engine
// fills (Engine::maint). Their logic is in windows/MaintenanceWindows.h. Each is a modal dialog over the
// module window; every way of leaving it (its exit button, Escape, the title bar, the module window
// closing) runs the logic's close (LeavingDialog).

#include "gui/LeavingDialog.h"

namespace kt {
class GsmInfoWindow;
class MessageWindow;
class SmsCentreWindow;
} // namespace kt

namespace kt::gui {

class FormBinder;
class ModuleWindowHost;

// GSM information TQ7Form10 (GsmInfoView.cpp).
class GsmInfoView : public LeavingDialog {
    Q_OBJECT
public:
    GsmInfoView(GsmInfoWindow& logic, QWidget* parent);
    void openWindow();

private:
    GsmInfoWindow& m_logic;
};

// SMS centre TSMSk (SmsCentreView.cpp).
class SmsCentreView : public LeavingDialog {
    Q_OBJECT
public:
    SmsCentreView(SmsCentreWindow& logic, QWidget* parent);
    void openWindow();

private:
    SmsCentreWindow& m_logic;
};

// Message window TMESS1 of the balance answer (MessageView.cpp).
class MessageView : public LeavingDialog {
    Q_OBJECT
public:
    MessageView(MessageWindow& logic, QWidget* parent);
    void openWindow();

private:
    MessageWindow& m_logic;
};

// Wires the maintenance menu items and page buttons of the module window and creates the three views
// (MaintenanceActions.cpp).
void attachMaintenance(ModuleWindowHost& host);

} // namespace kt::gui
