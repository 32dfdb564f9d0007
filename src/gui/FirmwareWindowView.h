#pragma once
// The firmware window TQ7Form9 ("Firmware download memory and FPGA") as widgets bound to its form
// model; its behaviour is kt::FirmwareWindow (src/windows). Every way of leaving it asks first while
// a download runs (LeavingDialog).

#include "gui/LeavingDialog.h"

namespace kt {
class FirmwareWindow;
}

namespace kt::gui {

class FormBinder;

class FirmwareWindowView : public LeavingDialog {
    Q_OBJECT
public:
    explicit FirmwareWindowView(FirmwareWindow& logic, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    FirmwareWindow& m_logic;
    FormBinder* m_binder = nullptr;
};

} // namespace kt::gui
