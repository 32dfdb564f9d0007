#pragma once
// Maintenance and test functions of the module window: heartbeat and output tests, restart, test
// call, the GSM pass-through functions (IMEI, GSM reset, SIM PIN switch-off, data/voice call and SMS
// tests, prepaid balance, GSM information, SMS centre, SIM phone book), the own-memory phone list, the
// PC security code and the developer frames. Maintenance.cpp registers their command codes.
//
// Each start function prepares the engine variables and sets the current command; the first step
// follows at once when the port is already open, else at the next tick. The GSM functions go through
// pass-through first: 20 stops the module's GSM program, 21 checks the path with "AT" and its OK jumps
// to `followUpCommand`.
//
// The side windows of these functions (GSM information TQ7Form10, SMS centre TSMSk, message TMESS1)
// keep their state in the form models held here; the receive handling writes into them.

#include "form/FormModel.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace kt {

class Engine;

class MaintenanceState : public QObject {
    Q_OBJECT
public:
    MaintenanceState();

    QString simPin;         // 4-character SIM PIN
    QString testNumber;     // number of a test call or test SMS
    int phonebookIndex = 1; // SIM phone-book entry 1..249
    int phonebookRow = 1;   // the grid row after the last entry a phone-book read filled
    int pinCountdown = 0;   // engine steps left while waiting for a PIN answer
    int outputNumber = 1;   // output 1..4 of the output test
    QString oldPcCode, newPcCode;
    QByteArray pcCodePage;       // module page 0x60 as command 120 read it
    QString imei;                // the last IMEI read (command 290 or 320)
    QString balanceCode;         // the balance code of this run ("" = the "BalanceCode" setting, "*102#")
    bool balanceDialled = false; // command 130 has sent its ATD line

    FormModel gsmInfo{"TQ7Form10"}; // GSM information window
    FormModel smsCentre{"TSMSk"};   // SMS centre window
    FormModel message{"TMESS1"};    // message window of the balance answer

signals:
    // A maintenance function has ended: `command` is the code that ended it (e.g. 326 for the GSM
    // information, 121 for the PC code, 50 for the SMS centre), `ok` false for a refusal or a failure,
    // `text` the status or message text.
    void finished(int command, bool ok, const QString& text);
};

// Declares the controls of the three windows.
void declareGsmInfoWindow(FormModel& form);
void declareSmsCentreWindow(FormModel& form);
void declareMessageWindow(FormModel& form);

// The frame that leaves pass-through (also the module's answer to monitor off is followed by it).
QByteArray leavePassThroughFrame();

// --- start functions (the questions to the user are the caller's) ---
// The functions that put a number or text into an AT line check it first (module/config/AtText.h):
// a bad one is refused with its reason (message, panel 3, finished(..., false, reason)), nothing is
// sent, and they return false.
void startHeartbeatTest(Engine& e);                    // 10
void startOutputTest(Engine& e, int output);           // 70, output 1..4
void startTestCall(Engine& e, int entry);              // 190
void startRestart(Engine& e);                          // 200
void startRegEnd(Engine& e);                           // 250 "Tesztelés END"
void startPassThrough(Engine& e, int followUp);        // 20, 21, then followUp
void startImei(Engine& e);                             // 290
void startResetGsm(Engine& e);                         // 300-302
bool startPinOff(Engine& e, const QString& pin);       // 35-38; refused unless the PIN is 4 digits
bool startDataCall(Engine& e, const QString& number);  // 260
bool startVoiceCall(Engine& e, const QString& number); // 270
bool startSmsTest(Engine& e, const QString& number);   // 280, 281
bool startBalance(Engine& e);                          // 130 (the message window is reset)
void startGsmInfo(Engine& e);                          // 320-326 (the fields are cleared)
bool startSmsCentre(Engine& e, const QString& number); // 50
void startMonitorOff(Engine& e);                       // 81: ends pass-through
void startPhonebookRead(Engine& e);                    // 29, 30
bool startPhonebookWrite(Engine& e);                   // 39, 40
void startOwnListRead(Engine& e);                      // 115
bool startOwnListWrite(Engine& e);                     // 116
void startPcCode(Engine& e, const QString& oldCode, const QString& newCode); // 120, 121
void phoneLineReset(Engine& e); // block [0x00, 0xE0] of 0xFF, no command
void read256(Engine& e);        // page read [0x00, 0xF7, 0xE0, 0x00], no command
void startSend256(Engine& e);   // 100000 bad-block test

// Own-memory entries 0..1023 from StringGrid4 into the image (13 characters and 0xFF each; the
// control rights beside them are kept).
void ownListToImage(Engine& e);
// The text of a balance answer: bytes 29 to the end with the accent mapping, as Unicode.
QString balanceText(const QByteArray& received);

} // namespace kt
