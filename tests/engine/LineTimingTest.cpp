// Line timing of the engine: answers carry no request number, so a late answer and the answer to the
// repeat of its request must count once; a complete answer that fails its check is asked again at
// once; a lost read answer is asked again after the answer's time and a learnt margin, a lost write
// acknowledgement after the full wait. The clock is the test's: 50 ms a tick.
#include "EngineTestSupport.h"

namespace kt::test {
namespace {

class LineTiming : public EngineFixture {
protected:
    qint64 now = 0;

    LineTiming() {
        e.lineClockMs = [this] { return now; };
        m.firmwareVersion = 88;
        m.productCode = 77; // the seven configuration pages only
        for (int i = 0; i < 0x700; ++i)
            module.memory[i] = char((i / 256) * 16 + i % 7 + 1);
    }
    void tick(int ms = 50) {
        now += ms;
        e.adasTimer();
    }
    QByteArray configImage() const { return m.imageBuffer.left(0x700); }
    // Teaches the margin: three pages answered 280 ms after their requests (wire time and a little
    // latency). The fourth page's request (0x30) is on the line when it returns.
    void learnMargin() {
        e.startRead();
        tickUntilSent();
        for (int page = 0; page < 3; ++page) {
            now += 280;
            port.inject(module.answer(port.written.last()));
        }
        ASSERT_GE(e.latencyMarginMs(), 0);
        ASSERT_EQ(pagesRead().size(), 4);
    }
};

// A page answer comes late, after its request went out again; the answer to the repeat follows it on
// the line. Either alone is the page; the second must not be taken for the next page.
TEST_F(LineTiming, LateAnswerAndTheAnswerToTheRepeatCountOnce) {
    e.startRead();
    int sends = 0;
    QByteArray late;
    for (int t = 0; t < 5000 && finished.isEmpty(); ++t) {
        tick();
        while (answered < port.written.size()) {
            const QByteArray a = module.answer(port.written[answered++]);
            if (++sends == 3) { // the third page's first answer is held back ...
                late = a;
                continue;
            }
            if (!late.isEmpty()) port.inject(std::exchange(late, {})); // ... and comes before the repeat's
            port.inject(a);
        }
    }
    ASSERT_EQ(finished.size(), 1);
    EXPECT_TRUE(finished[0].first);
    EXPECT_EQ(pagesRead(), (QList<int>{0x00, 0x10, 0x20, 0x20, 0x30, 0x40, 0x50, 0x60}));
    EXPECT_TRUE(sameBytes(configImage(), module.memory.left(0x700)));
}

// While the line settles nothing goes out; what arrives is dropped and starts the quiet again.
TEST_F(LineTiming, NextRequestAfterARepeatWaitsForAQuietLine) {
    e.startRead();
    tickUntilSent();
    port.inject(module.answer(port.written.last())); // page 0x00; the request for 0x10 follows at once
    ASSERT_EQ(pagesRead(), (QList<int>{0x00, 0x10}));
    while (pagesRead().size() < 3)
        tick(); // no answer: 0x10 goes out again
    const QByteArray answer = module.answer(port.written.last());
    port.inject(answer);
    EXPECT_EQ(e.blockIndex, 0x20);
    EXPECT_TRUE(e.lineSettling());
    EXPECT_EQ(pagesRead().size(), 3); // 0x20 waits
    // The quiet lasts one more request and answer (274 ms at 9600 baud) and the margin: a copy arriving
    // within it starts it again.
    now += 200;
    port.inject(answer);
    now += 250;
    e.adasTimer();
    EXPECT_TRUE(e.lineSettling());
    EXPECT_EQ(pagesRead().size(), 3);
    for (int t = 0; t < 20 && e.lineSettling(); ++t)
        tick();
    EXPECT_FALSE(e.lineSettling());
    ASSERT_EQ(pagesRead().size(), 4);
    EXPECT_EQ(pagesRead().last(), 0x20);
    EXPECT_TRUE(sameBytes(m.imageBuffer.mid(256, 256), module.memory.mid(256, 256)));
}

// A page answer with a wrong sum, or a byte too many, is complete: the page is asked again as soon as
// the line has stayed quiet for a few byte times, not when the wait runs out.
TEST_F(LineTiming, CompleteAnswerThatFailsItsCheckIsAskedAgainAtOnce) {
    e.startRead();
    tickUntilSent();
    struct Case {
        const char* name;
        std::function<QByteArray(QByteArray)> spoil;
    };
    const Case cases[] = {
        {"wrong sum", [](QByteArray a) { return a.replace(256, 1, QByteArray(1, char(a[256] ^ 0x40))); }},
        {"byte too many", [](QByteArray a) { return a + 'x'; }},
    };
    for (const Case& c : cases) {
        const auto before = port.written.size();
        port.inject(c.spoil(module.answer(port.written.last())));
        now += 30;
        e.adasTimer();
        ASSERT_EQ(port.written.size(), before + 1) << c.name;
        EXPECT_EQ(port.written.last(), port.written[before - 1]) << c.name;
        EXPECT_GT(e.waitTicks, 40) << c.name;
    }
    // Bytes still coming after the 257th: the repeat waits for them to stop.
    const auto before = port.written.size();
    QByteArray bad = module.answer(port.written.last());
    bad[256] = char(bad[256] ^ 1);
    port.inject(bad);
    tick(10);
    port.inject("xx");
    tick(10);
    EXPECT_EQ(port.written.size(), before);
    tick(10);
    EXPECT_EQ(port.written.size(), before + 1);
}

// Reads may be repeated without harm: once answers have shown how long the module takes, a lost page
// answer is asked for again after its wire time and the margin (at least 0.25 s). Writes keep the
// full wait: the module may be writing its memory.
TEST_F(LineTiming, LostReadIsAskedAgainSoonerThanALostWrite) {
    e.startRead();
    tickUntilSent();
    for (int page = 0; page < 3; ++page) {
        now += 280; // the answer's wire time and a little latency
        port.inject(module.answer(port.written.last()));
    }
    ASSERT_GE(e.latencyMarginMs(), 0);
    const qint64 sentAt = now;
    const auto before = port.written.size();
    int ticks = 0;
    while (port.written.size() == before && ticks < 100) {
        tick();
        ++ticks;
    }
    ASSERT_EQ(port.written.size(), before + 1);
    EXPECT_GE(now - sentAt, 250);
    EXPECT_LT(ticks, 20); // far sooner than the 50 ticks of the wait
    EXPECT_EQ(port.written.last(), port.written[before - 1]);

    // A write: acknowledgements come, then one is lost.
    port.written.clear();
    answered = 0;
    finished.clear();
    e.currentCommand = 0;
    e.startWrite(); // the first block waits for the line to settle after the repeated read
    for (int t = 0; t < 50 && port.written.isEmpty(); ++t)
        tick();
    ASSERT_EQ(port.written.size(), 1);
    for (int block = 0; block < 3; ++block) {
        now += 20;
        port.inject(module.answer(port.written[answered++]));
    }
    ASSERT_EQ(blocksWritten(), (QList<int>{0x00, 0x10, 0x20, 0x30}));
    const auto writesBefore = port.written.size();
    ticks = 0;
    while (port.written.size() == writesBefore && ticks < 100) {
        tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 51);
}

// An answer that arrives in small pieces takes longer than the read wait and than the command's own
// wait: no repeat goes out over it, since the wait counts from the last byte received.
TEST_F(LineTiming, NoRepeatGoesOutWhileAnAnswerIsArriving) {
    ASSERT_NO_FATAL_FAILURE(learnMargin());
    const auto before = port.written.size();
    const QByteArray answer = module.answer(port.written.last());
    now += 100;
    // 3 bytes every 35 ms: 86 pieces over 3 s, beyond the 50 ticks (2.5 s) of the wait.
    for (qsizetype at = 0; at < answer.size(); at += 3) {
        port.inject(answer.mid(at, 3));
        if (at + 3 >= answer.size()) break; // complete: the next page is asked at once
        tick(35);
        ASSERT_EQ(port.written.size(), before) << "repeated while the answer arrived, at byte " << at;
    }
    ASSERT_EQ(port.written.size(), before + 1);
    EXPECT_NE(port.written.last(), port.written[before - 1]) << "the next page is asked";
    EXPECT_EQ(pagesRead().size(), 5);
    EXPECT_TRUE(sameBytes(m.imageBuffer.mid(0x30 * 16, 256), module.memory.mid(0x30 * 16, 256)));
}

// A lost read answer is asked again after the read wait, which doubles after each repeat. The answer to a
// repeated request teaches nothing; the doubled wait stays for the next request until one sent once is
// answered.
TEST_F(LineTiming, TheReadWaitDoublesAfterEachRepeatUntilARequestSentOnceIsAnswered) {
    ASSERT_NO_FATAL_FAILURE(learnMargin());
    const int margin = e.latencyMarginMs();
    // Ticks of 25 ms: the command's own wait of 50 ticks (1.25 s) bounds the third wait.
    QList<qint64> sentAt{now};
    while (sentAt.size() < 4 && now < 60000) {
        const auto before = port.written.size();
        tick(25);
        if (port.written.size() > before) sentAt.append(now);
    }
    ASSERT_EQ(sentAt.size(), 4);
    const qint64 first = sentAt[1] - sentAt[0], second = sentAt[2] - sentAt[1], third = sentAt[3] - sentAt[2];
    EXPECT_GE(first, 250);
    EXPECT_GE(second * 10, first * 18) << first << " then " << second;
    EXPECT_GT(third, second + first / 2) << second << " then " << third;
    EXPECT_LE(third, 1250 + 50);
    EXPECT_EQ(e.backoff(), 8);
    // The answer (to any of the sends) is taken; the margin stays as the requests sent once taught it.
    now += 280;
    port.inject(module.answer(port.written.last()));
    EXPECT_EQ(e.latencyMarginMs(), margin);
    EXPECT_EQ(e.backoff(), 8);
    // The next page waits for the quiet line, goes out once and is answered: the wait is back to one.
    for (int t = 0; t < 100 && e.lineSettling(); ++t)
        tick(10);
    ASSERT_FALSE(e.lineSettling());
    now += 280;
    port.inject(module.answer(port.written.last()));
    EXPECT_EQ(e.backoff(), 1);
}

// A busy module answers every send of a repeated request: the late answer and the answer to the repeat
// arrive together. Whole copies of one answer count as that answer once; the rest is drained.
TEST_F(LineTiming, CopiesOfOneAnswerQueuedBehindEachOtherCountOnce) {
    ASSERT_NO_FATAL_FAILURE(learnMargin());
    const QByteArray request = port.written.last();
    while (port.written.size() < 5)
        tick(50); // the request went out again
    ASSERT_EQ(port.written.last(), request);
    const QByteArray answer = module.answer(request);
    const auto requests = port.written.size();
    port.inject(answer + answer.left(100)); // the second copy still arriving
    EXPECT_EQ(port.written.size(), requests);
    EXPECT_EQ(e.blockIndex, 0x30);
    port.inject(answer.mid(100));
    EXPECT_EQ(e.blockIndex, 0x40) << "the page was not taken once";
    EXPECT_TRUE(sameBytes(m.imageBuffer.mid(0x30 * 16, 256), module.memory.mid(0x30 * 16, 256)));
    EXPECT_TRUE(e.lineSettling()) << "the next page waits for a quiet line";
    // Not copies (the second differs): a failed check, the page is asked again.
    for (int t = 0; t < 100 && e.lineSettling(); ++t)
        tick(10);
    const QByteArray next = port.written.last();
    ASSERT_NE(next, request);
    while (port.written.size() < 7)
        tick(50);
    ASSERT_EQ(port.written.last(), next);
    QByteArray other = module.answer(next);
    other[3] = char(other[3] ^ 1);
    port.inject(module.answer(next) + other);
    EXPECT_EQ(e.blockIndex, 0x40);
}

} // namespace
} // namespace kt::test
