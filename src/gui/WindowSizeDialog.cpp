// The window size window TQ7Form7: the screen size choice, stored in "monitor" for the next start.
#include "gui/FormView.h"
#include "gui/SideWindows.h"
#include "windows/SmallWindows.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kt::gui {

// Puts the radio group and the label above a right-aligned row of two buttons, all created from
// the logic's form. A FormBinder owned by the dialog ties each control to that form.
SideDialog* createWindowSizeDialog(WindowSizeWindow& logic) {
    FormModel& f = logic.form();
    auto* d = new SideDialog("TQ7Form7", nullptr, false);
    d->setWindowTitle(QStringLiteral("Képernyőfelbontás"));
    auto* root = new QVBoxLayout(d);
    root->addWidget(createWidget(f, "RadioGroup1", d));
    root->addWidget(createWidget(f, "Label1", d));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(createWidget(f, "Button1", d));
    buttons->addWidget(createWidget(f, "BitBtn3", d));
    root->addLayout(buttons);
    auto* binder = new FormBinder(f, d);
    binder->bindAll(d);
    // Runs after bindAll so the widgets show the form's current values as soon as the dialog
    // appears.
    binder->refreshAll();
    // The logic's close request accepts the dialog, so an exec() caller gets QDialog::Accepted.
    QObject::connect(&logic, &WindowSizeWindow::closeRequested, d, &QDialog::accept);
    return d;
}

} // namespace kt::gui
