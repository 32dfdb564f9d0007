/*
 * Builds the modal dialog for the balance answer: a state panel, a read-only memo and a close
 * button, created from the logic's form model and bound to it by name. The panel's colour follows
 * the model's Panel1 check state, green when checked and red otherwise. openWindow shows the
 * dialog only when the logic's open() succeeds, and every way of leaving runs the logic's close
 * through onClose.
 */
#include "gui/FormView.h"
#include "gui/MaintenanceViews.h"
#include "windows/MaintenanceWindows.h"

#include "form/FormModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace kt::gui {

MessageView::MessageView(MessageWindow& logic, QWidget* parent) : LeavingDialog(parent), m_logic(logic) {
    onClose = [this] { m_logic.close(); };
    setObjectName("TMESS1");
    setWindowTitle(QStringLiteral("MESS1"));
    setModal(true);
    FormModel& form = logic.form();
    auto* layout = new QVBoxLayout(this);
    auto* panel = qobject_cast<QLabel*>(createWidget(form, "Panel1", this));
    panel->setAlignment(Qt::AlignCenter);
    panel->setMinimumHeight(40);
    auto* memo = qobject_cast<QPlainTextEdit*>(createWidget(form, "Memo1", this));
    memo->setReadOnly(true);
    panel->setBuddy(memo);
    layout->addWidget(panel);
    layout->addWidget(memo, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(createWidget(form, "BitBtn3", this));
    layout->addLayout(buttons);
    resize(420, 260);
    auto* binder = new FormBinder(form, this);
    binder->bindAll(this);
    // The state panel is red while the answer is awaited and green once it has arrived.
    auto paint = [panel, &form] {
        panel->setStyleSheet(form.checked("Panel1")
                                 ? QStringLiteral("QLabel { background: #2e9d3a; color: white; }")
                                 : QStringLiteral("QLabel { background: #d22b2b; color: white; }"));
    };
    connect(&form, &FormModel::changed, panel, [paint](const QString& name) {
        if (name == "Panel1") paint();
    });
    // Painted once here so that the panel has its colour before the first Panel1 change arrives.
    paint();
    connect(&form, &FormModel::clicked, this, [this](const QString& name) {
        if (isVisible() && name == "BitBtn3") close();
    });
}

void MessageView::openWindow() {
    // When open() returns false the dialog stays hidden and nothing else is done.
    if (!m_logic.open()) return;
    show();
    raise();
}

} // namespace kt::gui
