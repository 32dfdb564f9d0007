/*
 * Builds the "SMSk" dialog from an SmsCentreWindow's form model. Its widgets are created from the
 * model's controls by name and laid out, a FormBinder keeps them in step with the model, and
 * clicks reported by the model go to the logic's preset, set or the dialog's close. openWindow
 * activates the logic before showing. Every way of leaving runs the logic's close through onClose.
 */
#include "gui/FormView.h"
#include "gui/MaintenanceViews.h"
#include "windows/MaintenanceWindows.h"

#include "form/FormModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kt::gui {

SmsCentreView::SmsCentreView(SmsCentreWindow& logic, QWidget* parent)
    : LeavingDialog(parent), m_logic(logic) {
    onClose = [this] { m_logic.close(); };
    setObjectName("TSMSk");
    setWindowTitle(QStringLiteral("SMSk"));
    setModal(true);
    FormModel& form = logic.form();
    auto* layout = new QVBoxLayout(this);
    auto* prompt = qobject_cast<QLabel*>(createWidget(form, "Label1", this));
    auto* number = createWidget(form, "Edit1", this);
    prompt->setBuddy(number);
    layout->addWidget(prompt);
    layout->addWidget(number);
    auto* presets = new QHBoxLayout;
    // The three preset buttons sit in one row and map to presets 1 to 3 in the click handler.
    for (const char* b : {"Button1", "Button2", "Button3"})
        presets->addWidget(createWidget(form, b, this));
    layout->addLayout(presets);
    layout->addWidget(createWidget(form, "Label2", this));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(createWidget(form, "Button4", this));
    buttons->addStretch();
    buttons->addWidget(createWidget(form, "Button5", this));
    layout->addLayout(buttons);
    // The binder is created after every widget exists under the dialog, so bindAll sees them all.
    auto* binder = new FormBinder(form, this);
    binder->bindAll(this);
    connect(&form, &FormModel::clicked, this, [this](const QString& name) {
        // The model's clicked signal also fires while the window is hidden, and those clicks are
        // ignored.
        if (!isVisible()) return;
        if (name == "Button1") m_logic.preset(1);
        if (name == "Button2") m_logic.preset(2);
        if (name == "Button3") m_logic.preset(3);
        if (name == "Button4") m_logic.set();
        if (name == "Button5") close();
    });
}

void SmsCentreView::openWindow() {
    m_logic.activate();
    show();
    raise();
}

} // namespace kt::gui
