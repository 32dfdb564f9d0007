// Event log readout (499-501), signal history (510), erase (1110, 1111) and monitor mode (80-82) over
// the fake port: frames sent, answers taken apart, rates, and the edge cases of the readout.
#include "module/engine/EventLog.h"
#include "EngineTestSupport.h"

#include <QSignalSpy>

using namespace kt;
using namespace kt::test;

namespace {

QByteArray record(int code, const char* stamp, int signal, int network, const QByteArray& note) {
    QByteArray r(64, '\0');
    r[0] = char(code);
    r[1] = 1;
    r.replace(2, 12, QByteArray(stamp, 12)); // yyMMddhhmmss
    r[17] = char(signal);
    r[18] = char(network);
    r.replace(20, note.size(), note);
    return r;
}

QByteArray endMark() {
    return QByteArray(64, char(0xFF));
}

// The answer carries its records from offset 0 on; the window lists them from offset 192 back.
QByteArray answer(const QByteArray& at0, const QByteArray& at64, const QByteArray& at128,
                  const QByteArray& at192) {
    return at0 + at64 + at128 + at192;
}

class EventLog : public EngineFixture {
protected:
    EventLog() {
        m.productCode = 72;
        m.firmwareVersion = 88;
        e.usbConnection = false;
    }
    FormModel& w() { return e.eventLogWindow(); }
    QString cell(int row, int col) { return w().cell("StringGrid1", row, col); }
    // Starts the readout and ticks until the first record request is on the line.
    void startAndReachRequest() {
        const auto before = port.written.size();
        startEventLogRead(e);
        const auto requested = [&] {
            return port.written.size() > before && fn(port.written.last()) == 0x08;
        };
        for (int i = 0; i < 200 && !requested(); ++i)
            e.adasTimer();
        ASSERT_TRUE(requested());
    }
    static int recordNumber(const QByteArray& f) { return std::uint8_t(f[2]) | std::uint8_t(f[3]) << 8; }
    // Lets the line stay quiet for a while (the clock steps with every reading): an end mark is
    // believed once nothing has followed it.
    void quietLine() {
        for (int i = 0; i < 10; ++i)
            e.adasTimer();
    }
};

} // namespace

TEST_F(EventLog, RecordsAreListedFromTheLastOfEachAnswerWithTheirTexts) {
    m.form.setCaption("TabSheet2", "Bejárati ajtó"); // the page caption names input 1's events
    QSignalSpy done(&e, &Engine::eventLogFinished);
    startAndReachRequest();
    EXPECT_EQ(recordNumber(port.written.last()), 4);
    port.inject(answer(record(200, "261213184005", 9, 1, "x"), record(51, "261213183000", 17, 2, ""),
                       record(1, "261213182010", 31, 3, "ajt\xf3"),
                       record(70, "261201080910", 0, 0, "+36301234567")));

    ASSERT_EQ(w().rowCount("StringGrid1"), 5);
    struct Row {
        QString number, name, date, signal, network, note;
    };
    const Row rows[] = {
        {"1", "Zárás (Auto)", "2026.12.01.   08:09:10", "0", "Nincs kapcsolat", "+36301234567"},
        {"2", "Bejárati ajtó", "2026.12.13.   18:20:10", "31", "Roaming", "ajt\u00f3"},
        {"3", "Zárás", "2026.12.13.   18:30:00", "17", "Fault:2", ""},
        {"4", "Ismeretlen/200", "2026.12.13.   18:40:05", "9", "Csatlakozva", "x"},
    };
    for (int r = 0; r < 4; ++r) {
        const Row& x = rows[r];
        EXPECT_EQ(cell(r + 1, 0), x.number);
        EXPECT_EQ(cell(r + 1, 1), x.name) << r;
        EXPECT_EQ(cell(r + 1, 2), x.date) << r;
        EXPECT_EQ(cell(r + 1, 3), x.signal) << r;
        EXPECT_EQ(cell(r + 1, 4), x.network) << r;
        EXPECT_EQ(cell(r + 1, 5), x.note) << r;
    }
    EXPECT_EQ(w().value("ProgressBar1"), 20);
    // The next request follows at once, for the next four records.
    EXPECT_EQ(recordNumber(port.written.last()), 8);
    EXPECT_EQ(e.currentCommand, 501);

    port.inject(answer(endMark(), endMark(), endMark(), record(49, "261213170000", 20, 1, "")));
    quietLine();
    EXPECT_EQ(e.currentCommand, 0);
    EXPECT_EQ(done.count(), 1);
    EXPECT_FALSE(w().visible("ProgressBar1"));
    EXPECT_EQ(w().rowCount("StringGrid1"), 6);
    EXPECT_EQ(cell(5, 1), "GSM feljelentkezve");
}

TEST_F(EventLog, AnEndMarkAtOffset192LeavesTheGridEmptyAndStops) {
    // A longer log read before must not stay in the grid.
    startAndReachRequest();
    port.inject(answer(record(49, "261213170000", 20, 1, ""), record(49, "261213170000", 20, 1, ""),
                       record(49, "261213170000", 20, 1, ""), record(49, "261213170000", 20, 1, "")));
    stopEventLogRead(e);
    startAndReachRequest();
    const auto sent = port.written.size();
    // End marks are 0x00 or 0xFF in each of the first three bytes.
    QByteArray mark = endMark();
    mark[1] = 0;
    port.inject(answer(record(49, "261213170000", 20, 1, ""), record(49, "261213170000", 20, 1, ""),
                       record(49, "261213170000", 20, 1, ""), mark));
    quietLine();
    EXPECT_EQ(e.currentCommand, 0);
    EXPECT_EQ(port.written.size(), sent);
    EXPECT_EQ(w().rowCount("StringGrid1"), 2);
    for (int col = 0; col < 6; ++col)
        EXPECT_EQ(cell(1, col), "");
}

// An end mark is believed only from an answer that came alone on a quiet line: bytes right after it
// show a slice of answers queued behind each other (a busy module answers every repeat), and the
// request goes out again once the line is quiet.
TEST_F(EventLog, AnEndMarkIsBelievedOnlyFromAnAnswerAloneOnAQuietLine) {
    startAndReachRequest();
    const auto sent = port.written.size();
    const QByteArray rec = record(49, "261213170000", 20, 1, "");
    port.inject(answer(endMark(), rec, rec, rec));
    port.inject(rec.left(20)); // the next answer of the queue follows at once
    quietLine();
    EXPECT_EQ(e.currentCommand, 501) << "a slice ended the readout";
    EXPECT_EQ(w().rowCount("StringGrid1"), 2);
    for (int i = 0; i < 100 && port.written.size() == sent; ++i)
        e.adasTimer();
    ASSERT_GT(port.written.size(), sent);
    EXPECT_EQ(recordNumber(port.written.last()), 4);
    // The same answer alone ends the readout with its three records.
    port.inject(answer(endMark(), rec, rec, rec));
    EXPECT_EQ(e.currentCommand, 501) << "believed before the line was quiet";
    quietLine();
    EXPECT_EQ(e.currentCommand, 0);
    EXPECT_EQ(w().rowCount("StringGrid1"), 4);
}

// The restart that follows the erase waits for a quiet line when the second block had to be sent
// again; the engine's flush sends it before the port may close.
TEST_F(EventLog, TheRestartAfterARepeatedEraseGoesOutWithTheFlush) {
    const QByteArray restart = buildFrame(0x00, 0xFF, 0xAA, 0x00);
    // The erase up to the acknowledgement of its second block, whose first acknowledgement is lost.
    const auto eraseWithARepeat = [&] {
        const auto start = port.written.size();
        startEventLogErase(e);
        for (int i = 0; i < 60 && port.written.size() == start; ++i)
            e.adasTimer();
        ASSERT_EQ(port.written.size(), start + 1);
        port.inject(module.answer(port.written[start])); // 1110 acknowledged; 1111 follows at once
        ASSERT_EQ(port.written.size(), start + 2);
        for (int i = 0; i < 60 && port.written.size() == start + 2; ++i)
            e.adasTimer(); // sent again
        ASSERT_EQ(port.written.size(), start + 3);
        port.inject(module.answer(port.written[start + 2]));
        EXPECT_EQ(e.panel(3), "Sikeres napló és térerő törlés");
        ASSERT_TRUE(e.lineSettling()) << "the restart waits for a quiet line";
        EXPECT_EQ(port.written.size(), start + 3);
    };
    ASSERT_NO_FATAL_FAILURE(eraseWithARepeat());
    EXPECT_TRUE(e.flushLine());
    EXPECT_TRUE(sameBytes(port.written.last(), restart));

    // A bound too short for the quiet: the frame goes out all the same and the flush says so.
    ASSERT_NO_FATAL_FAILURE(eraseWithARepeat());
    const auto before = port.written.size();
    EXPECT_FALSE(e.flushLine(0));
    ASSERT_EQ(port.written.size(), before + 1);
    EXPECT_TRUE(sameBytes(port.written.last(), restart));
}

TEST_F(EventLog, AnAnswerOfAnotherLengthIsIgnoredAndTheRequestRepeated) {
    startAndReachRequest();
    const auto sent = port.written.size();
    port.inject(QByteArray(255, '\x31'));
    EXPECT_EQ(w().rowCount("StringGrid1"), 2);
    EXPECT_EQ(cell(1, 1), "");
    for (int i = 0; i < 60 && port.written.size() == sent; ++i)
        e.adasTimer();
    ASSERT_GT(port.written.size(), sent);
    EXPECT_EQ(recordNumber(port.written.last()), 4);
}

TEST_F(EventLog, UsbWithFirmware88SwitchesTo256000BluetoothStaysAtTheNormalRate) {
    struct Case {
        bool usb;
        int firmware;
        bool high;
    };
    for (const Case c : {Case{true, 88, true}, Case{false, 88, false}, Case{true, 87, false}}) {
        e.usbConnection = c.usb;
        m.firmwareVersion = c.firmware;
        port.written.clear();
        port.baudHistory.clear();
        startAndReachRequest();
        const bool switched =
            std::any_of(port.written.cbegin(), port.written.cend(),
                        [](const QByteArray& f) { return f.left(4) == QByteArray("\x55\xF5\x00\x00", 4); });
        EXPECT_EQ(switched, c.high) << c.usb << c.firmware;
        EXPECT_EQ(port.baudRate(), c.high ? kHighBaud : kNormalBaud) << c.usb << c.firmware;
        stopEventLogRead(e);
        e.setNormalRate();
    }
}

TEST_F(EventLog, HistoryPagesBecomeLabelledPointsUntilTheEndMark) {
    QSignalSpy done(&e, &Engine::historyFinished);
    QByteArray page0(256, '\0');
    for (int i = 0; i < 256; ++i)
        page0[i] = char(i % 32);
    QByteArray page1(256, char(0xFF));
    page1[0] = 5;
    page1[1] = 6;
    page1[2] = 7;
    module.memory.replace(0x3000 * 256, 256, page0);
    module.memory.replace(0x3001 * 256, 256, page1);
    startHistoryRead(e);
    for (int i = 0; i < 40 && e.currentCommand != 0; ++i) {
        e.adasTimer();
        answerAll();
    }
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(e.currentCommand, 0);
    ASSERT_EQ(e.historyPoints.size(), 259);
    EXPECT_EQ(e.historyPoints[31].value, 31);
    EXPECT_EQ(e.historyPoints[258].value, 7);
    // A point carries (c + 1) div 24 when (c + 9) mod 32 is at most 7.
    EXPECT_EQ(e.historyPoints[0].label, "");
    EXPECT_EQ(e.historyPoints[22].label, "");
    EXPECT_EQ(e.historyPoints[23].label, "1");
    EXPECT_EQ(e.historyPoints[30].label, "1");
    EXPECT_EQ(e.historyPoints[31].label, "");
    EXPECT_EQ(e.historyPoints[55].label, "2");
    // The requests: page 0x3000, then 0x3001 ([0x00, 0xF7, low, 0x30 + high]).
    ASSERT_GE(port.written.size(), 2);
    EXPECT_TRUE(sameBytes(port.written[0].left(4), QByteArray("\x00\xF7\x00\x30", 4)));
    EXPECT_TRUE(sameBytes(port.written[1].left(4), QByteArray("\x00\xF7\x01\x30", 4)));
    EXPECT_EQ(e.historyPage, 0);
    EXPECT_EQ(e.historyPointCount, 0);
}

TEST_F(EventLog, AHistoryStartingWithTheEndMarkAddsNoPointAndABadSumIsAskedAgain) {
    QSignalSpy done(&e, &Engine::historyFinished);
    startHistoryRead(e);
    e.adasTimer();
    ASSERT_EQ(port.written.size(), 1);
    QByteArray page(256, char(0xFF));
    page[5] = 3;
    port.inject(page + char(0x00)); // wrong sum
    EXPECT_EQ(e.currentCommand, 510);
    EXPECT_TRUE(e.historyPoints.isEmpty());
    for (int i = 0; i < 60 && port.written.size() == 1; ++i)
        e.adasTimer();
    ASSERT_EQ(port.written.size(), 2);
    EXPECT_EQ(port.written[1], port.written[0]);
    int sum = 0;
    for (char c : page)
        sum += std::uint8_t(c);
    port.inject(page + char(sum & 0xFF));
    quietLine();
    EXPECT_EQ(e.currentCommand, 0);
    EXPECT_TRUE(e.historyPoints.isEmpty());
    EXPECT_EQ(done.count(), 1);
}

TEST_F(EventLog, EraseWritesBothPagesWithFFThenRestarts) {
    module.memory.replace(0x1000 * 256, 256, QByteArray(256, '\x11'));
    module.memory.replace(0x3000 * 256, 256, QByteArray(256, '\x12'));
    startEventLogErase(e);
    runToEnd(500);
    EXPECT_EQ(e.currentCommand, 0);
    EXPECT_EQ(e.panel(3), "Sikeres napló és térerő törlés");
    EXPECT_TRUE(sameBytes(module.memory.mid(0x1000 * 256, 256), QByteArray(256, char(0xFF))));
    EXPECT_TRUE(sameBytes(module.memory.mid(0x3000 * 256, 256), QByteArray(256, char(0xFF))));
    ASSERT_EQ(port.written.size(), 3);
    EXPECT_TRUE(sameBytes(port.written[0].left(4), QByteArray("\x00\xF6\x10\x00", 4)));
    EXPECT_TRUE(sameBytes(port.written[1].left(4), QByteArray("\x00\xF6\x30\x00", 4)));
    EXPECT_TRUE(sameBytes(port.written[2], buildFrame(0x00, 0xFF, 0xAA, 0x00)));
}

TEST_F(EventLog, MonitorModeOnPassesTextAndOffLeavesPassThrough) {
    QList<QByteArray> texts;
    QObject::connect(&e, &Engine::monitorTextReceived, [&](const QByteArray& b) { texts << b; });
    e.currentCommand = 80;
    e.adasTimer();
    ASSERT_EQ(port.written.size(), 1);
    EXPECT_TRUE(sameBytes(port.written[0], buildFrame(0x00, 0xFB, 0x01, 0x00)));
    port.inject(buildFrame(0xAB, 0xAC, 0, 0));
    EXPECT_EQ(e.currentCommand, 82);
    port.inject("GSM: +CSQ: 21,0\r\n");
    port.inject("IN1: 0");
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], "GSM: +CSQ: 21,0\r\n");
    EXPECT_EQ(texts[1], "IN1: 0");
    const auto before = port.written.size();
    for (int i = 0; i < 200; ++i)
        e.adasTimer();
    EXPECT_EQ(port.written.size(), before); // monitoring sends nothing

    e.currentCommand = 81;
    e.waitTicks = 0;
    e.adasTimer();
    EXPECT_TRUE(sameBytes(port.written.last(), buildFrame(0x00, 0xFB, 0x00, 0x00)));
    // Only [0xAB, 0xAC] confirms monitor off: the answer of another command (a status byte, the clock's
    // confirmation, a frame ending in 0xAC) leaves the module in pass-through, and no leave frame goes.
    for (const QByteArray& other : {buildFrame(0xAB, 0x02, 0x00, 0x15), buildFrame(0xAB, 0xAA, 0x00, 0x00),
                                    buildFrame(0x00, 0xAC, 0x00, 0x00)}) {
        const auto sent = port.written.size();
        port.inject(other);
        EXPECT_EQ(e.currentCommand, 81) << other.toHex().toStdString();
        EXPECT_EQ(port.written.size(), sent) << other.toHex().toStdString();
    }
    port.inject(buildFrame(0xAB, 0xAC, 0, 0));
    EXPECT_EQ(e.currentCommand, 0);
    EXPECT_TRUE(sameBytes(port.written.last(), buildFrame(0x02, 0x02, 0x00, 0x00)));
}
