/*
 * Declares the window's own four controls, with the Caption label hidden. BitBtn2 starts the
 * history readout and BitBtn3 emits closeRequested. The window's title comes from the menu
 * caption.
 */
#include "windows/MaintenanceWindow.h"

#include "module/engine/Engine.h"
#include "module/engine/EventLog.h"

namespace kt {

MaintenanceWindow::MaintenanceWindow(Engine& engine, QObject* parent) : QObject(parent), m_engine(engine) {
    m_form.declare(std::vector<ControlDesc>{
        {.name = "Caption", .kind = Kind::Label, .caption = "Karb", .visible = false},
        {.name = "Label1", .kind = Kind::Label, .caption = "Térerő"},
        {.name = "BitBtn2", .kind = Kind::Button, .caption = "Olvasás"},
        {.name = "BitBtn3", .kind = Kind::Button, .caption = "Kilépés"},
    });
    connect(&m_form, &FormModel::clicked, this, [this](const QString& name) {
        if (name == "BitBtn2")
            read();
        else if (name == "BitBtn3")
            emit closeRequested();
    });
}

void MaintenanceWindow::open(const QString& menuCaption) {
    QString caption = menuCaption;
    // Every '&' is removed, so '&Térerő' becomes 'Térerő'.
    caption.remove('&');
    m_form.setText("Caption", caption);
    m_form.setCaption("Label1", caption);
}

void MaintenanceWindow::read() {
    startHistoryRead(m_engine);
}

} // namespace kt
