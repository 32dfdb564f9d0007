/*
 * Sends every exit of a dialog through done(), which asks mayLeave and runs onClose before hiding,
 * and lets a closing window leave its shown dialogs without asking.
 */
#include "gui/LeavingDialog.h"

#include <QApplication>

namespace kt::gui {

void LeavingDialog::done(int result) {
    if (isVisible()) {
        if (!m_forced && mayLeave && !mayLeave()) return; // stays open; a close event is ignored
        if (onClose) onClose();
    }
    QDialog::done(result);
}

void LeavingDialog::leaveAll(QWidget* window) {
    if (!window) return;
    for (QWidget* w : QApplication::allWidgets()) {
        auto* d = qobject_cast<LeavingDialog*>(w);
        if (!d || !d->isVisible()) continue;
        if (d->owner != window && !window->isAncestorOf(d) && d->parentWidget() != window) continue;
        // m_forced skips mayLeave for this one reject and is cleared again, so later exits ask as
        // usual.
        d->m_forced = true;
        d->reject();
        d->m_forced = false;
    }
}

} // namespace kt::gui
