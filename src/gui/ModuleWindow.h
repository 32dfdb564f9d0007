#pragma once
// The module window TQ7Form1: its settings pages, menus, status bar and progress bar as Qt widgets,
// built from the module window's form model and bound to it by object name. The window holds no
// logic of its own: the editing rules, the Contact ID rules and the command engine work on the model;
// the window turns gestures into model changes and clicks and asks the rules before it closes.

#include "module/config/ContactId.h"
#include "module/config/ModuleLayout.h"
#include "module/config/Rules.h"
#include "windows/SendChanges.h"

#include <QMainWindow>
#include <QSet>
#include <functional>
#include <memory>

class QMenu;
class QFormLayout;

namespace kt {
class Dialogs;
class Engine;
class SettingsStore;
struct ModuleData;
} // namespace kt

namespace kt::gui {

class FormBinder;

class ModuleWindow : public QMainWindow {
    Q_OBJECT
public:
    // `settings` may be null (the rules then store nothing).
    ModuleWindow(ModuleData& data, Dialogs& dialogs, SettingsStore* settings, QWidget* parent = nullptr);
    ~ModuleWindow() override;

    // Connects the transfer, clock and version actions to the command engine and lets the rules see
    // the active command.
    void setEngine(Engine* engine);

    FormBinder& binder() { return *m_binder; }
    EditingRules& rules() { return *m_rules; }
    ContactIdRules& contactId() { return *m_contactId; }
    ModuleData& data() { return m_data; }

    // Lets a subsystem answer a menu item or button of this window (side windows, maintenance, voice,
    // firmware ...) from a file of its own. An action set here is run before the window's own handling.
    void setAction(const QString& name, std::function<void()> action) {
        m_actions.insert(name, std::move(action));
    }
    bool hasAction(const QString& name) const { return m_actions.contains(name); }

    // The program's folder, where the voice slot recordings ("sound1.wav" ...) are kept.
    void setStartDir(const QString& dir) { m_startDir = dir; }
    // The language code of the "Language" setting ("0" when missing).
    QString language() const { return languageCode(); }

    // The code of the language applied last (the Contact ID defaults follow it); unset: the setting.
    std::function<QString()> currentLanguage;

    // The window's default size: the original client area at 100 % scaling.
    static QSize defaultSize() { return {1000, 640}; }

signals:
    // The window became the active window (the activation steps run then).
    void activated();
    // The window has closed.
    void closed();
    // A language was chosen in the "Nyelv (Language)" menu and stored in "Language".
    void languageChosen();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildMenus();
    QMenu* buildMenu(const QString& menu, QMenu* into);
    QWidget* buildPages(const QString& pageControl);
    QWidget* buildPage(const QString& sheet);
    QWidget* buildGroup(const QString& title, const std::vector<LayoutRow>& rows);
    void addRow(QFormLayout* form, const QString& control, const QString& label,
                const std::vector<QString>& beside);
    QWidget* make(const QString& control);
    QWidget* buildBottomBar();
    void placeLeftovers();
    void prepareSpecialWidgets();
    void onClicked(const QString& name);
    void saveConfiguration();
    void openConfiguration();
    void savePhoneList(bool own);
    void loadPhoneList(bool own);
    QString languageCode() const;
    // Runs `update` after every change of one of `controls` (widgets that mirror a control's state).
    void follow(const QStringList& controls, const std::function<void()>& update);
    void imageShown();

    ModuleData& m_data;
    Dialogs& m_dialogs;
    SettingsStore* m_settings;
    Engine* m_engine = nullptr;
    std::unique_ptr<EditingRules> m_rules;
    std::unique_ptr<ContactIdRules> m_contactId;
    std::unique_ptr<SendChanges> m_sendChanges; // "Send changes", while an engine is set
    FormBinder* m_binder = nullptr;
    QSet<QString> m_placed;
    QHash<QString, QMenu*> m_popups;
    QHash<QString, QList<std::function<void()>>> m_followers;
    QHash<QString, std::function<void()>> m_actions;
    QString m_startDir;
};

} // namespace kt::gui
