// The contact window TQ7Form8: the dealer's contact text.
#include "gui/FormView.h"
#include "gui/SideWindows.h"
#include "windows/SmallWindows.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace kt::gui {

SideDialog* createContactDialog(ContactWindow& logic) {
    FormModel& f = logic.form();
    auto* d = new SideDialog("TQ7Form8", nullptr, false);
    d->setWindowTitle(QStringLiteral("Kapcsolat"));
    auto* root = new QVBoxLayout(d);
    // The cast assumes createWidget makes a QPlainTextEdit for Memo1. Stretch 1 gives the memo all
    // the spare height.
    auto* memo = qobject_cast<QPlainTextEdit*>(createWidget(f, "Memo1", d));
    memo->setReadOnly(true);
    memo->setAccessibleName(QStringLiteral("Kapcsolat"));
    root->addWidget(memo, 1);
    root->addWidget(createWidget(f, "BitBtn3", d), 0, Qt::AlignRight);
    // The binder is parented to the dialog and binds its named children to the model. The logic's
    // closeRequested signal closes the dialog.
    auto* binder = new FormBinder(f, d);
    binder->bindAll(d);
    QObject::connect(&logic, &ContactWindow::closeRequested, d, &QDialog::close);
    d->resize(420, 300);
    return d;
}

} // namespace kt::gui
