#pragma once
// Thin views of the maintenance side windows, bound by object name to the form models that the engine
// fills (Engine::maint). Their logic is in windows/MaintenanceWindows.h. Each is a modal dialog over the
// module window; leaving it (its exit button or the window's close button) runs the logic's close.

#include <QDialog>

namespace kt {
class GsmInfoWindow;
class MessageWindow;
class SmsCentreWindow;
} // namespace kt

namespace kt::gui {

class FormBinder;
class ModuleWindowHost;

// GSM information TQ7Form10 (GsmInfoView.cpp).
class GsmInfoView : public QDialog {
    Q_OBJECT
public:
    GsmInfoView(GsmInfoWindow& logic, QWidget* parent);
    void openWindow();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    GsmInfoWindow& m_logic;
};

// SMS centre TSMSk (SmsCentreView.cpp).
class SmsCentreView : public QDialog {
    Q_OBJECT
public:
    SmsCentreView(SmsCentreWindow& logic, QWidget* parent);
    void openWindow();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    SmsCentreWindow& m_logic;
};

// Message window TMESS1 of the balance answer (MessageView.cpp).
class MessageView : public QDialog {
    Q_OBJECT
public:
    MessageView(MessageWindow& logic, QWidget* parent);
    void openWindow();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    MessageWindow& m_logic;
};

// Wires the maintenance menu items and page buttons of the module window and creates the three views
// (MaintenanceActions.cpp).
void attachMaintenance(ModuleWindowHost& host);

} // namespace kt::gui
