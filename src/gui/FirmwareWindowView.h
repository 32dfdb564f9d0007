#pragma once
// The firmware window TQ7Form9 ("Firmware download memory and FPGA") as widgets bound to its form
// model; its behaviour is kt::FirmwareWindow (src/windows).

#include <QDialog>

namespace kt {
class FirmwareWindow;
}

namespace kt::gui {

class FormBinder;

class FirmwareWindowView : public QDialog {
    Q_OBJECT
public:
    explicit FirmwareWindowView(FirmwareWindow& logic, QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    FirmwareWindow& m_logic;
    FormBinder* m_binder = nullptr;
};

} // namespace kt::gui
