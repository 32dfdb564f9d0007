#pragma once
// The one way out of a module window's dialog. Its exit button, Escape, the title bar's close button,
// the module window closing and the program ending all reach done(), which runs the window's leave
// logic (onClose) once before the window hides: the command that switches a module function off
// (81, command 0, timers stopped) is never skipped by the way the user chose to leave.

#include <QDialog>
#include <QPointer>
#include <functional>

namespace kt::gui {

class LeavingDialog : public QDialog {
    Q_OBJECT
public:
    explicit LeavingDialog(QWidget* parent = nullptr) : QDialog(parent) {}

    // The window's leave logic; runs once each time the shown window is left.
    std::function<void()> onClose;
    // Asked first, while the window is still shown: false keeps it open (for instance when the user
    // does not want to stop a running download). Unset: the window may always be left.
    std::function<bool()> mayLeave;
    QPointer<QWidget> owner; // the window it belongs to, when that is not its parent

    // Leaves every shown dialog of `window` (its children and the dialogs it owns) without asking:
    // used when the module window closes or the program ends.
    static void leaveAll(QWidget* window);

protected:
    void done(int result) override;

private:
    bool m_forced = false;
};

} // namespace kt::gui
