#include "SimModule.h"
#include "link/Frame.h"

#include <gtest/gtest.h>

using namespace kt;
using kt::sim::SimModule;

namespace {

QByteArray blockFrame(int page, const QByteArray& payload, int sumAdjust = 0) {
    const auto s = std::uint8_t(SimModule::sum(payload.constData(), 256) + sumAdjust);
    return buildFrame(s, 0xF6, std::uint8_t(page >> 8), std::uint8_t(page & 0xFF)) + payload;
}

QByteArray pageRequest(int page) {
    return buildFrame(0x00, 0xF7, std::uint8_t(page & 0xFF), std::uint8_t(page >> 8));
}

} // namespace

TEST(SimModule, ByteReadsIdentificationAndVersion) {
    SimModule m(74, 88);
    m.memory()[0x123] = char(0x5A);
    const struct {
        QByteArray request;
        QByteArray reply;
    } cases[] = {
        {identificationRequest(), buildFrame(0xAB, 0, 0xFF, 74)},
        {buildFrame(0, 0, 0xFE, 0), buildFrame(0xAB, 0, 0xFE, 88)},
        {readRequest(0x123), buildFrame(0xAB, 0, 0x23, 0x5A)},
        {buildFrame(0x01, 0x01, 0x40, 0x77), buildFrame(0xAB, 0x01, 0x40, 0x77)},
        {readRequest(0x140), buildFrame(0xAB, 0, 0x40, 0x77)}, // the byte just written
    };
    for (const auto& c : cases)
        EXPECT_EQ(m.receive(c.request).toHex(), c.reply.toHex());
}

TEST(SimModule, SplitNoisyAndOffRateInput) {
    SimModule m(72);
    const QByteArray req = identificationRequest();
    const QByteArray reply = buildFrame(0xAB, 0, 0xFF, 72);
    // A request in pieces is answered once it is complete; leading noise is skipped.
    EXPECT_TRUE(m.receive(req.left(4)).isEmpty());
    EXPECT_EQ(m.receive(req.mid(4)), reply);
    EXPECT_EQ(m.receive(QByteArray("\x13\x37\x00", 3) + req), reply);
    EXPECT_EQ(m.noiseBytes, 3);
    // A half frame followed by silence is dropped, so the next request is understood.
    EXPECT_TRUE(m.receive(req.left(3)).isEmpty());
    m.flushPartial();
    EXPECT_EQ(m.receive(req), reply);
    // Told to answer only at 4800 baud, it does not hear 9600.
    m.onlyBaud = 4800;
    EXPECT_TRUE(m.receive(req, 9600).isEmpty());
    EXPECT_EQ(m.receive(req, 4800), reply);
    EXPECT_EQ(m.frames.size(), 4);
}

TEST(SimModule, BlockWritesAndPageReads) {
    SimModule m;
    QByteArray payload(256, '\0');
    for (int i = 0; i < 256; ++i)
        payload[i] = char(i * 7);
    const auto ack = char(SimModule::sum(payload.constData(), 256));
    // Configuration page 0x20 lives at 512, other pages at page * 256.
    const struct {
        int page;
        int offset;
    } cases[] = {{0x00, 0}, {0x20, 512}, {0x60, 1536}, {0x3501, 0x350100}, {0x3FFF, 0x3FFF00}};
    for (const auto& c : cases) {
        EXPECT_EQ(SimModule::pageOffset(c.page), c.offset);
        EXPECT_EQ(m.receive(blockFrame(c.page, payload)), QByteArray(1, ack)) << c.page;
        EXPECT_EQ(m.memory().mid(c.offset, 256), payload) << c.page;
        EXPECT_EQ(m.receive(pageRequest(c.page)), payload + ack) << c.page;
    }
    // A block whose sum byte does not match its payload is neither stored nor acknowledged.
    QByteArray other(256, char(1));
    EXPECT_TRUE(m.receive(blockFrame(0x10, other, 1)).isEmpty());
    EXPECT_EQ(m.memory().mid(256, 256), QByteArray(256, char(0xFF)));
    // Pages beyond the memory get no answer.
    EXPECT_EQ(SimModule::pageOffset(0x4000), -1);
    EXPECT_TRUE(m.receive(pageRequest(0x4000)).isEmpty());
}
