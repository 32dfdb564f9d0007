// Verify after write: the pages a write sent are read back after the clock and compared with what was
// sent; a module that acknowledges a write but keeps another byte fails the write.
#include "EngineTestSupport.h"

#include "module/config/ConfigDiff.h"
#include "module/config/ImageCodec.h"

using namespace kt;
using namespace kt::test;

namespace {

// Parameterised tests run a full write with verify enabled against a module simulator. For each
// case, they check the result, the emitted signals and the frames read back after the first
// function-0xFC frame. VerifyCase gives the product, firmware, contact ID checkbox, the corrupted
// address, the expected outcome and the expected page reads. answerWithFault answers frames in
// order, and after a function-0xF6 frame or a six-byte function-1 frame it stores the inverse of
// the image byte at the fault address. A separate test shows that nothing is read back without
// verify or for the PSTN send.
struct VerifyCase {
    int product;
    int firmware;
    bool contactId;
    int faultAddress; // the byte the module keeps inverted, -1 for none
    bool ok;
    QList<int> readBack; // page reads after the write
};

// Half-open: range(0, 1024) yields 0..1023, and from >= to yields an empty list.
QList<int> range(int from, int to) {
    QList<int> out;
    for (int p = from; p < to; ++p)
        out << p;
    return out;
}

// Seven configuration pages, 0x00 to 0x60 in steps of 0x10, expected first in every paged
// read-back.
const QList<int> kConfigPages{0x00, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60};

class WriteVerify : public EngineFixture, public ::testing::WithParamInterface<VerifyCase> {
protected:
    // Answers like answerAll, but after every write the module keeps `address` different from the image.
    void answerWithFault(int address) {
        while (answered < port.written.size()) {
            const QByteArray f = port.written[answered++];
            const QByteArray a = module.answer(f);
            // The fault is applied after the module has answered, so the write is acknowledged
            // while memory holds another byte.
            if (address >= 0 && (fn(f) == 0xF6 || (f.size() == 6 && fn(f) == 1)))
                module.memory[address] = char(~std::uint8_t(m.imageBuffer[address]));
            if (!a.isEmpty()) port.inject(a);
        }
    }
};

TEST_P(WriteVerify, ReadsBackWhatWasWrittenAndComparesIt) {
    const VerifyCase& c = GetParam();
    m.productCode = c.product;
    m.firmwareVersion = c.firmware;
    settings.write("mode", KT_SERVICE_MODE_CODE);
    m.form.setChecked("CheckBox14", c.contactId);
    // A known pattern (byte 2 holds 17), checked again after the write to show the read-back never
    // touched the image.
    for (int i = 0; i < 0x700; ++i)
        m.imageBuffer[i] = char(i * 7 + 3);
    e.verifyAfterWrite = true;
    QList<bool> writeDone, verifyFailed;
    QObject::connect(&e, &Engine::fullWriteDone, [&] { writeDone << true; });
    QObject::connect(&e, &Engine::verifyFailed, [&] { verifyFailed << true; });

    e.startWrite();
    // clockAt is the index of the first 0xFC frame, or -1 if none, which the ASSERT below rejects.
    const int clockAt = [&] {
        for (int ticks = 0; ticks < 20000 && finished.isEmpty(); ++ticks) {
            e.adasTimer();
            answerWithFault(c.faultAddress);
        }
        for (qsizetype i = 0; i < port.written.size(); ++i)
            if (fn(port.written[i]) == 0xFC) return int(i);
        return -1;
    }();
    ASSERT_EQ(finished.size(), 1);
    ASSERT_GE(clockAt, 0);
    EXPECT_EQ(e.currentCommand, 0);
    EXPECT_EQ(finished[0].first, c.ok) << finished[0].second.toStdString();
    EXPECT_EQ(writeDone.size(), c.ok ? 1 : 0);
    EXPECT_EQ(verifyFailed.size(), c.ok ? 0 : 1);
    EXPECT_TRUE(m.form.enabled("BitBtn1"));
    EXPECT_FALSE(m.form.visible("kijelzo"));

    // What was read back after the clock, and that it never reached the image on screen.
    QList<int> pages, bytes;
    for (qsizetype i = clockAt + 1; i < port.written.size(); ++i) {
        const QByteArray& f = port.written[i];
        // The page number is little-endian in bytes 2 and 3: 0x00 then 0x35 gives 0x3500.
        if (fn(f) == 0xF7) pages << (std::uint8_t(f[3]) << 8 | std::uint8_t(f[2]));
        if (f.size() == 6 && fn(f) == 0) bytes << addr(f);
    }
    EXPECT_EQ(pages, c.readBack);
    // Firmware below 73 reads bytes 0 to 1023 one at a time instead of pages; newer firmware reads
    // no single bytes.
    EXPECT_EQ(bytes, c.firmware < 73 ? range(0, 1024) : QList<int>());
    for (int i = 0; i < 0x700; ++i)
        ASSERT_EQ(m.imageBuffer[i], char(i * 7 + 3)) << i;

    if (c.ok) {
        EXPECT_TRUE(e.verifyMismatches.isEmpty());
        EXPECT_EQ(finished[0].second, "Adatküldés sikeres, visszaolvasva és ellenőrizve!");
        return;
    }
    // Only the corrupted address is reported as a mismatch.
    EXPECT_EQ(e.verifyMismatches, QList<int>{c.faultAddress});
    EXPECT_TRUE(finished[0].second.startsWith("HIBA: a modul nem azt tárolta"))
        << finished[0].second.toStdString();
    // The byte is the ring time: the difference names the setting.
    const auto diffs =
        writeDifferences(e.sentImage, e.readBackImage, e.verifyMismatches, c.product, c.firmware);
    ASSERT_EQ(diffs.size(), 1);
    EXPECT_EQ(diffs[0].name, "SpinEdit4");
}

// Five server pages, 0x3500 to 0x3504.
const QList<int> kServerPages = range(0x3500, 0x3505);

// Faults at 75, 390 and 254 still expect success; product 74 with contact ID adds pages 0x3400 to
// 0x347F before the server pages.
INSTANTIATE_TEST_SUITE_P(Engine, WriteVerify,
                         ::testing::Values(VerifyCase{72, 88, true, -1, true, kConfigPages + kServerPages},
                                           VerifyCase{72, 88, true, 78, false, kConfigPages + kServerPages},
                                           VerifyCase{72, 88, true, 75, true, kConfigPages + kServerPages},
                                           VerifyCase{72, 88, true, 390, true, kConfigPages + kServerPages},
                                           VerifyCase{74, 88, true, 78, false,
                                                      kConfigPages + range(0x3400, 0x3480) + kServerPages},
                                           VerifyCase{74, 88, false, -1, true, kConfigPages + kServerPages},
                                           VerifyCase{72, 70, true, 78, false, {}},
                                           VerifyCase{72, 70, true, 254, true, {}}),
                         [](const auto& info) {
                             // The index keeps names unique, since several cases share a product
                             // and firmware.
                             return "product" + std::to_string(info.param.product) + "_firmware" +
                                    std::to_string(info.param.firmware) + "_" + std::to_string(info.index);
                         });

TEST_F(EngineFixture, WithoutVerifyOrForPstnSendNothingIsReadBack) {
    m.productCode = 72;
    m.firmwareVersion = 88;
    QList<bool> writeDone;
    QObject::connect(&e, &Engine::fullWriteDone, [&] { writeDone << true; });
    e.startWrite();
    runToEnd();
    EXPECT_EQ(writeDone.size(), 1);
    EXPECT_TRUE(pagesRead().isEmpty());

    e.verifyAfterWrite = true;
    // Clearing the frames and the answer index makes answering and pagesRead see only the PSTN
    // send.
    port.written.clear();
    answered = 0;
    e.startPstnSend(); // two bytes: not a full write, neither verified nor reported as one
    runToEnd();
    ASSERT_EQ(finished.size(), 2);
    // The second finish reports plain success, without the read-back wording.
    EXPECT_EQ(finished[1], std::make_pair(true, QString("Adatküldés sikeres!")));
    EXPECT_TRUE(pagesRead().isEmpty());
    EXPECT_EQ(writeDone.size(), 1);
}

} // namespace
