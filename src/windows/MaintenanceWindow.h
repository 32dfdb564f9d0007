#pragma once
// The maintenance window TQ7Form6 ("Karb"): the signal strength history chart. The points are the
// engine's historyPoints (the chart's first series); "Olvasás" clears them and reads the history.

#include "form/FormModel.h"

#include <QObject>

namespace kt {

class Engine;

class MaintenanceWindow : public QObject {
    Q_OBJECT
public:
    explicit MaintenanceWindow(Engine& engine, QObject* parent = nullptr);

    FormModel& form() { return m_form; }
    // Opening: caption and title label from the menu item "Térerő" without its accelerator marker.
    void open(const QString& menuCaption);
    // "Olvasás" (BitBtn2): clears the chart's points and starts command 510.
    void read();

signals:
    void closeRequested();

private:
    Engine& m_engine;
    FormModel m_form{"TQ7Form6"};
};

} // namespace kt
