#pragma once
// The door-phone unit window TDPhone1: a compact front end to the module window for the KT-GATEWIS.
//
// It shows only the unit's own settings (the form model ModuleData::dphone), copies them into the
// module window's controls on "Elküldés" and lets the module window do every exchange with the module:
// its buttons and menu items are pressed by name through the module window's form model, so whatever
// answers them there (the engine, or a side window registered with ModuleWindow::setAction) answers
// them for this window too. No widgets here: the view in src/gui binds to the model and calls in.

#include "i18n/MessageKeys.h"
#include <QObject>
#include <QString>
#include <functional>

namespace kt {

class Dialogs;
class SettingsStore;
struct ModuleData;

class DoorPhone : public QObject {
    Q_OBJECT
public:
    DoorPhone(ModuleData& data, SettingsStore& settings, Dialogs& dialogs, QObject* parent = nullptr);

    // What the window needs of the rest of the program (each may stay empty).
    std::function<void()> activateModuleWindow; // the module window's activation handler
    std::function<void()> showModuleWindow;     // "Normál nézetre vált"
    std::function<void()> startLanguageTimer;   // the module window's one-shot timer "Language"
    std::function<int()> mainLanguageIndex;     // position of the main window's language list
    std::function<QString()> mainLanguageText;  // the text it shows
    std::function<bool()> commandActive;        // the module window's engine is busy
    // The message table of the current language (key, Hungarian text) -> text.
    std::function<QString(i18n::MessageKey key, const QString& hungarian)> translate;

    // The module window's controls pressed by the door-phone window's buttons and menu item.
    static constexpr const char* kModuleSend = "BitBtn1";                   // "Elküldés"
    static constexpr const char* kModuleRead = "BitBtn2";                   // "Olvasás"
    static constexpr const char* kModuleRestart = "BitBtn4";                // "Újraindítás"
    static constexpr const char* kModuleStatus = "Modulllapotmegjelentse1"; // "Modul állapot megjelenítése"
    static constexpr const char* kModuleEventLog = "Naplkiolvassa1";        // "Naplo kiolvasása"
    static constexpr const char* kModuleSignal = "rer1";                    // "Térerő"
    static constexpr const char* kModuleFirmware = "FirmwareDownload1";     // "Firmware Download"
    // The pop-up menu of the product label and its one item.
    static constexpr const char* kPopupMenu = "PopupMenu1";
    static constexpr const char* kFirmwareItem = "EszkzProgramfrisstse1"; // "Eszköz Programfrissítése"

    // Each time the window becomes active: language list, hover colour, caption, then the module
    // window's activation (which starts the version query when the engine is idle).
    void activate();
    // "Elküldés": copy, fixed settings, call lists, then the module window's write.
    void send();
    // The copy steps of "Elküldés" without the write.
    void copyToModuleWindow();
    void applyFixedSettings();
    void setCallLists();
    // The SMS forwarding list got the focus: its entries name the phone numbers.
    void forwardingListFocused();
    // Asks whether the window may close now (only while its read or write runs); true: close.
    bool confirmClose();

    // Window caption set by the activation ("KT-SETUPER - KT-GATEWIS").
    const QString& caption() const { return m_caption; }
    // Colour a field takes while the mouse is over it ("#c0c0c0", silver, from the activation on).
    const QString& hoverColour() const { return m_hoverColour; }

signals:
    void captionChanged(const QString& caption);
    // "Kilépés": the window is to close.
    void closeRequested();

private:
    void onClicked(const QString& name);
    void onChanged(const QString& name);
    void pressInModuleWindow(const char* name);
    void showGauge();
    QString text(i18n::MessageKey key, const QString& hungarian) const;

    ModuleData& m_data;
    SettingsStore& m_settings;
    Dialogs& m_dialogs;
    QString m_caption;
    QString m_hoverColour = QStringLiteral("#c0c0c0");
    int m_languageShown = -1;
    bool m_updating = false; // the window writes its own controls: no user gesture
};

} // namespace kt
