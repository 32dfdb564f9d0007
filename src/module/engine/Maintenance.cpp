// Maintenance and test commands: 10, 20/21 (pass-through), 29/30 and 39/40 (SIM phone book), 35-38
// (SIM PIN switch-off), 50 (SMS centre), 70 (output test), 81 (monitor off, ends pass-through), 115/116
// (own-memory list), 120/121 (PC security code), 130 (balance), 190, 200, 250, 260, 270, 280/281, 290,
// 300-302, 320-326 (GSM information) and 100000.
//
// The commands behind pass-through (21 and everything the GSM chip answers) are the rows of one table,
// kAtSteps: the AT line, its wait, the answer it waits for (the echo letters and minimum bytes, or "OK"
// at a position), the field the answer fills and the command that follows. One step function and one
// reply function walk it; the few steps with logic of their own (phone book entries, the balance
// answer, the PIN countdown) name it in the row.
//
// Answers of the GSM chip start with the echo of the AT line; positions count from its first byte.
// One helper (AtReply) answers the questions every pass-through command asks: is this the echo of my
// line, has "OK" arrived at a position or at the end, has the chip said "ERROR".

#include "module/engine/Maintenance.h"

#include "form/Dialogs.h"
#include "form/Settings.h"
#include "link/Frame.h"
#include "module/config/AtText.h"
#include "module/config/Encodings.h"
#include "module/config/ImageTables.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"
#include "module/engine/PageMap.h"

#include <algorithm>

namespace kt {

namespace {

constexpr int kOwnListFirstPage = 0x3600;
constexpr int kOwnListEndPage = 0x3A00; // pages 0x3600, 0x3610 ... 0x39F0
constexpr int kPcCodePage = 0x60;
constexpr int kPcCodeOffset = 192;
constexpr int kPhonebookLimit = 250;
constexpr int kPhonebookGapEnd = 21; // gaps are skipped below this index
constexpr int kBalanceTextStart = 29;

// What has arrived of the chip's answer to the AT line just sent.
class AtReply {
public:
    explicit AtReply(const Engine& e) : m_bytes(e.rxBuffer.constData(), e.rxCount) {}
    // Bytes 3..6 are the four letters after "AT+" of the line sent.
    bool echoIs(const char* letters) const { return m_bytes.mid(3, 4) == letters; }
    bool textAt(int pos, const char* text) const {
        return m_bytes.mid(pos, qsizetype(qstrlen(text))) == text;
    }
    bool okAt(int pos) const { return textAt(pos, "OK"); }
    bool endsWithOk() const { return m_bytes.endsWith("OK\r\n"); }
    bool error() const { return m_bytes.contains("ERROR"); }
    int size() const { return int(m_bytes.size()); }
    // From `first` up to the first CR, at most up to byte `last`.
    QString field(int first, int last) const {
        QByteArray t = m_bytes.mid(first, last - first + 1);
        if (const int cr = int(t.indexOf('\r')); cr >= 0) t.truncate(cr);
        return fromAnsi(t);
    }
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

MaintenanceState& st(Engine& e) {
    return e.maint;
}

void finish(Engine& e, int command, bool ok, const QString& text) {
    emit e.maint.finished(command, ok, text);
}

// Sets the command; the first step follows at once on an open port, else at the next tick.
void begin(Engine& e, int command) {
    const bool busy = e.portActive;
    e.currentCommand = command;
    e.waitTicks = 0;
    if (busy) e.runCommandStep();
}

// A text for an AT line was refused: nothing is sent, the reason is shown and reported.
bool refuse(Engine& e, int command, const QString& text) {
    e.setPanel(3, text);
    e.dialogs().message(text);
    finish(e, command, false, text);
    return false;
}

QString atProblem(const Engine& e, const QString& number, const QString& text) {
    if (const auto p = checkAtNumber(number); p != AtTextProblem::None)
        return atNumberProblemText(p, e.lookup());
    if (const auto p = checkAtText(text); p != AtTextProblem::None) return atTextProblemText(p, e.lookup());
    return {};
}

QString balanceCodeOf(Engine& e) {
    QString code = e.maint.balanceCode;
    if (code.isEmpty()) code = e.settings().read("BalanceCode");
    if (code.isEmpty()) code = QStringLiteral("*102#");
    return code;
}

QString testSmsText(const Engine& e) {
    return e.msg("msgTestSmsText", QStringLiteral("Teszt SMS"));
}

QString digits3(int index) {
    // The index as four zero-padded digits, of which the last three are sent.
    return QStringLiteral("%1").arg(index, 4, 10, QLatin1Char('0')).right(3);
}

// --- 10, 70, 190, 200, 250, 100000: plain frames ---------------------------------------------------

void stepHeartbeat(Engine& e) {
    e.sendCommandFrame(0x02, 0x04, 0x10, 0x01);
    e.currentCommand = 0;
    finish(e, 10, true, {});
}

void stepOutputTest(Engine& e) {
    e.sendCommandFrame(st(e).outputNumber, 0xF3, 0x00, 0x00);
}

void replyOutputTest(Engine& e) {
    if (!e.replyFrame()) return;
    if (e.rx(0) == 0xAB && e.rx(1) == 0xAC) {
        e.currentCommand = 0;
        finish(e, 70, true, {});
    }
    e.resetReceive();
}

void stepTestCall(Engine& e) {
    e.sendCommandFrame(0x00, 0xF1, e.blockIndex & 0xFF, (e.blockIndex >> 8) & 0xFF);
    e.currentCommand = 0;
    finish(e, 190, true, {});
}

void stepRestart(Engine& e) {
    e.sendCommandFrame(0x00, 0xFF, 0xAA, 0x00);
    e.currentCommand = 0;
    finish(e, 200, true, {});
}

void stepRegEnd(Engine& e) {
    e.sendCommandFrame(0x00, 0x01, 0x4B, 0xBB);
}

void replyRegEnd(Engine& e) {
    if (!e.replyFrame()) return;
    if (e.rx(0) == 0xAB) {
        FormModel& s = e.statusWindow();
        const QString text = e.msg("msgRegOk", QStringLiteral("REG ok"));
        if (s.has("StatusBar1")) s.setItem("StatusBar1", 1, text);
        e.currentCommand = 0;
        finish(e, 250, true, text);
    }
    e.resetReceive();
}

void stepSend256(Engine& e) {
    // The developer's block test: byte 0 is 0x00 instead of the payload sum.
    QByteArray frame = buildFrame(0x00, 0xF6, 0x30, 0x00);
    frame.append(QByteArray(kPageSize, char(0x01)));
    e.savedBlockFrame = frame;
    e.send(frame);
    e.currentCommand = 0;
}

// --- 20: stop the GSM program, the first step of pass-through --------------------------------------

void stepStopGsm(Engine& e) {
    // The fourth byte carried a left-over image byte in the past; the module does not read it.
    e.sendCommandFrame(0x00, 0xFD, 0x00, 0x00);
    e.setPanel(3, e.msg("msgGsmProgramStop", QStringLiteral("GSM program leállítása...")));
}

void replyStopGsm(Engine& e) {
    if (!e.replyFrame()) return;
    if (e.rx(0) == 0xAB && e.rx(1) == 0xAC) {
        e.currentCommand = 21;
        e.setPanel(3, e.msg("msgGsmModemMode", QStringLiteral("GSM modem üzemmód")));
    }
    e.resetReceive();
}

// --- 81: monitor off, the end of every pass-through function ---------------------------------------

void stepMonitorOff(Engine& e) {
    e.sendCommandFrame(0x00, 0xFB, 0x00, 0x00);
}

void replyMonitorOff(Engine& e) {
    if (!e.replyFrame()) return;
    if (e.rx(0) == 0xAB && e.rx(1) == 0xAC) {
        e.rxCount = 0;
        e.send(leavePassThroughFrame());
        e.currentCommand = 0;
        finish(e, 81, true, {});
        return;
    }
    e.resetReceive();
}

// --- the own parts of the pass-through steps -------------------------------------------------------

// The texts the steps show in status panel 3 (and report when a function ends with them).
struct Text {
    i18n::MessageKey key;
    const char* hungarian;
};

constexpr Text kRouteText{"msgGsmRoute", "GSM útvonal beállítása..."};
constexpr Text kModemOkText{"msgGsmModemOk", "GSM modem rendben!"};
constexpr Text kEntryReadText{"msgPhonebookReading", "GSM telefonkönyv olvasás..."};
constexpr Text kPinRunningText{"msgPinOffInProgress", "SIM PIN kód kikapcsolása folyamatban..."};
constexpr Text kPinOkText{"msgPinOk", "PIN kód rendben!"};
constexpr Text kPinOffText{"msgPinOff", "PIN kód kikapcsolva!"};
constexpr Text kTestSendText{"msgTestSend", "Test send..."};
constexpr Text kSmsSendingText{"msgTestSmsSending", "Teszt SMS küldése"};

QString say(const Engine& e, const Text& t) {
    return e.msg(t.key, QString::fromUtf8(t.hungarian));
}

// 29, 30: SIM phone book read.

void endPhonebookRead(Engine& e) {
    FormModel& f = e.module().form;
    f.setVisible("ProgressBar1", false);
    const QString text = e.msg("msgPhonebookReadDone", QStringLiteral("GSM telefonkönyv olvasás kész!"));
    e.setPanel(3, text);
    f.setEnabled("BitBtn5", true);
    f.setEnabled("BitBtn6", true);
    // Back to the module's own GSM program, as every other pass-through function ends: monitor off and
    // the leave frame (81).
    e.currentCommand = 81;
    e.waitTicks = 0;
    finish(e, 30, true, text);
}

void firstEntry(Engine& e) {
    st(e).phonebookIndex = 1;
}

void advanceProgressBar(FormModel& f, const char* bar) {
    f.setValue(bar, f.value(bar) + 1);
}

// The text inside the first pair of double quotes from `from`, at most `max` characters; `end` gets
// the position after the closing quote (-1 when the pair is not complete).
QByteArray quoted(const QByteArray& b, int from, int skipLimit, int max, int* end) {
    *end = -1;
    const int open = int(b.indexOf('"', from));
    if (open < 0 || open - from > skipLimit) return {};
    const int close = int(b.indexOf('"', open + 1));
    if (close < 0) return {};
    *end = close + 1;
    return b.mid(open + 1, std::min(close - open - 1, max));
}

QString replyPhonebookEntry(Engine& e, const AtReply& r) {
    MaintenanceState& s = st(e);
    FormModel& f = e.module().form;
    if (r.textAt(14, "OK\r\n") || r.textAt(14, "ER")) {
        // An empty or missing entry: gaps are skipped among the first 20, then one ends the list.
        e.resetReceive();
        ++s.phonebookIndex;
        advanceProgressBar(f, "ProgressBar1");
        if (s.phonebookIndex < kPhonebookGapEnd)
            e.runCommandStep();
        else
            endPhonebookRead(e);
        return {};
    }
    const QByteArray& b = r.bytes();
    int pairs = 0;
    for (int i = 0; i + 1 < b.size(); ++i)
        if (b[i] == '\r' && b[i + 1] == '\n') ++pairs;
    if (pairs < 3) return {};
    const int br = int(b.indexOf("BR:"));
    if (br < 0) return {};
    int end = -1;
    const QByteArray number = quoted(b, br + 3, int(b.size()), 32, &end);
    if (end < 0) return {};
    int nameEnd = -1;
    const QByteArray name = quoted(b, end, 8, 32, &nameEnd);
    // The entry goes to the row of its SIM position: a gap stays an empty row, so a write of the grid
    // (which skips empty rows) puts every entry back where it was.
    s.phonebookRow = s.phonebookIndex;
    f.setRowCount("StringGrid1", std::max(f.rowCount("StringGrid1"), s.phonebookRow + 1));
    f.setCell("StringGrid1", s.phonebookRow, 1, fromAnsi(number));
    f.setCell("StringGrid1", s.phonebookRow, 2, fromAnsi(name));
    ++s.phonebookRow;
    f.setRowCount("StringGrid1", s.phonebookRow);
    e.resetReceive();
    advanceProgressBar(f, "ProgressBar1");
    ++s.phonebookIndex;
    if (s.phonebookIndex >= kPhonebookLimit) {
        endPhonebookRead(e);
        return {};
    }
    e.runCommandStep();
    return {};
}

// 39, 40: SIM phone book write. Each step of 40 sends the next entry with a number, or ends.

void writeEntry(Engine& e) {
    MaintenanceState& s = st(e);
    FormModel& f = e.module().form;
    const auto number = [&f](int row) {
        return row < f.rowCount("StringGrid1") ? f.cell("StringGrid1", row, 1) : QString();
    };
    while (s.phonebookIndex < kPhonebookLimit && number(s.phonebookIndex).isEmpty()) {
        ++s.phonebookIndex;
        advanceProgressBar(f, "ProgressBar1");
    }
    if (s.phonebookIndex >= kPhonebookLimit) {
        f.setVisible("ProgressBar1", false);
        e.currentCommand = 0;
        const QString text =
            e.msg("msgPhonebookWriteDone", QStringLiteral("GSM Telefonkönyv beírás sikeres!"));
        e.setPanel(3, text);
        f.setEnabled("BitBtn6", true);
        finish(e, 40, true, text);
        return;
    }
    QString name = f.cell("StringGrid1", s.phonebookIndex, 2).left(16);
    if (name.isEmpty()) name = QStringLiteral("SIM%1").arg(s.phonebookIndex);
    const QByteArray line = "AT+CPBW=" + digits3(s.phonebookIndex).toLatin1() + ",\"" +
                            toAnsi(number(s.phonebookIndex)) + "\",129,\"" + toAnsi(name) + "\"\r";
    e.setPanel(3, e.msg("msgPhonebookWriting", QStringLiteral("GSM telefonkönyv beírás...")));
    e.resetReceive();
    e.send(line);
}

QString nextEntry(Engine& e, const AtReply&) {
    MaintenanceState& s = st(e);
    FormModel& f = e.module().form;
    ++s.phonebookIndex;
    if (s.phonebookIndex < f.rowCount("StringGrid1")) f.setIndex("StringGrid1", s.phonebookIndex);
    advanceProgressBar(f, "ProgressBar1");
    return {};
}

// 35-38: SIM PIN switch-off. 36 and 38 count their steps down while the answer is awaited.

void pinCountdown50(Engine& e) {
    st(e).pinCountdown = 50;
}

void pinCountdown10(Engine& e) {
    st(e).pinCountdown = 10;
}

void pinFailed(Engine& e, int command) {
    const QString text =
        e.msg("msgPinOffFailed", QStringLiteral("SIM PIN kód kikapcsolás sikertelen, próbálja újra..."));
    e.setPanel(3, text);
    e.currentCommand = 0;
    const QString error = e.msg("msgPinError", QStringLiteral("PIN kód hiba"));
    e.dialogs().message(error);
    finish(e, command, false, error);
}

void pinTick(Engine& e) {
    if (--st(e).pinCountdown <= 0) pinFailed(e, e.currentCommand);
}

// 50: SMS centre.

QString smsCentreSet(Engine& e, const AtReply&) {
    const QString text = e.msg("msgSmsCentreDone", QStringLiteral("Sikeres bejegyzés"));
    st(e).smsCentre.setCaption("Label2", text);
    return text;
}

// 130: prepaid balance.

void stepBalance(Engine& e) {
    // The first step dials with an empty buffer: bytes left over from the pass-through set-up (the
    // end of its "OK" split over two reads) are no answer to the balance code.
    if (!st(e).balanceDialled || e.rxCount < 2) {
        st(e).balanceDialled = true;
        e.resetReceive();
        e.send("ATD" + toAnsi(balanceCodeOf(e)) + ";\r\n");
        e.waitTicks = 300;
        return;
    }
    FormModel& m = st(e).message;
    const QString text = balanceText(e.rxBuffer.left(e.rxCount));
    m.setText("Memo1", m.text("Memo1") + text);
    m.setCaption("Panel1", e.msg("msgBalanceDone", QStringLiteral("Sikeresen végrehajtva...")));
    m.setChecked("Panel1", true); // green
    e.rxCount = 0;
    e.currentCommand = 81;
    finish(e, 130, true, text);
}

QString replyBalance(Engine& e, const AtReply&) {
    // The answer is collected across ticks; once it is long enough the step shows it soon.
    if (e.rxCount > 50) e.waitTicks = 10;
    return {};
}

// 290: IMEI; 320: the IMEI of the GSM information is kept too.

QString showImei(Engine& e, const AtReply& r) {
    // The 15 digits are bytes 10 to 24; byte 25 is the CR after them.
    st(e).imei = r.field(10, 24);
    e.dialogs().message(e.msg("msgImeiPrefix", QStringLiteral("IMEI szám: ")) + st(e).imei);
    return st(e).imei;
}

QString keepImei(Engine& e, const AtReply&) {
    st(e).imei = st(e).gsmInfo.text("Edit4");
    return {};
}

// 302: leave pass-through.

void sendLeaveFrame(Engine& e) {
    e.send(leavePassThroughFrame());
}

// --- the pass-through steps ------------------------------------------------------------------------

// What an AT line carries between its fixed parts.
enum class Input {
    None,
    Index,   // the SIM phone-book entry as three digits
    Pin,     // the SIM PIN
    Number,  // the number of the test call or test SMS
    Centre,  // the SMS centre number of the SMS centre window
    SmsText, // the text of the test SMS
};

// What a step sends: `text`, the input, then `after` (none: the step only waits or does its own part).
struct AtLine {
    const char* text = nullptr;
    Input input = Input::None;
    const char* after = "";
};

QByteArray lineOf(Engine& e, const AtLine& l) {
    QByteArray line = l.text;
    switch (l.input) {
    case Input::None:
        break;
    case Input::Index:
        line += digits3(st(e).phonebookIndex).toLatin1();
        break;
    case Input::Pin:
        line += toAnsi(st(e).simPin);
        break;
    case Input::Number:
        line += toAnsi(st(e).testNumber);
        break;
    case Input::Centre:
        line += toAnsi(st(e).smsCentre.text("Edit1"));
        break;
    case Input::SmsText:
        line += toAnsi(testSmsText(e));
        break;
    }
    return line + l.after;
}

// The answer a step waits for.
struct Answer {
    enum Kind { None, OkAt, EndsWithOk, Echo, Own };
    Kind kind = None;
    const char* letters = ""; // Echo: the four letters after "AT+" (bytes 3 to 6)
    int at = 0;               // OkAt: the byte "OK" starts at; Echo: the minimum of bytes
    int exactly = 0;          // OkAt: the number of bytes the answer must have (0: any)
    bool refusable = false;   // "ERROR" from the chip ends the function as failed (the SIM PIN)
};

// The step has no answer of its own: the row moves on from the step.
constexpr Answer none() {
    return {};
}
constexpr Answer okAt(int at, int exactly = 0) {
    return {.kind = Answer::OkAt, .at = at, .exactly = exactly};
}
constexpr Answer endsWithOk() {
    return {.kind = Answer::EndsWithOk};
}
constexpr Answer echo(const char* letters, int minimum) {
    return {.kind = Answer::Echo, .letters = letters, .at = minimum};
}
// The row's `taken` function reads the answer itself.
constexpr Answer own() {
    return {.kind = Answer::Own};
}
constexpr Answer orError(Answer a) {
    a.refusable = true;
    return a;
}

// The GSM information field an answer fills: bytes `first` up to the first CR, at most to `last`; a
// flag field shows "Enabled" when byte `first` is "1", else "Disabled".
struct Field {
    const char* name = nullptr;
    int first = 0;
    int last = 0;
    bool flag = false;
};

// How the next command follows the answer (or the step of a row without one): after the wait or at
// once, the receive buffer cleared first or kept.
enum class Go { Wait, ClearWait, Now, ClearNow };

constexpr int kFollowUp = -1; // next: the function's own first command (`followUpCommand`)

// One row of the table. Rows whose answer is `own` leave the answer to `taken`; their `next` names
// where that part goes.
struct AtStep {
    int code;
    AtLine line;       // sent by the step
    int wait;          // waitTicks after the step (0: the prologue's)
    const Text* panel; // panel 3 while the step runs
    Answer answer;
    Field field;
    int next; // the command after the answer; 0: the function ends (finished)
    Go go;
    int then;         // waitTicks after the answer (0: left)
    const Text* said; // panel 3 after the answer; also the function's closing text
    // The step's own part, after sending.
    void (*own)(Engine&);
    // The answer's own part, once `next` is set; its text, when not empty, closes the function.
    QString (*taken)(Engine&, const AtReply&);
};

// clang-format off
constexpr AtStep kAtSteps[] = {
//   code  line sent: text, input, after                  wait panel             answer                 field                    next       go             then said              own             taken
    // Pass-through set-up: the path check after 20; its OK goes to the function's first command.
    {21,  {"AT\r"},                                         50,  &kRouteText,      okAt(5),               {},                      kFollowUp, Go::ClearWait, 5,   &kModemOkText,    nullptr,        nullptr},
    // SIM phone book read.
    {29,  {"AT+CPBS=\"SM\"\r\n"},                           20,  nullptr,          none(),                {},                      30,        Go::Wait,      0,   nullptr,          firstEntry,     nullptr},
    {30,  {"AT+CPBR=", Input::Index, "\r"},                 0,   &kEntryReadText,  own(),                 {},                      30,        Go::Wait,      0,   nullptr,          nullptr,        replyPhonebookEntry},
    // SIM PIN switch-off: 36 and 38 count their steps down until the answer comes.
    {35,  {"AT+CPIN=\"", Input::Pin, "\"\r"},               0,   &kPinRunningText, none(),                {},                      36,        Go::Wait,      0,   nullptr,          pinCountdown50, nullptr},
    {36,  {},                                               0,   nullptr,          orError(okAt(17)),     {},                      37,        Go::Wait,      10,  &kPinOkText,      pinTick,        nullptr},
    {37,  {"AT+CLCK=\"SC\",0,\"", Input::Pin, "\"\r"},      0,   &kPinRunningText, none(),                {},                      38,        Go::Wait,      0,   nullptr,          pinCountdown10, nullptr},
    {38,  {},                                               0,   nullptr,          orError(okAt(24, 28)), {},                      0,         Go::Wait,      0,   &kPinOffText,     pinTick,        nullptr},
    // SIM phone book write: 40 sends the next entry with a number, or ends.
    {39,  {"AT+CPBS=\"SM\"\r\n"},                           30,  nullptr,          endsWithOk(),          {},                      40,        Go::ClearNow,  0,   nullptr,          nullptr,        nullptr},
    {40,  {},                                               40,  nullptr,          endsWithOk(),          {},                      40,        Go::ClearNow,  0,   nullptr,          writeEntry,     nextEntry},
    // SMS centre; prepaid balance (its step dials, later shows the answer and goes to 81).
    {50,  {"AT+CSCA=\"", Input::Centre, "\",145\r\n"},      20,  nullptr,          endsWithOk(),          {},                      0,         Go::ClearWait, 0,   nullptr,          nullptr,        smsCentreSet},
    {130, {},                                               0,   nullptr,          own(),                 {},                      81,        Go::Wait,      0,   nullptr,          stepBalance,    replyBalance},
    // Test call and test SMS.
    {260, {"ATD", Input::Number, "\r"},                     0,   nullptr,          none(),                {},                      0,         Go::Wait,      0,   &kTestSendText,   nullptr,        nullptr},
    {270, {"ATD", Input::Number, ";\r"},                    0,   nullptr,          none(),                {},                      0,         Go::Wait,      0,   &kTestSendText,   nullptr,        nullptr},
    {280, {"AT+CMGS=\"", Input::Number, "\"\r"},            0,   nullptr,          none(),                {},                      281,       Go::Now,       0,   nullptr,          nullptr,        nullptr},
    {281, {"", Input::SmsText, "\x1A"},                     0,   nullptr,          none(),                {},                      0,         Go::Wait,      0,   &kSmsSendingText, nullptr,        nullptr},
    // IMEI; GSM reset: ATZ, AT+COLP=0, leave pass-through.
    {290, {"AT+CGSN\r"},                                    0,   nullptr,          echo("CGSN", 28),      {},                      0,         Go::Wait,      0,   nullptr,          nullptr,        showImei},
    {300, {"ATZ\r"},                                        0,   nullptr,          okAt(6),               {},                      301,       Go::Now,       0,   nullptr,          nullptr,        nullptr},
    {301, {"AT+COLP=0\r"},                                  0,   nullptr,          okAt(12),              {},                      302,       Go::Now,       0,   nullptr,          nullptr,        nullptr},
    {302, {},                                               0,   nullptr,          none(),                {},                      0,         Go::Wait,      0,   nullptr,          sendLeaveFrame, nullptr},
    // GSM information window.
    {320, {"AT+CGSN\r"},                                    20,  nullptr,          echo("CGSN", 28),      {"Edit4", 10, 24},       321,       Go::ClearWait, 1,   nullptr,          nullptr,        keepImei},
    {321, {"AT+CGMR\r"},                                    20,  nullptr,          echo("CGMR", 41),      {"Edit2", 10, 50},       322,       Go::ClearWait, 1,   nullptr,          nullptr,        nullptr},
    {322, {"AT+SJDR?\r"},                                   20,  nullptr,          echo("SJDR", 16),      {"Edit3", 18, 18, true}, 323,       Go::ClearWait, 1,   nullptr,          nullptr,        nullptr},
    {323, {"AT+CIMI\r"},                                    20,  nullptr,          echo("CIMI", 28),      {"Edit5", 10, 50},       324,       Go::ClearWait, 1,   nullptr,          nullptr,        nullptr},
    {324, {"AT+CSCA?\r"},                                   20,  nullptr,          echo("CSCA", 41),      {"Edit6", 19, 50},       325,       Go::ClearWait, 1,   nullptr,          nullptr,        nullptr},
    {325, {"AT+CBAND?\r"},                                  20,  nullptr,          echo("CBAN", 26),      {"Edit7", 20, 60},       326,       Go::ClearWait, 1,   nullptr,          nullptr,        nullptr},
    {326, {"AT+COPS?\r"},                                   20,  nullptr,          echo("COPS", 26),      {"Edit8", 20, 60},       0,         Go::ClearWait, 1,   nullptr,          nullptr,        nullptr},
};
// clang-format on

bool accepts(const Answer& a, const AtReply& r) {
    switch (a.kind) {
    case Answer::OkAt:
        return r.okAt(a.at) && (a.exactly == 0 || r.size() == a.exactly);
    case Answer::EndsWithOk:
        return r.endsWithOk();
    case Answer::Echo:
        return r.echoIs(a.letters) && r.size() >= a.at;
    case Answer::None:
    case Answer::Own:
        break;
    }
    return false;
}

// After the answer (or the step of a row without one): the next command, the row's own part, the
// texts, the wait, the buffer, and the end of the function or the next step at once.
void moveOn(Engine& e, const AtStep& s, const AtReply& r) {
    e.currentCommand = s.next == kFollowUp ? e.followUpCommand : s.next;
    QString text = s.taken ? s.taken(e, r) : QString();
    if (s.said) {
        text = say(e, *s.said);
        e.setPanel(3, text);
    }
    if (s.then) e.waitTicks = s.then;
    if (s.go == Go::ClearWait || s.go == Go::ClearNow) e.resetReceive();
    if (s.next == 0)
        finish(e, s.code, true, text);
    else if (s.go == Go::Now || s.go == Go::ClearNow)
        e.runCommandStep();
}

void stepAt(Engine& e, const AtStep& s) {
    if (s.line.text) e.send(lineOf(e, s.line));
    if (s.panel) e.setPanel(3, say(e, *s.panel));
    if (s.wait) e.waitTicks = s.wait;
    if (s.own) s.own(e);
    if (s.answer.kind == Answer::None) moveOn(e, s, AtReply(e));
}

void replyAt(Engine& e, const AtStep& s) {
    const AtReply r(e);
    if (s.answer.kind == Answer::Own) {
        s.taken(e, r);
        return;
    }
    if (s.answer.refusable && r.error()) {
        pinFailed(e, s.code);
        return;
    }
    if (!accepts(s.answer, r)) return;
    if (const Field& f = s.field; f.name) {
        const QString text =
            f.flag ? (r.textAt(f.first, "1") ? QStringLiteral("Enabled") : QStringLiteral("Disabled"))
                   : r.field(f.first, f.last);
        st(e).gsmInfo.setText(f.name, text);
    }
    moveOn(e, s, r);
}

// --- 115, 116: own-memory list ---------------------------------------------------------------------

void stepOwnListRead(Engine& e) {
    e.sendPageRead(e.blockIndex);
}

void replyOwnListRead(Engine& e) {
    if (!e.pageAnswer()) return;
    FormModel& f = e.module().form;
    e.storePage(e.blockIndex, int(PageArea::Memory));
    showOwnMemorySector(e.module(), e.blockIndex);
    e.blockIndex += 16;
    advanceProgressBar(f, "ProgressBar2");
    if (e.blockIndex < kOwnListEndPage) {
        e.runCommandStep();
        return;
    }
    const QString text = e.msg("msgReadAllDone", QStringLiteral("Összes adat kiolvasása sikeres!"));
    e.setPanel(3, text);
    f.setValue("ProgressBar2", 0);
    f.setVisible("ProgressBar2", false);
    e.currentCommand = 0;
    finish(e, 115, true, text);
}

void stepOwnListWrite(Engine& e) {
    e.sendBlock((e.blockIndex >> 8) & 0xFF, e.blockIndex & 0xFF,
                e.imagePage(e.blockIndex, int(PageArea::Memory)));
}

void replyOwnListWrite(Engine& e) {
    if (!e.acknowledgement()) return;
    FormModel& f = e.module().form;
    e.blockIndex += 16;
    advanceProgressBar(f, "ProgressBar2");
    if (e.blockIndex < kOwnListEndPage) {
        e.runCommandStep();
        return;
    }
    // The control rights of the numbers follow the "OUT1 Control" box again.
    f.click("CONTR1");
    e.currentCommand = 0;
    f.setVisible("ProgressBar2", false);
    finish(e, 116, true, {});
}

// --- 120, 121: PC security code --------------------------------------------------------------------

void stepPcCodeRead(Engine& e) {
    e.sendPageRead(kPcCodePage);
}

void replyPcCodeRead(Engine& e) {
    if (!e.pageAnswer()) return;
    MaintenanceState& s = st(e);
    s.pcCodePage = e.rxBuffer.left(kPageSize);
    e.storePage(kPcCodePage, int(PageArea::Memory));
    QByteArray stored;
    for (int i = kPcCodeOffset; i < kPageSize; ++i) {
        const char c = s.pcCodePage[i];
        if (c == char(0xFF) || c == '\0') break;
        stored.append(c);
    }
    if (stored == toAnsi(s.oldPcCode)) {
        e.currentCommand = 121;
        e.runCommandStep();
        return;
    }
    e.currentCommand = 0;
    const QString text = e.msg("msgBadOldPcCode", QStringLiteral("Bad old PC Code"));
    e.setPanel(3, text);
    finish(e, 120, false, text);
}

void stepPcCodeWrite(Engine& e) {
    MaintenanceState& s = st(e);
    // Bytes 0-191 go back as read (they hold configuration page 6); the new code follows from byte 192
    // and 0x00 fills the rest, so a shorter code leaves nothing of the old one.
    QByteArray page = s.pcCodePage.left(kPcCodeOffset);
    page.append(toAnsi(s.newPcCode).left(kPageSize - kPcCodeOffset));
    page.resize(kPageSize, '\0');
    const int offset = imageOffsetOfPage(kPcCodePage, PageArea::Memory);
    e.module().imageBuffer.replace(offset, kPageSize, page);
    e.sendBlock(0x00, kPcCodePage, page);
}

void replyPcCodeWrite(Engine& e) {
    if (!e.acknowledgement()) return;
    e.currentCommand = 0;
    finish(e, 121, true, {});
}

} // namespace

// ---------------------------------------------------------------------------------------------------

MaintenanceState::MaintenanceState() {
    declareGsmInfoWindow(gsmInfo);
    declareSmsCentreWindow(smsCentre);
    declareMessageWindow(message);
}

QByteArray leavePassThroughFrame() {
    return buildFrame(0x02, 0x02, 0x00, 0x00);
}

QString balanceText(const QByteArray& received) {
    // The network's grave-accented vowels become the acute ones, as in the module's text fields.
    QByteArray t = received.mid(kBalanceTextStart);
    for (char& c : t)
        c = char(accentFromModule(std::uint8_t(c)));
    return fromAnsi(t);
}

void registerMaintenanceCommands(CommandTable& t) {
    t.add(10, {.step = stepHeartbeat, .reply = {}});
    t.add(20, {.step = stepStopGsm, .reply = replyStopGsm});
    t.add(70, {.step = stepOutputTest, .reply = replyOutputTest});
    t.add(81, {.step = stepMonitorOff, .reply = replyMonitorOff}); // also the monitor window's "off"
    t.add(115, {.step = stepOwnListRead, .reply = replyOwnListRead});
    t.add(116, {.step = stepOwnListWrite, .reply = replyOwnListWrite});
    t.add(120, {.step = stepPcCodeRead, .reply = replyPcCodeRead});
    t.add(121, {.step = stepPcCodeWrite, .reply = replyPcCodeWrite});
    t.add(190, {.step = stepTestCall, .reply = {}});
    t.add(200, {.step = stepRestart, .reply = {}});
    t.add(250, {.step = stepRegEnd, .reply = replyRegEnd});
    t.add(100000, {.step = stepSend256, .reply = {}});
    // The pass-through steps; a row without an answer keeps the engine's reply-frame default.
    for (const AtStep& s : kAtSteps) {
        CommandEntry entry{.step = [&s](Engine& e) { stepAt(e, s); }, .reply = {}};
        if (s.answer.kind != Answer::None) entry.reply = [&s](Engine& e) { replyAt(e, s); };
        t.add(s.code, std::move(entry));
    }
}

// --- start functions -------------------------------------------------------------------------------

void startHeartbeatTest(Engine& e) {
    begin(e, 10);
}

void startOutputTest(Engine& e, int output) {
    st(e).outputNumber = output;
    begin(e, 70);
}

void startTestCall(Engine& e, int entry) {
    e.blockIndex = entry;
    begin(e, 190);
}

void startRestart(Engine& e) {
    begin(e, 200);
}

void startRegEnd(Engine& e) {
    begin(e, 250);
}

void startPassThrough(Engine& e, int followUp) {
    e.followUpCommand = followUp;
    e.resetReceive();
    begin(e, 20);
}

void startImei(Engine& e) {
    startPassThrough(e, 290);
}

void startResetGsm(Engine& e) {
    startPassThrough(e, 300);
}

bool startPinOff(Engine& e, const QString& pin) {
    // The PIN goes between quotes into AT+CPIN and AT+CLCK: four digits, nothing else.
    if (!isSimPin(pin)) return refuse(e, 36, e.msg("msgInvalidPin", QStringLiteral("Helytelen a PIN kód")));
    st(e).simPin = pin;
    startPassThrough(e, 35);
    return true;
}

bool startDataCall(Engine& e, const QString& number) {
    if (const QString bad = atProblem(e, number, {}); !bad.isEmpty()) return refuse(e, 260, bad);
    st(e).testNumber = number;
    startPassThrough(e, 260);
    return true;
}

bool startVoiceCall(Engine& e, const QString& number) {
    if (const QString bad = atProblem(e, number, {}); !bad.isEmpty()) return refuse(e, 270, bad);
    st(e).testNumber = number;
    startPassThrough(e, 270);
    return true;
}

bool startSmsTest(Engine& e, const QString& number) {
    if (const QString bad = atProblem(e, number, testSmsText(e)); !bad.isEmpty()) return refuse(e, 281, bad);
    st(e).testNumber = number;
    startPassThrough(e, 280);
    return true;
}

bool startBalance(Engine& e) {
    if (const QString bad = atProblem(e, balanceCodeOf(e), {}); !bad.isEmpty()) return refuse(e, 130, bad);
    st(e).balanceDialled = false;
    FormModel& m = st(e).message;
    m.setText("Memo1", QString());
    m.setCaption("Panel1", e.msg("msgBalanceWaiting", QStringLiteral("Lekérés folyamatban, kérem várjon")));
    m.setChecked("Panel1", false); // red
    startPassThrough(e, 130);
    return true;
}

void startGsmInfo(Engine& e) {
    FormModel& w = st(e).gsmInfo;
    for (int i = 1; i <= 8; ++i)
        w.setText(QStringLiteral("Edit%1").arg(i), QString());
    startPassThrough(e, 320);
}

bool startSmsCentre(Engine& e, const QString& number) {
    if (const QString bad = atProblem(e, number, {}); !bad.isEmpty()) {
        st(e).smsCentre.setCaption("Label2", bad);
        return refuse(e, 50, bad);
    }
    st(e).smsCentre.setText("Edit1", number);
    st(e).smsCentre.setCaption("Label2",
                               e.msg("msgSmsCentreRunning", QStringLiteral("Beállítás folyamatban!")));
    startPassThrough(e, 50);
    return true;
}

void startMonitorOff(Engine& e) {
    begin(e, 81);
}

void startPhonebookRead(Engine& e) {
    FormModel& f = e.module().form;
    for (int r = 1; r <= kPhonebookLimit && r < f.rowCount("StringGrid1"); ++r)
        for (int c = 0; c <= 2; ++c)
            f.setCell("StringGrid1", r, c, QString());
    f.setRange("ProgressBar1", 0, 100);
    f.setValue("ProgressBar1", 0);
    f.setVisible("ProgressBar1", true);
    f.setEnabled("BitBtn6", false);
    st(e).phonebookIndex = 1;
    st(e).phonebookRow = 1;
    startPassThrough(e, 29);
}

bool startPhonebookWrite(Engine& e) {
    FormModel& f = e.module().form;
    if (const auto bad = checkSimRows(f)) return refuse(e, 40, atRowProblemText(*bad, e.lookup()));
    f.setRange("ProgressBar1", 0, 100);
    f.setValue("ProgressBar1", 0);
    f.setVisible("ProgressBar1", true);
    f.setEnabled("BitBtn6", false);
    st(e).phonebookIndex = 1;
    st(e).phonebookRow = 1;
    startPassThrough(e, 39);
    return true;
}

void startOwnListRead(Engine& e) {
    FormModel& f = e.module().form;
    f.setRange("ProgressBar2", 0, (kOwnListEndPage - kOwnListFirstPage) / 16);
    f.setValue("ProgressBar2", 0);
    f.setVisible("ProgressBar2", true);
    e.blockIndex = kOwnListFirstPage;
    e.resetReceive();
    e.currentCommand = 115; // the tick sends the first page after two ticks
    e.waitTicks = 2;
}

void ownListToImage(Engine& e) {
    // The numbers only: the control rights beside them stay as they are.
    storeOwnMemoryNumbers(e.module());
}

bool startOwnListWrite(Engine& e) {
    FormModel& f = e.module().form;
    if (const auto bad = checkOwnRows(f)) return refuse(e, 116, atRowProblemText(*bad, e.lookup()));
    f.setRange("ProgressBar2", 0, (kOwnListEndPage - kOwnListFirstPage) / 16);
    f.setValue("ProgressBar2", 0);
    f.setVisible("ProgressBar2", true);
    ownListToImage(e);
    e.blockIndex = kOwnListFirstPage;
    e.resetReceive();
    e.currentCommand = 116; // the tick sends the first page after two ticks
    e.waitTicks = 2;
    return true;
}

void startPcCode(Engine& e, const QString& oldCode, const QString& newCode) {
    st(e).oldPcCode = oldCode;
    st(e).newPcCode = newCode;
    e.resetReceive();
    begin(e, 120);
}

void phoneLineReset(Engine& e) {
    e.openPortNow();
    // Not a block of a transfer: the saved frame a voice upload resends stays that upload's.
    const QByteArray saved = e.savedBlockFrame;
    e.sendBlock(0x00, 0xE0, QByteArray(kPageSize, char(0xFF)));
    e.savedBlockFrame = saved;
    e.rxCount = 0;
    e.waitTicks = 50;
}

void read256(Engine& e) {
    e.openPortNow();
    e.sendPageRead(0xE0);
}

void startSend256(Engine& e) {
    begin(e, 100000);
}

// --- the windows' controls -------------------------------------------------------------------------

void declareGsmInfoWindow(FormModel& form) {
    const char* labels[] = {"Hálózat:",         "SIM900 szoftver:",   "Jammer észlelés:", "IMEI szám:",
                            "SIM kártya szám:", "SMS központ száma:", "Hálózat típusa:",  "Hálózat neve:"};
    std::vector<ControlDesc> d;
    for (int i = 1; i <= 8; ++i) {
        d.push_back(
            {.name = QStringLiteral("Label%1").arg(i), .kind = Kind::Label, .caption = labels[i - 1]});
        d.push_back({.name = QStringLiteral("Edit%1").arg(i), .kind = Kind::Edit});
    }
    d.push_back({.name = "BitBtn1", .kind = Kind::Button, .caption = "Újraolvasás"});
    d.push_back({.name = "BitBtn3", .kind = Kind::Button, .caption = "Kilépés"});
    form.declare(d);
}

void declareSmsCentreWindow(FormModel& form) {
    form.declare(std::vector<ControlDesc>{
        {.name = "Label1", .kind = Kind::Label, .caption = "SMS központ telefonszáma:"},
        {.name = "Edit1", .kind = Kind::Edit},
        {.name = "Label2", .kind = Kind::Label},
        {.name = "Button1", .kind = Kind::Button, .caption = "T-Mobile"},
        {.name = "Button2", .kind = Kind::Button, .caption = "Telenor"},
        {.name = "Button3", .kind = Kind::Button, .caption = "Vodafone"},
        {.name = "Button4", .kind = Kind::Button, .caption = "Beállítás / Újrainditás"},
        {.name = "Button5", .kind = Kind::Button, .caption = "Kilépés"},
    });
}

void declareMessageWindow(FormModel& form) {
    form.declare(std::vector<ControlDesc>{
        // The state panel: its caption is the state text, `checked` paints it green (else red).
        {.name = "Panel1", .kind = Kind::Label},
        {.name = "Memo1", .kind = Kind::Memo},
        {.name = "BitBtn3", .kind = Kind::Button, .caption = "Kilépés"},
    });
}

} // namespace kt
