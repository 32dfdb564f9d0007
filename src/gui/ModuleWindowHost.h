#pragma once
// Everything the module window needs at run time, put together once: the module data, the window's
// own serial port, the command engine, the Qt dialogs and the window. The launcher's hand-over opens
// it for a product; each activation of the window runs the activation steps.

#include "module/config/ModuleData.h"
#include "module/config/Opening.h"

#include <QObject>
#include <functional>
#include <memory>

namespace kt {
class AsynComm32;
class Engine;
class SettingsStore;
struct HandOver;
} // namespace kt

namespace kt::i18n {
class Localisation;
}

namespace kt::gui {

class ModuleWindow;
class QtDialogs;

class ModuleWindowHost : public QObject {
    Q_OBJECT
public:
    // `resolvePort` maps a stored port name ("COM3") to a device; `startDir` is the program's folder.
    ModuleWindowHost(SettingsStore& settings, const QString& startDir,
                     std::function<QString(const QString&)> resolvePort, QObject* parent = nullptr);
    ~ModuleWindowHost() override;

    // The main window's product label, read and written by the activation.
    std::function<QString()> mainProductLabel;
    std::function<void(const QString&)> setMainProductLabel;

    // The hand-over: pages and controls for the product, the flags, then the window is shown.
    void open(const HandOver& info);
    // One activation of the window (also run when it is shown).
    void activate();
    // Leaves every open window of the module window as its exit button does (81, command 0, timers)
    // and lets a pass-through ending reach the module: run when the module window closes.
    void leaveWindows();

    ModuleData& data() { return m_data; }
    Engine& engine() { return *m_engine; }
    ModuleWindow& window() { return *m_window; }
    SettingsStore& settings() { return m_settings; }
    const QString& startDir() const { return m_startDir; }
    QtDialogs& dialogs() { return *m_dialogs; }
    AsynComm32& port() { return *m_port; }
    // The language: current code, message table, the `Language` timer other windows start.
    i18n::Localisation& localisation() { return *m_localisation; }

signals:
    // The window has been closed (the program ends with it).
    void closed();

private:
    SettingsStore& m_settings;
    QString m_startDir;
    ModuleData m_data;
    std::unique_ptr<i18n::Localisation> m_localisation;
    std::unique_ptr<AsynComm32> m_port;
    std::unique_ptr<QtDialogs> m_dialogs;
    std::unique_ptr<Engine> m_engine;
    std::unique_ptr<ModuleWindow> m_window;
    ActivationState m_activation;
    bool m_timersStarted = false;
};

} // namespace kt::gui
