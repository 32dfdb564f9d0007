#pragma once
// Editing rules of the module window: they keep the settings controls consistent with each other and
// with what EncodeImage stores, while the user edits. They work on the form model only (no widgets)
// and ask the user through kt::Dialogs, so tests and the command line run them headless.

#include "i18n/MessageKeys.h"
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace kt {

struct ModuleData;
class Dialogs;
class FormModel;
class SettingsStore;

// Tab sheets of a page control in page order (the order of their declaration), and the sheet that
// the page control's index selects ("" when none).
QStringList tabSheetsOf(const FormModel& form, const QString& pageControl);
QString currentPage(const FormModel& form, const QString& pageControl);
// Makes `tabSheet` the current page of its page control (and of the page controls above it).
void showPage(FormModel& form, const QString& tabSheet);

// A hint for a field whose text the module cannot take as typed ("" when the text is fine, or for
// fields without such a check): the security code, Contact ID codes and zones, the monitoring numbers
// and the server ports. The text itself is kept; the hint tells what will be stored.
QString inputHint(const QString& control, const QString& text);
QStringList inputHintControls();

// The other settings the rules read when `control` is set: the type list or check box that enables it,
// the output mode that enables an output's time, the phone numbers that enable a recipient list's items.
// A change of a few settings on a module reads these too, so the window's refusals and the stored bits
// are the same as with the whole configuration at hand.
QStringList settingsRulesRead(const QString& control);

class EditingRules : public QObject {
    Q_OBJECT
public:
    // `settings` may be null (nothing is stored then).
    EditingRules(ModuleData& data, Dialogs& dialogs, SettingsStore* settings = nullptr,
                 QObject* parent = nullptr);

    // Access to the command engine: the active command (0 = idle) and a way to stop it. Without them
    // the window is taken as idle.
    std::function<int()> activeCommand;
    std::function<void()> stopCommand;
    // The message table of the current language (key, Hungarian text) -> text; Hungarian without it.
    std::function<QString(i18n::MessageKey key, const QString& hungarian)> translate;

    // The recipient rule of one alarm tab (by its tab sheet name); a tab without a rule does nothing.
    void recipientRule(const QString& tabSheet);
    // The recipient rules a write runs first: inputs, tamper, power monitor, heartbeat, "Egyéb",
    // temperature and speed.
    void rulesBeforeWrite();
    // Every dependent-control rule once, as after opening the window or decoding an image.
    void applyAll();

    // Output n (1-4): mode rule (MONO enables time and unit) and unit rule (range and shown value).
    void outputModeRule(int n);
    void outputUnitRule(int n);

    // Own-memory list: select a grid row (1-1000), load its rights; apply the rights boxes' logic.
    void selectOwnMemoryRow(int row);
    void rightsClicked();

    // The phone number edit on which the pop-up menu was opened.
    void setPopupTarget(const QString& phoneEdit) { m_popupTarget = phoneEdit; }

    // Asks what closing the window needs; true when the window may close.
    bool confirmClose();

    bool accentWarningShown = false;
    bool rightsLoading = false;
    // True while an image or a file is being shown: texts that arrive from the module are not typed,
    // so they bring no accent warning.
    bool imageLoading = false;

    static const QStringList& accentCheckedEdits();
    static const QStringList& voiceSlotEdits();

private:
    void onChanged(const QString& name);
    void onClicked(const QString& name);
    void pageChanged(const QString& pageControl);
    void enterPage(const QString& page);
    void leavePage(const QString& page);
    void channelTypeRule(const QString& typeList);
    void dependentRule(const QString& name);
    void accentCheck(const QString& edit);
    void storeOutputTime(int n);
    void ownMemoryEdited();
    void searchOwnMemory();
    QString text(i18n::MessageKey key, const QString& hungarian) const;
    int shownRights() const;           // the rights boxes as a byte
    int expectedRights(int row) const; // what the boxes show for a row
    void chooseVoiceFile(const QString& edit);

    ModuleData& m_data;
    FormModel& m_form;
    Dialogs& m_dialogs;
    SettingsStore* m_settings;
    QHash<QString, QString> m_shownPage; // page control -> tab sheet shown last
    QHash<QString, QVariant> m_seen;     // last edit state of each control the rules saw
    QString m_popupTarget;
    int m_ownMemoryRow = -1;
    bool m_updatingOutput = false;
};

} // namespace kt
