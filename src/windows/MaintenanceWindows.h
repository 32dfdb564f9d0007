#pragma once
// Logic of the maintenance side windows and of the maintenance menu items that ask the user first.
// No widgets: the windows' state lives in form models held by the engine (Engine::maint), which the
// receive handling fills; the views in src/gui bind to them by object name.
//
//  - GSM information window TQ7Form10: every activation empties the eight fields and sets the caption
//    "service function"; "Újraolvasás" (BitBtn1) empties them again and starts 20 -> 320.
//  - SMS centre window TSMSk: presets only in Hungarian; "Beállítás / Újrainditás" (Button4) starts
//    20 -> 50 unless the number is empty; leaving sends 81.
//  - Message window TMESS1: opening starts the balance query 20 -> 130 at once; leaving sends 81.

#include "i18n/MessageKeys.h"
#include <QString>

namespace kt {

class Dialogs;
class Engine;
class FormModel;
class SettingsStore;

class GsmInfoWindow {
public:
    explicit GsmInfoWindow(Engine& engine) : m_engine(engine) {}
    FormModel& form();
    void activate();
    void reread(); // "Újraolvasás"
    // Leaving after a query: the module goes back to its GSM program (81), as from the other windows
    // that stop it.
    void close();

private:
    Engine& m_engine;
    bool m_queried = false;
};

class SmsCentreWindow {
public:
    SmsCentreWindow(Engine& engine, Dialogs& dialogs, SettingsStore& settings)
        : m_engine(engine), m_dialogs(dialogs), m_settings(settings) {}
    FormModel& form();
    void activate();
    void preset(int button); // Button1..Button3
    void set();              // Button4
    void close();

private:
    Engine& m_engine;
    Dialogs& m_dialogs;
    SettingsStore& m_settings;
};

class MessageWindow {
public:
    explicit MessageWindow(Engine& engine) : m_engine(engine) {}
    FormModel& form();
    // The balance query starts, then the window shows; false (no window) when the balance code is
    // refused.
    bool open();
    void close();

private:
    Engine& m_engine;
};

// Menu items and page buttons of the module window that ask something before they start.
class MaintenanceActions {
public:
    MaintenanceActions(Engine& engine, Dialogs& dialogs) : m_engine(engine), m_dialogs(dialogs) {}

    void restart();                       // "Újraindítás": asks first
    void pinOff();                        // "SIM PIN kód kikapcsolása"
    void dataCall();                      // "Adathívás test"
    void voiceCall();                     // "Voice hívás test"
    void smsTest(const QString& caption); // "SMS test": the input box carries the item's caption
    void testCall();                      // "Test CALL" (Button36)
    void pcCode();                        // "PC biztonsági kód"

private:
    QString msg(i18n::MessageKey key, const QString& hungarian) const;
    Engine& m_engine;
    Dialogs& m_dialogs;
};

} // namespace kt
