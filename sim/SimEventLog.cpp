/*
 * Fills module memory with a made-up event log and signal history, and installs the frame handlers
 * that serve them. writeEventRecords cycles through the sixteen samples, steps each record 437
 * seconds further back from a fixed newest time, and writes an end mark after the last record.
 * writeSignalHistory writes a repeating curve followed by a 0xFF mark. The 0x08 handler answers
 * record requests from memory through eventRecordAnswer. The 0xFB handler starts or stops a timer
 * that writes six monitor lines in turn straight to the PtyServer. Both lambdas capture only a raw
 * pointer to the returned MonitorState, so the caller must keep that state alive while the
 * handlers and timer are in use.
 */
#include "SimEventLog.h"

#include "PtyServer.h"

#include <QDateTime>
#include <array>

namespace kt::sim {

namespace {

// writeEventRecords writes at most 16380 records, with the end mark in the record after them.
constexpr int kMaxRecords = 16384;

// A day of a communicator's life, repeated: arming, inputs, GSM, SMS, calls, restarts.
struct Sample {
    // code goes to byte 0, network to byte 18 (0 also zeroes byte 17), and note to bytes 20
    // onward.
    int code;
    int network;
    const char* note;
};
constexpr std::array<Sample, 16> kEvents{{
    {49, 1, ""},
    {73, 0, "FW 8.8"},
    {51, 1, "+36301234567"},
    {1, 1, ""},
    {66, 1, "+36301234567"},
    {55, 1, "1234 E130 01 001"},
    {53, 1, "+36301234567"},
    {2, 1, ""},
    {48, 0, ""},
    {49, 3, ""},
    {67, 1, "+36209876543"},
    {33, 1, "+36209876543"},
    {9, 1, ""},
    {10, 1, "12.1V"},
    {64, 5, ""},
    {65, 1, ""},
}};

// Writes the two lowest decimal digits as ASCII, so 7 gives "07" and 123 gives "23".
void putDigits(char* at, int value) {
    at[0] = char('0' + value / 10 % 10);
    at[1] = char('0' + value % 10);
}

// Fixed widths: latitude minutes take 6 characters and longitude minutes 7 (2.8765 becomes
// "02.8765"), then ddmmyy, hhmmss, 3 digits of speed, 2 of satellites and 4 of altitude. That is
// 42 characters, which fits the 44 bytes of a note with its terminator.
QByteArray gpsNote(const QDateTime& t, int i) {
    // Latitude 47° 29.341', longitude 19° 02.876' drifting a little, time, speed, satellites, altitude.
    const QByteArray text = QStringLiteral("047%1 019%2 %3%4%5%6%7%8%9")
                                .arg(29.341 + (i % 50) * 0.003, 6, 'f', 3, QLatin1Char('0'))
                                .arg(2.8765 + (i % 40) * 0.0021, 7, 'f', 4, QLatin1Char('0'))
                                .arg(t.date().day(), 2, 10, QLatin1Char('0'))
                                .arg(t.date().month(), 2, 10, QLatin1Char('0'))
                                .arg(t.date().year() % 100, 2, 10, QLatin1Char('0'))
                                .arg(t.time().toString(QStringLiteral("hhmmss")))
                                .arg(i * 7 % 90, 3, 10, QLatin1Char('0'))
                                .arg(5 + i % 7, 2, 10, QLatin1Char('0'))
                                .arg(110 + i % 30, 4, 10, QLatin1Char('0'))
                                .toLatin1();
    return text;
}

} // namespace

void writeEventRecords(SimModule& module, int count) {
    count = std::clamp(count, 0, kMaxRecords - 4);
    QByteArray& mem = module.memory();
    const QDateTime newest(QDate(2026, 12, 13), QTime(18, 40, 0));
    for (int d = 0; d < count; ++d) {
        // Record d starts d * 64 bytes into the log.
        char* r = mem.data() + kEventLogOffset + d * kEventRecordBytes;
        // The record is filled with 0xFF first, so every byte not written below stays 0xFF.
        std::fill(r, r + kEventRecordBytes, char(0xFF));
        const Sample& s = kEvents[size_t(d) % kEvents.size()];
        // Each record is 437 s older than the one before, so record 10 is 4370 s before the
        // newest.
        const QDateTime t = newest.addSecs(-qint64(d) * 437);
        // For product 76, records 0, 3, 6 ... carry code 80 instead of the sample's code.
        r[0] = char(module.productCode == 76 && d % 3 == 0 ? 80 : s.code);
        r[1] = 0x01;
        putDigits(r + 2, t.date().year() % 100);
        putDigits(r + 4, t.date().month());
        putDigits(r + 6, t.date().day());
        putDigits(r + 8, t.time().hour());
        putDigits(r + 10, t.time().minute());
        putDigits(r + 12, t.time().second());
        r[14] = r[15] = r[16] = 0;
        // The signal is 0 without a network, otherwise 12 + (5d mod 19): d = 1 gives 17 and d = 4
        // gives 13.
        r[17] = char(s.network == 0 ? 0 : 12 + (d * 5) % 19);
        r[18] = char(s.network);
        r[19] = 0;
        const QByteArray note = module.productCode == 76 ? gpsNote(t, d) : QByteArray(s.note);
        // The note is cut to 44 bytes, which reaches the record's end. Only a shorter note gets a
        // 0x00 after it, and an empty note leaves just that 0x00 at byte 20.
        std::copy(note.cbegin(), note.cbegin() + std::min<qsizetype>(note.size(), 44), r + 20);
        if (note.size() < 44) r[20 + note.size()] = 0x00;
    }
    // The end mark.
    std::fill(mem.data() + kEventLogOffset + count * kEventRecordBytes,
              mem.data() + kEventLogOffset + (count + 1) * kEventRecordBytes, char(0xFF));
}

void writeSignalHistory(SimModule& module, int count) {
    // At most 1279 pages of 256 bytes are used, with the final byte left for the end mark.
    count = std::clamp(count, 0, 1279 * 256 - 1);
    QByteArray& mem = module.memory();
    for (int i = 0; i < count; ++i) {
        // A slow daily swing between 9 and 27 with a dip now and then.
        const int v = 18 + (i / 6 % 20 < 10 ? i / 6 % 10 : 9 - i / 6 % 10) - (i % 97 == 0 ? 12 : 0);
        mem[kSignalHistoryOffset + i] = char(std::clamp(v, 0, 31));
    }
    mem[kSignalHistoryOffset + count] = char(0xFF);
}

QByteArray eventRecordAnswer(const SimModule& module, int n) {
    // For n = 10 the answer is records 9, 8, 7, 6. Any n below 4 starts at 0, so it gets records
    // 3, 2, 1, 0.
    const int first = std::max(0, n - 4);
    QByteArray out;
    for (int k = 3; k >= 0; --k) {
        const int d = first + k;
        // Indices at or beyond kMaxRecords, which a 16-bit n can reach, are answered with 0xFF
        // records instead of being read from memory.
        if (d >= kMaxRecords) {
            out.append(kEventRecordBytes, char(0xFF));
        } else {
            out.append(module.memory().mid(kEventLogOffset + d * kEventRecordBytes, kEventRecordBytes));
        }
    }
    return out;
}

std::shared_ptr<MonitorState> installEventLogHandlers(SimModule& module, PtyServer& server,
                                                      int monitorPeriodMs) {
    auto state = std::make_shared<MonitorState>();
    module.setHandler(0x08, {6, [](SimModule& m, const QByteArray& f) {
                                 // The record number is little-endian, with f[2] low and f[3]
                                 // high.
                                 return eventRecordAnswer(m, std::uint8_t(f[2]) | std::uint8_t(f[3]) << 8);
                             }});
    state->timer.setInterval(monitorPeriodMs);
    MonitorState* s = state.get();
    QObject::connect(&state->timer, &QTimer::timeout, &server, [s, &server] {
        static const std::array<const char*, 6> lines{
            "GSM: +CREG: 0,1\r\n", "GSM: +CSQ: 21,0\r\n", "IN1: 0 IN2: 0 TAMPER: 0\r\n",
            "PWR: 12.1V\r\n",      "GPRS: idle\r\n",      "TIME: 18:40:00\r\n"};
        // linesSent is never reset, so turning the monitor off and on resumes the cycle where it
        // stopped.
        server.writeToLine(QByteArray(lines[size_t(s->linesSent) % lines.size()]));
        ++s->linesSent;
    });
    module.setHandler(0xFB, {6, [s](SimModule&, const QByteArray& f) {
                                 // Any nonzero f[2] turns the monitor on, and a second "on"
                                 // restarts the timer's period. Both on and off are confirmed.
                                 s->on = f[2] != 0;
                                 if (s->on)
                                     s->timer.start();
                                 else
                                     s->timer.stop();
                                 return replyFrame(0xAC, 0x00, 0x00);
                             }});
    return state;
}

} // namespace kt::sim
