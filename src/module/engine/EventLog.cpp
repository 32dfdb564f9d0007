// Event log readout (commands 499, 500, 501), signal history readout (510) and the erase of both
// ("Event DELETE", 1110 and 1111, then the restart 200).
//
// The log is read four records at a time: the request [0x00, 0x08, n low, n high] is answered by 256
// bytes without a checksum, four 64-byte records that are shown in the order 4th, 3rd, 2nd, 1st in the
// grid StringGrid1 of the event log window. The history is read in pages from module page 0x3000 on;
// each page holds 256 samples, 0xFF ends the history.

#include "module/engine/EventLog.h"

#include "link/Frame.h"
#include "module/config/Encodings.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"

namespace kt {

namespace {

constexpr int kHighRateFirmware = 88;
constexpr int kRestartCommand = 200; // the module restart of the maintenance commands

QString twoDigits(const std::uint8_t* r, int at) {
    return QString::fromLatin1(reinterpret_cast<const char*>(r + at), 2);
}

QString noteText(const std::uint8_t* r) {
    int n = 0;
    while (n < kEventNoteLength && r[20 + n] != 0x00 && r[20 + n] != 0xFF)
        ++n;
    return fromAnsi(QByteArrayView(reinterpret_cast<const char*>(r + 20), n));
}

void showRecord(Engine& e, const std::uint8_t* r) {
    FormModel& w = e.eventLogWindow();
    const MessageLookup msg = e.lookup();
    const int row = e.eventRecordNumber - 3;
    w.setRowCount("StringGrid1", e.eventRecordNumber - 2);
    w.setCell("StringGrid1", row, 0, QString::number(row));
    w.setCell("StringGrid1", row, 1, eventName(r[0], e.module().form, msg));
    w.setCell("StringGrid1", row, 2,
              "20" + twoDigits(r, 2) + "." + twoDigits(r, 4) + "." + twoDigits(r, 6) + ".   " +
                  twoDigits(r, 8) + ":" + twoDigits(r, 10) + ":" + twoDigits(r, 12));
    w.setCell("StringGrid1", row, 3, QString::number(r[17]));
    w.setCell("StringGrid1", row, 4, networkStateText(r[18], msg));
    w.setCell("StringGrid1", row, 5, noteText(r));
}

void endEventLog(Engine& e) {
    e.eventLogWindow().setVisible("ProgressBar1", false);
    e.currentCommand = 0;
    e.setNormalRate();
    emit e.eventLogFinished();
}

void step499(Engine& e) {
    e.setNormalRate();
    if (e.highRateAllowed(kHighRateFirmware)) e.sendRateSwitch();
    e.waitTicks = 5;
    e.currentCommand = 500;
}

void step501(Engine& e) {
    const bool high = e.highRateAllowed(kHighRateFirmware);
    if (high) e.setHighRate();
    const int n = e.eventRecordNumber;
    e.sendCommandFrame(0x00, 0x08, n & 0xFF, (n >> 8) & 0xFF);
    e.expectReadAnswer(kEventAnswerSize);
    e.waitTicks = high ? 10 : 50;
}

void step500(Engine& e) {
    e.eventRecordNumber = 4;
    e.currentCommand = 501;
    step501(e);
}

void reply501(Engine& e) {
    // Other lengths are ignored and the request is repeated: at once when too many bytes came.
    if (e.rxCount < kEventAnswerSize) return;
    if (e.rxCount > kEventAnswerSize && !e.takeFirstCopy(kEventAnswerSize)) return;
    const auto* answer = reinterpret_cast<const std::uint8_t*>(e.rxBuffer.constData());
    // An end mark stops the readout: it is believed only from an answer that came alone on a quiet
    // line, never from a slice of answers to repeated requests queued behind each other.
    bool endMark = false;
    for (int offset : {192, 128, 64, 0})
        endMark = endMark || isEndMark(answer + offset);
    if (!e.answerAlone(endMark)) return;
    e.answerTaken();
    FormModel& w = e.eventLogWindow();
    for (int offset : {192, 128, 64, 0}) {
        const std::uint8_t* r = answer + offset;
        if (isEndMark(r)) {
            endEventLog(e);
            return;
        }
        int progress = w.value("ProgressBar1") + 5;
        if (progress > 99) progress = 0;
        w.setValue("ProgressBar1", progress);
        showRecord(e, r);
        ++e.eventRecordNumber;
    }
    if (e.eventRecordNumber < kEventRecordLimit) {
        e.runCommandStep();
    } else {
        endEventLog(e);
    }
}

void step510(Engine& e) {
    e.sendPageRead(kSignalHistoryPage + e.historyPage);
    e.waitTicks = 50;
}

void reply510(Engine& e) {
    if (e.rxCount < kPageAnswerSize) return;
    if (e.rxCount > kPageAnswerSize && !e.takeFirstCopy(kPageAnswerSize)) return;
    // The end of the history (a 0xFF sample) is believed only from a page that came alone on a quiet line.
    if (!e.answerAlone(e.rxBuffer.left(kPageAnswerSize - 1).contains(char(0xFF)))) return;
    if (!e.pageAnswer()) return; // wrong sum: asked again
    const int first = int(e.historyPoints.size());
    for (int i = 0; i < kPageAnswerSize - 1; ++i) {
        const int sample = e.rx(i);
        if (sample == 0xFF) {
            e.historyPointCount = 0;
            e.historyPage = 0;
            e.currentCommand = 0;
            if (e.historyPoints.size() > first) emit e.historyPointsAdded(first);
            emit e.historyFinished();
            return;
        }
        e.historyPoints.append({sample, historyPointLabel(e.historyPointCount)});
        ++e.historyPointCount;
    }
    emit e.historyPointsAdded(first);
    ++e.historyPage;
    if (e.historyPage < kSignalHistoryPages) {
        e.runCommandStep();
    } else {
        e.currentCommand = 0;
        emit e.historyFinished();
    }
}

const QByteArray& erasedPage() {
    static const QByteArray page(256, char(0xFF));
    return page;
}

void step1110(Engine& e) {
    e.sendBlock(kEventLogPage >> 8, kEventLogPage & 0xFF, erasedPage());
    e.waitTicks = 50;
}

void step1111(Engine& e) {
    e.sendBlock(kSignalHistoryPage >> 8, kSignalHistoryPage & 0xFF, erasedPage());
    e.waitTicks = 50;
}

// The next part follows the acknowledgement at once rather than after the re-send pause.
void reply1110(Engine& e) {
    if (!e.acknowledgement()) return;
    e.currentCommand = 1111;
    e.runCommandStep();
}

void reply1111(Engine& e) {
    if (!e.acknowledgement()) return;
    e.currentCommand = kRestartCommand;
    const QString text = e.msg("msgEventLogErased", QStringLiteral("Sikeres napló és térerő törlés"));
    e.setPanel(3, text);
    e.runCommandStep();
    emit e.transferFinished(true, text);
}

} // namespace

void registerEventLogCommands(CommandTable& t) {
    t.add(499, {.step = step499, .reply = {}});
    t.add(500, {.step = step500, .reply = reply501});
    t.add(501, {.step = step501, .reply = reply501});
    t.add(510, {.step = step510, .reply = reply510});
    t.add(1110, {.step = step1110, .reply = reply1110});
    t.add(1111, {.step = step1111, .reply = reply1111});
}

bool isEndMark(const std::uint8_t* r) {
    const auto blank = [](std::uint8_t b) { return b == 0x00 || b == 0xFF; };
    return blank(r[0]) && blank(r[1]) && blank(r[2]);
}

QString eventName(int code, const FormModel& f, const MessageLookup& msg) {
    switch (code) {
    case 1:
    case 2:
    case 3:
    case 4:
        return f.caption(QStringLiteral("TabSheet%1").arg(code + 1));
    case 9:
        return f.caption("TabSheet11");
    case 10:
        return f.caption("TabSheet12");
    case 13:
        return QStringLiteral("Hőméséklet max");
    case 14:
        return QStringLiteral("Hőméséklet min");
    case 15:
        return f.caption("TabSheet23");
    case 33:
        return msg("msgCallIdentified", QStringLiteral("Bejövő hívás azonosítva"));
    case 34:
        return msg("msgCallRejected", QStringLiteral("Bejövő hívás elutasítva"));
    case 48:
        return msg("msgGsmLost", QStringLiteral("GSM leszakadt"));
    case 49:
        return msg("msgGsmLogged", QStringLiteral("GSM feljelentkezve"));
    case 50:
        return msg("msgClose", QStringLiteral("Zárás")) + " (GSM)";
    case 51:
        return msg("msgClose", QStringLiteral("Zárás"));
    case 52:
        return msg("msgOpen", QStringLiteral("Nyitás")) + " (GSM)";
    case 53:
        return msg("msgOpen", QStringLiteral("Nyitás"));
    case 54:
        return QStringLiteral("SLIC RESTART");
    case 55:
        return QStringLiteral("CID OK");
    case 56:
        return QStringLiteral("CID CHK ERROR");
    case 57:
        return QStringLiteral("GPRS ERROR");
    case 64:
        return QStringLiteral("JAMMER DETECT");
    case 65:
        return QStringLiteral("JAMMER END");
    case 66:
        return QStringLiteral("SMS Send OK.");
    case 67:
        return QStringLiteral("Incoming SMS");
    case 68:
        return QStringLiteral("SMS send FAIL");
    case 69:
        return QStringLiteral("OUT call (successful)");
    case 70:
        return msg("msgClose", QStringLiteral("Zárás")) + " (Auto)";
    case 71:
        return msg("msgOpen", QStringLiteral("Nyitás")) + " (Auto)";
    case 72:
        return QStringLiteral("First Alarm (IN1)");
    case 73:
        return QStringLiteral("Microcontroller START/RESTAR");
    case 74:
        return QStringLiteral("OUT control (GPRS)");
    case 75:
        return QStringLiteral("Voice MENU enter");
    case 76:
    case 77:
    case 78:
    case 79:
        return QStringLiteral("OUT%1").arg(code - 75);
    case 80:
        return QStringLiteral("GPS Time Stamp");
    case 81:
        return QStringLiteral("SMS Stop");
    case 82:
        return QStringLiteral("SMS Stop DAY limit");
    default:
        return QStringLiteral("Ismeretlen/%1").arg(code);
    }
}

QString networkStateText(int state, const MessageLookup& msg) {
    switch (state) {
    case 0:
        return msg("msgNotConnected", QStringLiteral("Nincs kapcsolat"));
    case 1:
        return msg("msgConnected", QStringLiteral("Csatlakozva"));
    case 3:
        return msg("msgRoaming", QStringLiteral("Roaming"));
    default:
        return QStringLiteral("Fault:%1").arg(state);
    }
}

QString eventLogHeaderLine(const MessageLookup& msg) {
    return msg("msgLogCsvHeader",
               QStringLiteral("Jelzés;Dátum;GSM térerő (0-31);Hálózat státusza;Megjegyzés/Paraméter;"));
}

QString historyPointLabel(int c) {
    return (c + 9) % 32 <= 7 ? QString::number((c + 1) / 24) : QString();
}

void startEventLogRead(Engine& e) {
    FormModel& w = e.eventLogWindow();
    // A new readout starts from an empty grid, so records of an earlier, longer log do not stay.
    w.setRowCount("StringGrid1", 1);
    w.setRowCount("StringGrid1", 2);
    w.setValue("ProgressBar1", 0);
    w.setVisible("ProgressBar1", true);
    e.currentCommand = 499;
}

void stopEventLogRead(Engine& e) {
    FormModel& w = e.eventLogWindow();
    w.setVisible("ProgressBar1", false);
    w.setValue("ProgressBar1", 0);
    e.currentCommand = 0;
}

void startHistoryRead(Engine& e) {
    e.historyPoints.clear();
    e.historyPointCount = 0;
    e.historyPage = 0;
    emit e.historyPointsAdded(0);
    e.currentCommand = 510;
}

void startEventLogErase(Engine& e) {
    e.currentCommand = 1110;
}

void declareEventLogWindow(FormModel& form) {
    const auto button = [](const char* name, const char* caption) {
        return ControlDesc{.name = name, .kind = Kind::Button, .caption = caption};
    };
    form.declare(std::vector<ControlDesc>{
        {.name = "Label1", .kind = Kind::Label, .caption = "Naplo kiolvasása"},
        {.name = "StringGrid1", .kind = Kind::Grid, .rows = 2, .cols = 6},
        {.name = "ProgressBar1", .kind = Kind::ProgressBar, .max = 100, .visible = false},
        button("BitBtn2", "Olvasás"),
        button("BitBtn4", "Olvasás megállítása"),
        button("BitBtn1", "Export CSV"),
        button("BitBtn5", "Open CSV"),
        button("BitBtn3", "Kilépés"),
        // The map view of product 76: the address last shown.
        {.name = "WebBrowser1", .kind = Kind::Label, .visible = false},
    });
}

} // namespace kt
