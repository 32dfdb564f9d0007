/*
 * Tests the six-byte frame: four payload bytes followed by two check bytes, built by buildFrame
 * and checked by frameValid. They also test FrameAccumulator, which collects an answer from a
 * port's rxChar notifications and reports Incomplete, Valid or Discarded for each one. Sending
 * through the accumulator drops any partial answer, so the next six bytes form a new one.
 */
#include "link/Frame.h"
#include "support/FakePort.h"

#include <gtest/gtest.h>

using namespace kt;
using Outcome = FrameAccumulator::Outcome;

namespace {

// Each int is cut to one byte, so 0xFE becomes byte 254.
QByteArray bytes(std::initializer_list<int> v) {
    QByteArray b;
    for (int x : v)
        b.append(char(x));
    return b;
}

} // namespace

// Byte 5 is (sum of the payload − 1) mod 256 and byte 4 is 255 minus byte 5. For example,
// 0,0,0xFF,0 gives a sum of 255, so byte 5 is 0xFE and byte 4 is 0x01.
TEST(Frame, CheckBytesTable) {
    struct Case {
        std::array<int, 4> payload;
        int b4, b5;
    };
    // In the last case the sum is 171 + 255 + 72 = 498, and 497 mod 256 = 241, so byte 5 is 0xF1
    // and byte 4 is 14.
    const Case cases[] = {
        {{0, 0, 0, 0}, 0x00, 0xFF}, // the minus one wraps to 255
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0x04, 0xFB},
        {{0, 0, 0xFF, 0}, 0x01, 0xFE}, // identification request
        {{0, 0, 1, 0}, 0xFF, 0x00},    // sum exactly 1
        {{0xAB, 0, 0xFF, 72}, 255 - ((0xAB + 0xFF + 72 - 1) % 256), (0xAB + 0xFF + 72 - 1) % 256},
    };
    for (const auto& c : cases) {
        const auto p = c.payload;
        const QByteArray f = buildFrame(p[0], p[1], p[2], p[3]);
        ASSERT_EQ(f.size(), 6);
        EXPECT_EQ(quint8(f[4]), c.b4) << p[0] << ' ' << p[1] << ' ' << p[2] << ' ' << p[3];
        EXPECT_EQ(quint8(f[5]), c.b5) << p[0] << ' ' << p[1] << ' ' << p[2] << ' ' << p[3];
        EXPECT_TRUE(frameValid(f));
    }
    EXPECT_EQ(identificationRequest(), bytes({0x00, 0x00, 0xFF, 0x00, 0x01, 0xFE}));
    EXPECT_EQ(readRequest(0x0201, 2), buildFrame(0x02, 0x02, 0x01, 0x00));
}

// A seventh byte in one notification discards the whole answer, and so does a wrong check byte.
// All 0xFF never passes, because its check bytes would have to be 0x04 and 0xFB.
TEST(Frame, AccumulatorTable) {
    const QByteArray good = buildFrame(0xAB, 0, 0xFF, 72);
    QByteArray badSum = good;
    badSum[5] = char(quint8(badSum[5]) + 1);
    QByteArray badComplement = good;
    badComplement[4] = char(quint8(badComplement[4]) ^ 0x01);
    struct Case {
        const char* what;
        QList<QByteArray> chunks;
        QList<Outcome> outcomes;
    };
    const Case cases[] = {
        {"whole", {good}, {Outcome::Valid}},
        {"split 2 + 4", {good.left(2), good.mid(2)}, {Outcome::Incomplete, Outcome::Valid}},
        {"byte by byte",
         {good.left(1), good.mid(1, 1), good.mid(2, 1), good.mid(3, 1), good.mid(4, 1), good.mid(5)},
         {Outcome::Incomplete, Outcome::Incomplete, Outcome::Incomplete, Outcome::Incomplete,
          Outcome::Incomplete, Outcome::Valid}},
        {"seven at once", {good + char(0)}, {Outcome::Discarded}},
        {"seven, then a fresh answer", {good + char(0), good}, {Outcome::Discarded, Outcome::Valid}},
        {"wrong sum byte", {badSum}, {Outcome::Discarded}},
        {"wrong complement byte", {badComplement}, {Outcome::Discarded}},
        {"extra byte after a valid answer", {good, bytes({0x55})}, {Outcome::Valid, Outcome::Discarded}},
        {"reset pattern never passes", {bytes({255, 255, 255, 255, 255, 255})}, {Outcome::Discarded}},
        {"oversized input", {QByteArray(6000, char(0x11))}, {Outcome::Discarded}},
    };
    for (const auto& c : cases) {
        // A fresh port and accumulator for each case, so a discard in one case cannot affect the
        // next.
        test::FakePort port;
        port.open();
        FrameAccumulator acc;
        QList<Outcome> got;
        // One outcome is recorded per notification, so each case lists exactly one outcome per
        // chunk.
        QObject::connect(&port, &CommPort::rxChar, [&](int n) { got.append(acc.receive(port, n)); });
        for (const auto& chunk : c.chunks)
            port.inject(chunk);
        EXPECT_EQ(got, c.outcomes) << c.what;
        EXPECT_EQ(port.bytesWaiting(), 0) << c.what << ": every notification drains the input";
        if (!got.isEmpty() && got.last() == Outcome::Valid) {
            EXPECT_EQ(acc.payload(), (Payload{0xAB, 0, 0xFF, 72})) << c.what;
        }
    }
}

// feed takes bytes directly, without a port, so the reset that send performs can be tested on its
// own.
TEST(Frame, SendStartsAFreshAnswer) {
    test::FakePort port;
    port.open();
    FrameAccumulator acc;
    const QByteArray good = buildFrame(0xAB, 0, 0xFF, 73);
    // A partial answer followed by a new send: the next six bytes form the answer.
    EXPECT_EQ(acc.feed(good.constData(), 3), Outcome::Incomplete);
    acc.send(port, identificationRequest());
    ASSERT_EQ(port.written, QList<QByteArray>{identificationRequest()});
    EXPECT_EQ(acc.feed(good.constData(), 6), Outcome::Valid);
    EXPECT_EQ(acc.payload()[3], 73);
    // After a valid answer a send re-arms the accumulator.
    acc.send(port, identificationRequest());
    EXPECT_EQ(acc.count(), 0);
    EXPECT_EQ(acc.feed(good.constData(), 6), Outcome::Valid);
}
