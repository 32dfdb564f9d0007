#pragma once
// The module window's command engine: the numbered current command, the transmit tick that runs its
// steps, and the receive handler that checks each answer and advances the transfer.
//
// There is no queue: one command is active at a time and a new action overwrites it. The tick
// (adasTimer) and the receive notification (AsynComm321RxChar) are the only ways in; both run on the
// user-interface thread, and tests call them directly. The engine owns no widgets: it writes its
// texts, progress and button states into the module window's form model (StatusBar1, kijelzo,
// BitBtn1/BitBtn2), the door-phone window's model and the status window's model (TQ7Form2).
//
// Wiring in a window: construct it with the module data, the window's port, the settings and the
// dialogs; bindImageCodec(engine); startTimers(); run activateModuleWindow (module/config/Opening.h)
// with startVersionQuery / commandActive pointing here; route "Olvasás" (BitBtn2, Olvass1) to
// startRead, "Elküldés" (BitBtn1, rs1) to startWrite, "PSTN send" (Button5) to startPstnSend,
// "Szinkronizálás" (Button12 and the clock menu items) to startClockSync, "GSM szoftver verzió" to
// startVersionQuery(true), and ask confirmClose before closing. beforeEncode takes the page-show
// handlers of the editing rules.

#include "form/FormModel.h"
#include "i18n/MessageKeys.h"
#include "module/config/LiveChange.h"
#include "module/engine/CommandTable.h"
#include "module/engine/Firmware.h"
#include "module/engine/Maintenance.h"
#include "module/engine/Voice.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>

namespace kt {

class CommPort;
class Dialogs;
class SettingsStore;
struct ModuleData;

constexpr int kNormalBaud = 9600;
constexpr int kGpsBaud = 4800;
constexpr int kHighBaud = 256000;
constexpr int kRxBufferSize = 4096;  // the accumulation limits keep rxCount within 4000
constexpr int kRxLimit = 2000;       // above this the input is read and thrown away
constexpr int kErrorLimit = 30;      // unanswered block/page sends before a transfer gives up
constexpr int kBlockFrameSize = 262; // six-byte header and 256 payload bytes
constexpr int kPageAnswerSize = 257; // 256 data bytes and their sum

class Engine : public QObject {
    Q_OBJECT
public:
    Engine(ModuleData& module, CommPort& port, SettingsStore& settings, Dialogs& dialogs,
           QObject* parent = nullptr);
    ~Engine() override;

    // --- engine state (names as the other windows and handlers use them) ---
    int currentCommand = 0;  // 0 = idle
    int followUpCommand = 0; // where a finished pass-through set-up or transfer goes
    int waitTicks = 0;       // ticks to let pass before the next step; reloaded by every step
    QByteArray rxBuffer;     // bytes accumulated since the last reset
    int rxCount = 0;
    QByteArray txFrame;         // the last frame sent (an acknowledgement is compared with byte 0)
    QByteArray savedBlockFrame; // copy of the last block frame
    int blockIndex = 0;         // next block or page; the image index of a byte-wise transfer
    int byteAddress = 0;        // module address of a byte-wise transfer
    int bytesRemaining = 0;
    int readBank = 0; // 0 configuration memory, 2 status memory
    // The status record of command 5. Kept apart from imageBuffer: status bytes stored over the first
    // bytes of the image would travel to the module with the next configuration write.
    std::array<std::uint8_t, 32> statusBuffer{};
    int errorCount = 0;  // sends without a good answer during a block transfer
    int sendCounter = 0; // every engine step, shown in Label185
    bool portActive = false;
    bool busyAtStart = false;
    bool clockSyncOnly = false; // the clock command was started on its own
    bool partialWrite = false;  // "PSTN send": only bytes 94 and 95
    bool versionMessagePending = false;
    bool versionFromMenu = false;
    bool newFirmwareAvailable = false;
    int blinkCounter = 0;
    VoiceUpload voice;         // voice message upload (1000, 1001)
    FirmwareDownload firmware; // firmware download (1099..1102) and the firmware window's model
    MaintenanceState maint;    // maintenance functions and their windows (Maintenance.h)

    // --- event log and signal history (EventLog.cpp) ---
    int eventRecordNumber = 4; // number sent in the next record request
    int historyPage = 0;       // signal history page counter (module page 0x3000 + historyPage)
    int historyPointCount = 0; // points added to the chart
    struct HistoryPoint {
        int value = 0; // signal strength 0..31
        QString label; // axis label of the point ("" = none)
    };
    QList<HistoryPoint> historyPoints; // the first series of the maintenance window's chart

    // --- what the main window hands over ---
    bool portReleased = true;  // the main window has closed its port
    bool usbConnection = true; // connection kind "USB" (else Bluetooth)
    bool gpsRate = false;      // the hidden "GPS" check box: normal rate 4800 instead of 9600
    QString deviceSetting;     // the "Device" setting ("ALL" accepts any firmware)
    QString portOverride;      // a device chosen on the command line instead of "comport"

    // --- hooks other subsystems fill in ---
    std::function<void(ModuleData&)> encodeImage;   // EncodeImage (see bindImageCodec)
    std::function<void(ModuleData&)> decodeImage;   // DecodeImage
    std::function<void()> beforeEncode;             // the page-show handlers of the settings pages
    std::function<void()> versionGating;            // the firmware gating, after each version answer
    std::function<int(int product)> newestFirmware; // version of the stored firmware image
    std::function<QString(i18n::MessageKey key, const QString& hungarian)> translate; // message table

    ModuleData& module() { return m_module; }
    CommPort& port() { return m_port; }
    Dialogs& dialogs() { return m_dialogs; }
    SettingsStore& settings() { return m_settings; }
    FormModel& statusWindow() { return m_status; }     // TQ7Form2, filled by command 5
    FormModel& eventLogWindow() { return m_eventLog; } // Tq7Form5, filled by command 501
    const CommandTable& commands() const { return m_commands; }
    CommandTable& commands() { return m_commands; }

    // Starts the five tick sources: adas (50 ms at the normal rate, 5 ms at 256000 baud) and the four
    // 1000 ms timers as one 250 ms timer. A shorter normal interval speeds up tests and diagnostics.
    void startTimers(int adasIntervalMs = 50);
    void stopTimers();
    QTimer& adas() { return m_adas; }

    // --- line timing (answers carry no request number) ---
    // A monotonic clock in milliseconds for the line timing below; tests replace it.
    std::function<qint64()> lineClockMs;
    // Once a request has gone out more than once, more answers than requests may be on the way (a busy
    // module answers every request it received, in order). The next request then waits until the line
    // has been quiet for as long as one more answer would take plus the link's latency; what arrives
    // meanwhile is dropped. So a late answer (or the answer to a repeat) is never taken for the answer
    // to another request.
    bool lineSettling() const { return m_settling; }
    // Reads may be asked again without harm: after a read request the answer is waited for only as
    // long as its wire time plus a margin learnt from the module's earlier answers (at least 0.25 s),
    // doubled after each repeat until a request sent once is answered (the command's own wait in ticks
    // still bounds it). The wait counts from the last byte received. `answerBytes` is the answer's length.
    void expectReadAnswer(int answerBytes);
    // A complete answer failed its check (length or sum): the request goes out again as soon as the
    // line has been quiet for a few byte times (after a repeat: until it is quiet as above).
    void answerFailedCheck();
    // An answer to the request just sent was taken: teaches the latency margin (only from a request sent
    // once) and ends the back-off.
    void answerTaken();
    // Whether the answer in rxBuffer may be believed now: it is all that arrived since its request went
    // out (or, for data, the first of queued copies), and, when `needQuiet` or its request went out more
    // than once, no byte has followed it for the quiet gap. An end mark or an "empty" answer asks for the
    // quiet: a slice of answers queued behind each other may look like one. While it may not be believed yet,
    // the reply handler runs again once the line has been quiet that long; a buffer holding more than the
    // answer counts as a failed check.
    bool answerAlone(bool needQuiet);
    // Bytes of an answer are arriving: some are in the buffer and the last came within the quiet gap.
    // The wait running out does not send the request again meanwhile.
    bool answerArriving() const;
    // The pause between two bytes of one answer the engine waits out before it counts the answer
    // as ended (pieces from a loaded adapter come up to about 12 ms apart).
    int quietGapMs() const;
    // Sends what waits for a quiet line and lets every byte written leave the port, waiting at most
    // `boundMs`. True when all of it went out on a quiet line; false when the line did not go quiet in
    // time (what waited is then written all the same).
    bool flushLine(int boundMs = kFlushBoundMs);
    static constexpr int kFlushBoundMs = 6000;
    // The margin over the wire time learnt so far, in milliseconds (-1 before the first answer).
    int latencyMarginMs() const { return m_latencySamples > 0 ? marginMs() : -1; }
    // The factor the read wait is multiplied by (1, doubling after each repeat, at most 16).
    int backoff() const { return m_backoff; }
    // Milliseconds a number of bytes takes on the line at the current rate (ten bit times a byte).
    double wireMs(int bytes) const;

    // --- entry points ---
    void adasTimer();                  // one tick of any of the tick timers
    void AsynComm321RxChar(int count); // received-byte notification with the bytes waiting
    void runCommandStep();
    void sendReadByte();
    void sendWriteByte();
    void resetReceive();
    // Opens the port for a frame sent outside a command (developer frames); the tick closes it again
    // once the wait has run out.
    void openPortNow() {
        if (!portActive) openPort();
    }
    void setNormalRate();
    void setHighRate();
    bool highRate() const;
    // The normal-rate announcement that precedes a switch to 256000 baud; the next step switches.
    void sendRateSwitch();
    // High rate is used only over USB with a firmware at least `minVersion`.
    bool highRateAllowed(int minVersion) const;
    // Voice and firmware blocks: a firmware below 82 takes them raw, without the block frame header;
    // from 86 on they may go at the high rate.
    bool rawBlocks() const;
    static constexpr int kBlockFrameVersion = 82;
    static constexpr int kBlockHighRateVersion = 86;

    // --- actions of the module window ---
    void startRead();                              // "Olvasás" (BitBtn2, Olvass1)
    void startWrite();                             // "Elküldés" (BitBtn1, rs1)
    void startPstnSend();                          // "PSTN send" (Button5): image bytes 94 and 95
    void startVersionQuery(bool fromMenu = false); // command 99
    void startClockSync();                         // "Szinkronizálás" (Button12): command 210 on its own
    // Asks whether the window may close; false keeps it open.
    bool confirmClose();
    // Shows "Modul firmware verzió: x.y" once when pending (called by the tick).
    QString versionText() const;

    // --- helpers for the command files ---
    // Sends a frame and starts a fresh answer.
    void send(const QByteArray& frame);
    void sendCommandFrame(int b0, int b1, int b2, int b3);
    // Block frame: header [payload sum, 0xF6, high, low, check bytes] and 256 payload bytes.
    void sendBlock(int pageHigh, int pageLow, const QByteArray& payload);
    // Page read [0x00, 0xF7, page low, page high].
    void sendPageRead(int page);
    // Counts one send of a block transfer; at the limit ends the transfer and returns false.
    bool countSend();
    // Reply checks on the bytes received so far.
    // A byte-read answer [0xAB, x, address low, value] to the request just sent: stores the value at
    // `blockIndex` of `target`, advances blockIndex, byteAddress and bytesRemaining and resets the
    // receive buffer. False (nothing stored) while no valid answer to this request has arrived.
    bool acceptByteReply(std::uint8_t* target, int targetSize);
    bool replyFrame();      // exactly six bytes with good check bytes; sets waitTicks 5
    bool pageAnswer();      // exactly 257 bytes whose last is the sum of the others
    bool acknowledgement(); // exactly one byte equal to the payload sum just sent
    // Copies of one answer queued behind each other, as a busy module answers every send of a repeated
    // request, all that arrived since the last send: true when rxBuffer holds `size`-byte copies of its
    // first `size` bytes; `complete` false while the last copy is still arriving.
    bool queuedCopies(int size, bool* complete) const;
    // For an answer longer than `size`: queued copies (complete) leave the first in the buffer and
    // true; anything else counts as a failed check (false).
    bool takeFirstCopy(int size);
    std::uint8_t rx(int i) const { return static_cast<std::uint8_t>(rxBuffer[i]); }
    QByteArray imagePage(int page, int area) const; // area: PageArea as int
    void storePage(int page, int area);             // the 256 received bytes into the image

    // Status bar panel 0..4 of the module window.
    void setPanel(int panel, const QString& text);
    QString panel(int panel) const;
    QString msg(i18n::MessageKey key, const QString& hungarian) const;
    // `msg` for the functions that take a lookup.
    MessageLookup lookup() const {
        return [this](i18n::MessageKey key, const QString& hungarian) { return msg(key, hungarian); };
    }

    // Progress bar kijelzo and the door-phone gauge: both get the range and position; the gauge is
    // shown only when asked (a read leaves showing it to the door-phone window).
    void showProgress(int maximum, int position = 0, bool showDoorPhoneGauge = true);
    void advanceProgress(bool doorPhoneToo = true);
    void hideProgress();
    void setTransferButtonsEnabled(bool enabled);

    // Ends a transfer: buttons, progress, status text, signal.
    void finishTransfer(bool ok, const QString& statusText);
    // A block transfer that got no answer: panel 3 "ERROR", message "ERROR Communication".
    void failCommunication();
    void readComplete();

    // --- verify after write (WriteVerify.cpp) ---
    // After the clock command of a full write, the pages just written are read back into a copy of the
    // sent image and compared with what was sent; the bytes the module keeps for itself (75, 254, 255,
    // and 384..399 unless the brand may be written) are not compared.
    bool verifyAfterWrite = false; // the setting "VerifyWrite", or `write --verify`
    bool fullWrite = false;        // the write under way is a full "Elküldés" (not "PSTN send")
    QByteArray sentImage;          // the image as the last full write sent it (kept when verifying)
    QByteArray readBackImage;      // the sent image with what was read back over it
    QList<int> verifyPages;        // pages still to read back (configuration pages 0x00..0x60 first)
    QList<int> verifyMismatches;   // image addresses whose byte read back differs from the one sent
    // The clock reply of a write: finishes it, or starts the read-back of a full write.
    void writeComplete();
    void startVerify();

    // --- live transfers (LiveTransfer.cpp) ---
    // Reads the listed pages or bytes into imageBuffer (command 150); transferFinished ends it.
    void startLiveRead(const QList<MemoryUnit>& units);
    // Writes the listed pages or bytes from imageBuffer (command 151) and, with `readBack`, reads them
    // back into a copy of what was sent (readBackImage) and compares (152): transferFinished ends it,
    // with liveWriteDone when the module holds what was sent, verifyFailed when it does not.
    void startLiveWrite(const QList<MemoryUnit>& units, bool readBack);
    bool liveReadBack = false;
    QList<MemoryUnit> liveUnits;   // units still to move
    QList<MemoryUnit> liveWritten; // units the module has acknowledged in the live write under way
    // "Changes sent: N pages written." for the units written.
    QString liveDoneText() const;

    // Clock frame: [0x00, 0xFC, 0x00, 0x00], check bytes, date "yyMMdd" and time "hhmmss".
    static QByteArray clockFrame(const QDateTime& now);
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

signals:
    // A read, a write, a clock synchronisation or a failure has ended; `text` is the status text.
    void transferFinished(bool ok, const QString& text);
    void versionReceived(int firmwareVersion);
    void statusRecordShown();
    // A full read ended well; the image is decoded into the settings.
    void fullReadDone();
    // A full write (with its read-back, when asked) ended well.
    void fullWriteDone();
    // The read-back after a write differs from what was sent (see verifyMismatches).
    void verifyFailed();
    // A live write ended well (read back and found as sent, when asked).
    void liveWriteDone();
    // Event log readout ended (end mark or record limit); signal history readout ended.
    void eventLogFinished();
    void historyFinished();
    // Points from index `first` on were added to historyPoints.
    void historyPointsAdded(int first);
    // Command 82: what the module sent while monitoring, as received.
    void monitorTextReceived(const QByteArray& bytes);

private:
    void openPort();
    void onDeviceLost();
    void defaultReply();
    void writeFrame(const QByteArray& frame);
    void applyRate(int baud);
    void startSettling();
    void endSettling();
    void checkLineTimers();
    void earlyResend();
    int marginMs() const;
    qint64 nowMs() const { return lineClockMs(); }

    // Line timing state (see lineSettling, expectReadAnswer, answerFailedCheck).
    QElapsedTimer m_lineClock;
    bool m_stepByTick = false;     // the running step was started by the tick (the wait ran out)
    bool m_repeated = false;       // the request on the line went out again after its wait ran out
    int m_sendsOfRequest = 0;      // sends of the request on the line
    qint64 m_sentAt = 0;           // when the request on the line was written
    int m_sentBytes = 0;           // its length
    int m_rxSinceSend = 0;         // bytes received since
    int m_readAnswerBytes = 0;     // length of the read answer awaited (0: not a read)
    qint64 m_readDeadline = -1;    // when the read is asked again (-1: the tick count decides)
    qint64 m_earlyResendAt = -1;   // when a failed complete answer is followed by the repeat
    qint64 m_lastRxAt = -1;        // when the last bytes arrived
    qint64 m_holdSince = -1;       // a step held back while an answer arrives, since
    qint64 m_confirmAt = -1;       // when the answer waiting for a quiet line is handled again
    bool m_quietConfirmed = false; // the reply handler runs for an answer the quiet confirmed
    int m_backoff = 1;             // the read wait's factor (doubles after each repeat)
    bool m_settling = false;
    bool m_settleCapped = false; // the last settling ended without a quiet line
    qint64 m_settleUntil = 0;
    qint64 m_settleLimit = 0;
    int m_settleMs = 0;
    struct Held {
        QByteArray frame; // a frame to write, or
        int baud = 0;     // a rate to set (after the frames before it have left)
    };
    QList<Held> m_held; // what waits for the quiet line, in order
    int m_heldBaud = 0; // the rate the held actions end at (0: none)
    double m_latencyAvg = 0;
    double m_latencyDev = 0;
    int m_latencySamples = 0;
    QTimer m_lineTimer;

    ModuleData& m_module;
    CommPort& m_port;
    SettingsStore& m_settings;
    Dialogs& m_dialogs;
    FormModel m_status{"TQ7Form2"};
    FormModel m_eventLog{"Tq7Form5"};
    CommandTable m_commands;
    QTimer m_adas;
    QTimer m_secondTimers;
    int m_normalTickMs = 50;
};

// Binds the engine to the configuration image codec (EncodeImage / DecodeImage).
void bindImageCodec(Engine& engine);

// Declares the controls of the module status window TQ7Form2.
void declareStatusWindow(FormModel& form);
// Declares the controls of the event log window Tq7Form5.
void declareEventLogWindow(FormModel& form);

} // namespace kt
