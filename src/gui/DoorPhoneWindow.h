#pragma once
// The door-phone unit window TDPhone1 as Qt widgets: the apartments' phone numbers in pairs, call,
// output, SMS, audio and night block settings, the service buttons and the transfer buttons, bound to
// the door-phone form model by object name. The logic (kt::DoorPhone) lives in src/windows.

#include <QHash>
#include <QWidget>

class QLabel;
class QMenu;

namespace kt {
class DoorPhone;
struct ModuleData;
} // namespace kt

namespace kt::gui {

class FormBinder;

class DoorPhoneWindow : public QWidget {
    Q_OBJECT
public:
    DoorPhoneWindow(ModuleData& data, DoorPhone& logic, QWidget* parent = nullptr);

    FormBinder& binder() { return *m_binder; }
    QMenu* productMenu() { return m_productMenu; }

signals:
    // The window has closed (the program ends with it).
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* make(const QString& name);
    QLabel* captionOf(const QString& field);
    QWidget* levelRow(const QString& slider);
    void hover(QWidget* w, bool on);

    ModuleData& m_data;
    DoorPhone& m_logic;
    FormBinder* m_binder = nullptr;
    QMenu* m_productMenu = nullptr;
    QHash<QString, QLabel*> m_captions; // field -> its caption label
};

} // namespace kt::gui
