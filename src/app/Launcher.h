#pragma once
// The main window's logic without widgets: settings at activation, link states, identification
// polling with the reply hold-off, the 9600/4800 alternation, the port scan over ports 1 to 64, the
// search animation, the start buttons, the demonstration rows and the hand-over to a product window.
//
// The window's controls live in form() (TForm1). The three timers (adas, Kereso, ablakSTART) are
// Timer controls of that model: their `value` is the interval and `enabled` says whether they run.
// With Clock::Real the launcher runs QTimers that follow those controls; with Clock::Manual nothing
// runs by itself and a test calls adasTimer(), KeresoTimer() and ablakSTARTTimer() directly.

#include "form/FormModel.h"
#include "link/Frame.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace kt {

class CommPort;
class Dialogs;
class SettingsStore;

// What the launcher hands to the product window when it opens it.
struct HandOver {
    int productCode = 0;          // 72 to 76
    QString productName;          // the selected product name (Label3)
    QString statusText;           // panel 1 of the module window's status bar
    int pendingAction = 0;        // 0 read the module after its version answer, 1 write the defaults
    bool demoMode = false;        // opened from a demonstration row: no module, nothing is sent
    bool doorPhoneWindow = false; // product 75 opens the door-phone unit window
};

// Added to the main window's text when the port cannot be opened.
inline const QString kPortDoctorHint =
    QStringLiteral(" \u2014 run \"ktsetuper-cli doctor\" to see why and how to fix it");

class Launcher : public QObject {
    Q_OBJECT
public:
    enum class Clock { Real, Manual };
    enum LinkState {
        HandedOver = 0,
        Polling = 10,
        RateChange = 11,
        PortChange = 20,
        PortReopen = 21,
        ScanOpen = 50,
        ScanSend = 51,
        ScanClose = 52
    };

    Launcher(CommPort& port, SettingsStore& settings, Dialogs* dialogs = nullptr, Clock clock = Clock::Real,
             QObject* parent = nullptr);

    FormModel& form() { return m_form; }
    const FormModel& form() const { return m_form; }

    // Product names as the module window defines them (names 1 to 4).
    void setModelNames(const QStringList& names) { m_modelNames = names; }
    QString title() const { return m_title; }
    // The folder of the program's own files; stored as "StartDir" at activation.
    void setStartDir(const QString& dir) { m_startDir = dir; }
    QString startDir() const { return m_startDir; }
    // A port to use instead of the "comport" setting, not stored (command line --port).
    void setPortOverride(const QString& port) { m_portOverride = port; }
    // Delay of the first transmit tick after activation (3000 ms in the window; the command line polls
    // at once).
    void setFirstTickDelay(int ms) { m_firstTickDelay = ms; }
    // Headless (the command line): activation stores nothing, neither the first start's defaults
    // ("Device", "Language") nor "StartDir"; a run leaves the user's settings as they were.
    void setHeadless(bool headless) { m_headless = headless; }
    // Extra COM-number map entries ("portmap" setting), shown in the port list.
    void refreshPortList();

    // Main window activation: reads the settings, opens the port, starts identification polling.
    void activate();

    // Timer handlers.
    void adasTimer();
    void KeresoTimer();
    void ablakSTARTTimer();

    // State, for the windows, the command line and tests.
    int linkState() const { return m_linkState; }
    int productCode() const { return m_productCode; }
    int holdOff() const { return m_holdOff; }
    int pollCounter() const { return m_pollCounter; }
    int scanPort() const { return m_scanPort; }
    bool scanFound() const { return m_scanFound; }
    bool portReleased() const { return m_portReleased; }
    QString deviceSetting() const { return m_deviceSetting; }
    QString modeValue() const { return m_modeValue; }
    int pendingAction() const { return m_pendingAction; }
    bool demoMode() const { return m_demoMode; }
    CommPort& port() { return m_port; }
    static bool isProduct(int code) { return code >= 72 && code <= 76; }

signals:
    // The product window is to be opened (the main window hides itself).
    void handOver(const kt::HandOver& info);
    // The module window's language timer is to be started (the chosen language applied soon).
    void languageTimerRequested();
    // The window is to be closed (exit button); the port is closed already.
    void closeRequested();
    // A valid identification answer arrived (b3 of the reply), after it has been handled.
    void replyReceived(int code);

private:
    void onControlChanged(const QString& name);
    void onClicked(const QString& name);
    void onRxChar(int count);
    void onDeviceLost();
    void validReply(const Payload& p);
    void openPort();
    void sendIdentification();
    void portListChanged();
    void languageChanged();
    void gpsClicked();
    void scanClicked();
    void startClicked(bool writeDefaults);
    void demoClicked(int code);
    void startTimer(const QString& name, int intervalMs = -1);
    void stopTimer(const QString& name);
    void selectPortEntry(int index);
    static bool wholeNumberIn(const QString& text, int min, int max, int* out);

    CommPort& m_port;
    SettingsStore& m_settings;
    Dialogs* m_dialogs;
    Clock m_clock;
    FormModel m_form{"TForm1"};
    FrameAccumulator m_acc;
    QTimer m_adas, m_kereso, m_ablakStart;

    QString m_title = QStringLiteral("KT-SETUPER");
    QStringList m_modelNames{"KT-LIN", "KT-ROVENS", "KT-PARVINUS", "KT-GATEWIS"};
    QString m_startDir;
    QString m_portOverride;
    int m_firstTickDelay = 3000;
    bool m_headless = false;

    int m_linkState = Polling;
    int m_pollCounter = 0;
    int m_holdOff = 0;
    int m_scanPort = 1;
    bool m_scanFound = false;
    int m_productCode = 0;
    int m_phase = 0;
    QString m_searchBase;
    bool m_portReleased = false;
    QString m_deviceSetting;
    QString m_modeValue;
    int m_pendingAction = 0;
    bool m_demoMode = false;
    bool m_updating = false; // the launcher itself is changing a list: not a user gesture
};

} // namespace kt

Q_DECLARE_METATYPE(kt::HandOver)
