#pragma once
// The main window TForm1: the launcher's controls as widgets, bound to its form model by object name.
// It holds no logic: clicks and choices go to the model, where the Launcher handles them.

#include "app/Launcher.h"
#include "gui/DoorPhoneWindow.h"

#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;

namespace kt {
class DoorPhone;
class SettingsStore;
} // namespace kt

namespace kt::gui {

class FormBinder;
class ModuleWindowHost;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(Launcher& launcher, QWidget* parent = nullptr);

    Launcher& launcher() { return m_launcher; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* make(const QString& name, QWidget* parent);

    Launcher& m_launcher;
    FormBinder* m_binder = nullptr;
    QWidget* m_ports = nullptr;
    bool m_activated = false;
};

// Every window of the program, created at start with the main window first, and the hand-over that
// hides the main window and opens the product's window. Closing a product window ends the program.
class Windows : public QObject {
    Q_OBJECT
public:
    // `resolvePort` maps stored port names to devices for the module window's own port.
    Windows(Launcher& launcher, SettingsStore& settings, std::function<QString(const QString&)> resolvePort,
            QObject* parent = nullptr);
    ~Windows() override;

    MainWindow& main() { return *m_main; }
    ModuleWindowHost& module() { return *m_module; }
    DoorPhoneWindow& doorPhone() { return *m_doorPhone; }
    DoorPhone& doorPhoneLogic() { return *m_doorPhoneLogic; }

signals:
    // A product window was closed: the main window is closed too and the program ends.
    void ended();

private:
    void open(const HandOver& info);

    Launcher& m_launcher;
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<ModuleWindowHost> m_module;
    std::unique_ptr<DoorPhone> m_doorPhoneLogic;
    std::unique_ptr<DoorPhoneWindow> m_doorPhone;
};

} // namespace kt::gui
