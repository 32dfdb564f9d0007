/*
 * Builds a modal dialog of eight read-only caption and field rows plus two buttons, all created
 * from the logic's form model and bound to it by object name. Button clicks come back through the
 * model: BitBtn1 asks the logic to reread and BitBtn3 closes. openWindow activates the logic
 * before showing, and any way of leaving runs the logic's close through onClose.
 */
#include "gui/FormView.h"
#include "gui/MaintenanceViews.h"
#include "windows/MaintenanceWindows.h"

#include "form/FormModel.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kt::gui {

GsmInfoView::GsmInfoView(GsmInfoWindow& logic, QWidget* parent) : LeavingDialog(parent), m_logic(logic) {
    onClose = [this] { m_logic.close(); };
    setObjectName("TQ7Form10");
    setModal(true);
    FormModel& form = logic.form();
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    // Each row pairs LabelN with EditN for N from 1 to 8; the casts are used directly, so the
    // model must create a QLabel and a QLineEdit for those names.
    for (int i = 1; i <= 8; ++i) {
        auto* label = qobject_cast<QLabel*>(createWidget(form, QStringLiteral("Label%1").arg(i), this));
        auto* edit = qobject_cast<QLineEdit*>(createWidget(form, QStringLiteral("Edit%1").arg(i), this));
        edit->setReadOnly(true);
        edit->setMinimumWidth(320);
        label->setBuddy(edit);
        fields->addRow(label, edit);
    }
    layout->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(createWidget(form, "BitBtn1", this));
    buttons->addWidget(createWidget(form, "BitBtn3", this));
    layout->addLayout(buttons);
    auto* binder = new FormBinder(form, this);
    binder->bindAll(this);
    connect(&form, &FormModel::clicked, this, [this](const QString& name) {
        // The model's clicked signal does not depend on this dialog being shown, so a hidden
        // dialog ignores it.
        if (!isVisible()) return;
        if (name == "BitBtn1") m_logic.reread();
        if (name == "BitBtn3") close();
    });
}

void GsmInfoView::openWindow() {
    m_logic.activate();
    setWindowTitle(QStringLiteral("service function"));
    show();
    raise();
}

} // namespace kt::gui
