#pragma once
// The module status window TQ7Form2 ("Modul állapot"): what opening and closing start and stop, the
// one-second communication check and "Tesztelés END". The receive handling fills the window's model
// (Engine::statusWindow) from each status record.

#include <QObject>
#include <QTimer>
#include <functional>

namespace kt {

class Engine;
class FormModel;

class StatusWindow : public QObject {
    Q_OBJECT
public:
    explicit StatusWindow(Engine& engine, QObject* parent = nullptr);

    FormModel& form();

    // Opening: status polling (command 5 from address 512 of bank 2), the counter at 0, status bar red.
    void open();
    // Closing: command and bank 0, which ends the polling.
    void close();
    // Timer1 (1000 ms, always running): "COM OK" for three ticks after a record, else "COM ERROR"
    // (in demonstration mode the caption of the main window's demonstration button).
    void timerTick();
    // "Tesztelés END" (Button1): command 250.
    void testEnd();

    // Set to 3 by each complete status record.
    int communicationCounter = 0;
    // The main window's demonstration button caption.
    std::function<QString()> demoCaption = [] { return QStringLiteral("Próba"); };
    QTimer& timer() { return m_timer; }

signals:
    void closeRequested(); // the exit button

private:
    void setSecondPanel(const QString& text, bool red);
    void showPanelsUnknown();

    Engine& m_engine;
    QTimer m_timer;
};

} // namespace kt
