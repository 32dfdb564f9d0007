// The command engine over a fake port: the frames of each command, re-sends and the error limit,
// demo mode, the version answer, and the configuration read and write paths of every product.
#include "EngineTestSupport.h"
#include "module/engine/StatusRecord.h"
#include "support/TestNames.h"

#include <QRandomGenerator>
#include <QSignalSpy>

using namespace kt;
using namespace kt::test;

namespace {

// Each int is narrowed to std::uint8_t, so only the low byte reaches buildFrame; 300 would become
// 44.
QByteArray frame(int b0, int b1, int b2, int b3) {
    return buildFrame(std::uint8_t(b0), std::uint8_t(b1), std::uint8_t(b2), std::uint8_t(b3));
}

// Deterministic test bytes: byte i is (7i + 13·seed + i/256) & 0xFF. Because 7·256 is a multiple
// of 256, every 256-byte page would repeat without the i/256 term. With it, seed 1 gives 13 at i =
// 0 and 14 at i = 256, so a page moved to the wrong place shows up as a mismatch.
QByteArray pattern(int seed, int size) {
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 7 + seed * 13 + i / 256) & 0xFF);
    return b;
}

} // namespace

// --- frames ------------------------------------------------------------------------------------

struct FrameCase {
    // The name labels failure messages and the generated test name.
    const char* name;
    // Puts the engine into the state of one command before a single step.
    std::function<void(Engine&, ModuleData&)> setUp;
    // Builds the frame that should be sent. It gets the module data because block payloads come
    // from the image.
    std::function<QByteArray(ModuleData&)> expected;
};

class CommandFrames : public EngineFixture, public ::testing::WithParamInterface<FrameCase> {};

// Fills the image with a pattern, opens the fake port and marks it active, so one runCommandStep
// must write exactly one frame.
TEST_P(CommandFrames, StepSendsTheCommandsFrame) {
    // 0x360000 bytes are 0x3600 pages of 256, enough to cover page 0x3504 used by the block cases.
    m.imageBuffer.replace(0, 0x360000, pattern(1, 0x360000));
    port.open();
    e.portActive = true;
    GetParam().setUp(e, m);
    e.runCommandStep();
    ASSERT_EQ(port.written.size(), 1);
    EXPECT_EQ(port.written.last(), GetParam().expected(m)) << GetParam().name;
}

// Expected block-write frame: the low byte of the sum of the payload bytes, 0xF6 and the page as
// high and low byte, followed by the payload itself. For example, 256 bytes of value 1 sum to 256
// and give 0x00 as the first byte.
QByteArray block(int high, int low, const QByteArray& payload) {
    int sum = 0;
    for (char c : payload)
        sum += std::uint8_t(c);
    return frame(sum & 0xFF, 0xF6, high, low) + payload;
}

// Page requests (0xF7) carry the page's low byte before its high byte: 0x3401 is sent as 01 34.
// Block writes take page 0x30 for config block 3, with image bytes 768..1023, and page 0x3405 for
// contact id block 5.
INSTANTIATE_TEST_SUITE_P(
    Engine, CommandFrames,
    ::testing::Values(
        FrameCase{"version", [](Engine& e, ModuleData&) { e.currentCommand = 99; },
                  [](ModuleData&) { return frame(0x00, 0x00, 0xFE, 0x00); }},
        FrameCase{"config page 0x30",
                  [](Engine& e, ModuleData&) { e.currentCommand = 110, e.blockIndex = 0x30; },
                  [](ModuleData&) { return frame(0x00, 0xF7, 0x30, 0x00); }},
        FrameCase{"contact id page 0x3401",
                  [](Engine& e, ModuleData&) { e.currentCommand = 112, e.blockIndex = 0x3401; },
                  [](ModuleData&) { return frame(0x00, 0xF7, 0x01, 0x34); }},
        FrameCase{"server page 0x3502",
                  [](Engine& e, ModuleData&) { e.currentCommand = 114, e.blockIndex = 0x3502; },
                  [](ModuleData&) { return frame(0x00, 0xF7, 0x02, 0x35); }},
        FrameCase{"byte read 0x123",
                  [](Engine& e, ModuleData&) {
                      // Byte requests carry the address high byte, the bank, the address low byte
                      // and then 0. Address 0x123 in bank 0 is sent as 01 00 23 00, and 512 in
                      // bank 2 as 02 02 00 00.
                      e.currentCommand = 100, e.byteAddress = 0x123, e.readBank = 0, e.bytesRemaining = 5;
                  },
                  [](ModuleData&) { return frame(0x01, 0x00, 0x23, 0x00); }},
        FrameCase{"status byte 512",
                  [](Engine& e, ModuleData&) {
                      e.currentCommand = 5, e.byteAddress = 512, e.readBank = 2, e.bytesRemaining = 16;
                  },
                  [](ModuleData&) { return frame(0x02, 0x02, 0x00, 0x00); }},
        FrameCase{"byte write 300",
                  [](Engine& e, ModuleData&) {
                      // A byte write puts 0x01 where the bank goes and the image byte in the last
                      // place: 300 = 0x12C gives 01 01 2C followed by byte 300 of the pattern.
                      e.currentCommand = 101, e.byteAddress = 300, e.blockIndex = 300, e.bytesRemaining = 3;
                  },
                  [](ModuleData& m) { return frame(0x01, 0x01, 300 & 0xFF, m.byte(300)); }},
        FrameCase{"config block 3", [](Engine& e, ModuleData&) { e.currentCommand = 111, e.blockIndex = 3; },
                  [](ModuleData& m) { return block(0x00, 0x30, m.imageBuffer.mid(768, 256)); }},
        FrameCase{"contact id block 5",
                  [](Engine& e, ModuleData&) { e.currentCommand = 102, e.blockIndex = 5; },
                  [](ModuleData& m) { return block(0x34, 0x05, m.imageBuffer.mid(0x3405 * 256, 256)); }},
        FrameCase{"server block 4", [](Engine& e, ModuleData&) { e.currentCommand = 104, e.blockIndex = 4; },
                  [](ModuleData& m) { return block(0x35, 0x04, m.imageBuffer.mid(0x3504 * 256, 256)); }},
        FrameCase{"clock", [](Engine& e, ModuleData&) { e.currentCommand = 210; },
                  [](ModuleData&) { return frame(0x00, 0xFC, 0x00, 0x00) + "261213" + "184105"; }}),
    [](const auto& info) { return kt::test::caseName(info.param.name); });

// --- pacing, re-sends, error limit, demo mode ----------------------------------------------------

TEST_F(EngineFixture, UnansweredRequestIsSentAgainWhenWaitTicksRunOut) {
    // With version 88 the read takes the page path; the tests with version 70 take the byte-wise
    // one.
    m.firmwareVersion = 88;
    e.startRead();
    // startRead leaves 2 ticks, then the tick sends.
    EXPECT_EQ(tickUntilSent(), 3);
    ASSERT_EQ(port.written.size(), 1);
    // The step reloads 50 ticks at the normal rate: the 51st tick sends the same request again.
    EXPECT_EQ(tickUntilSent(), 51);
    ASSERT_EQ(port.written.size(), 2);
    // The re-send repeats the first request byte for byte.
    EXPECT_EQ(port.written[0], port.written[1]);
    // At 256000 baud the step reloads only 3 ticks.
    e.setHighRate();
    e.runCommandStep();
    // At 256000 baud a request waits 3 ticks instead of the 50 of the normal rate.
    EXPECT_EQ(e.waitTicks, 3);
}

// Runs for both the page read (110) and the block write (111) against a silent module. Exactly 30
// sends must end the transfer. Both counters must return to 0, "ERROR" must show in panel 3, and a
// single dialog must appear. Both buttons must be enabled again, the gauge hidden, and finished
// reported once, as a failure.
TEST_F(EngineFixture, ThirtyUnansweredPageRequestsEndWithCommunicationError) {
    for (int command : {110, 111}) {
        port.written.clear();
        finished.clear();
        dialogs.messages.clear();
        m.firmwareVersion = 88;
        module.silent = true;
        command == 110 ? e.startRead() : e.startWrite();
        EXPECT_FALSE(m.form.enabled("BitBtn1"));
        runToEnd(5000);
        EXPECT_EQ(port.written.size(), 30) << command;
        // Both counters must be back at zero, so the next transfer starts from a clean state.
        EXPECT_EQ(e.currentCommand, 0);
        EXPECT_EQ(e.errorCount, 0);
        EXPECT_EQ(e.panel(3), "ERROR");
        EXPECT_EQ(dialogs.messages, QStringList{"ERROR Communication"});
        EXPECT_TRUE(m.form.enabled("BitBtn1"));
        EXPECT_TRUE(m.form.enabled("BitBtn2"));
        EXPECT_FALSE(m.form.visible("kijelzo"));
        ASSERT_EQ(finished.size(), 1);
        EXPECT_FALSE(finished[0].first);
        // Restores answering before the second command of the loop.
        module.silent = false;
    }
}

// Product 77 reads only its 7 configuration pages. Answering every page only on its 20th request
// keeps each run of unanswered sends at 19, below the limit of 30. The read must then still
// succeed, after 140 page requests.
TEST_F(EngineFixture, AGoodAnswerResetsTheErrorCount) {
    m.firmwareVersion = 88;
    m.productCode = 77; // configuration pages only
    e.startRead();
    // Every page is answered only at its 20th request: 7 x 20 sends, never 30 in a row.
    int sends = 0;
    // Bounded at 20000 ticks. After each tick every newly written frame is counted, and only each
    // 20th is answered.
    for (int tick = 0; tick < 20000 && e.currentCommand != 0; ++tick) {
        e.adasTimer();
        while (answered < port.written.size()) {
            const QByteArray f = port.written[answered++];
            if (++sends == 20) {
                sends = 0;
                port.inject(module.answer(f));
            }
        }
    }
    EXPECT_EQ(pagesRead().size(), 7 * 20);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_TRUE(finished[0].first);
}

// In demo mode the read ends within 3 ticks without a byte written, though the port was opened
// once. After 60 more idle ticks the port is closed and no longer marked active.
TEST_F(EngineFixture, DemoModeSendsNothingAndReleasesThePort) {
    m.demoMode = true;
    m.firmwareVersion = 88;
    e.startRead();
    for (int i = 0; i < 3; ++i)
        e.adasTimer();
    EXPECT_EQ(e.currentCommand, 0);
    EXPECT_TRUE(port.written.isEmpty());
    EXPECT_EQ(port.opens, 1);
    for (int i = 0; i < 60; ++i)
        e.adasTimer();
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(e.portActive);
}

// An empty setting opens COM1. A "\\.\COM12" device path opens as given but is shown as COM12. A
// Unix path is opened and shown unchanged.
TEST_F(EngineFixture, TickOpensTheConfiguredPortAndShowsItsComName) {
    struct Case {
        QString setting, device, shown;
    };
    for (const Case& c : {Case{"", "COM1", "COM1"}, Case{"\\\\.\\COM12", "\\\\.\\COM12", "COM12"},
                          Case{"/dev/ttyUSB0", "/dev/ttyUSB0", "/dev/ttyUSB0"}}) {
        settings.write("comport", c.setting);
        e.startVersionQuery();
        e.adasTimer();
        EXPECT_EQ(port.openedDevices.last(), c.device);
        EXPECT_EQ(e.panel(0), c.shown);
        // Clearing the command and the wait makes the next tick idle, and an idle tick closes the
        // port.
        e.currentCommand = 0;
        e.waitTicks = 0;
        e.adasTimer(); // idle: closes at once
        EXPECT_FALSE(port.isOpen());
    }
}

// With the GPS box set, the normal rate is 4800. startTimers sets the intervals and stopTimers
// leaves the ticking to the test. The rate-switch frame is 55 F5 00 00 and waits 5 ticks. At the
// high rate the timer interval is 5, and 50 after the return to normal.
TEST_F(EngineFixture, TickFollowsTheLineRateAndTheVersionQueryReturnsToNormal) {
    e.gpsRate = true; // the main window's "GPS" box: normal rate 4800
    e.startTimers();
    e.stopTimers(); // intervals only; the test ticks by hand
    port.open();
    e.portActive = true;
    e.sendRateSwitch();
    ASSERT_EQ(port.written.size(), 1);
    EXPECT_EQ(port.written.last(), frame(0x55, 0xF5, 0x00, 0x00));
    EXPECT_EQ(e.waitTicks, 5);
    e.setHighRate();
    e.currentCommand = 99;
    // With one tick left, this tick only counts down and the interval stays at the high-rate
    // value.
    e.waitTicks = 1;
    e.adasTimer();
    EXPECT_EQ(e.adas().interval(), 5);
    e.adasTimer(); // the version query sets the normal rate before it sends
    EXPECT_EQ(port.baudRate(), 4800);
    e.adasTimer();
    EXPECT_EQ(e.adas().interval(), 50);
    m.firmwareVersion = 88;
    e.usbConnection = false;
    // Of the cases tried, only version 88 over a USB connection allows the high rate; version 89
    // does not, even over USB.
    EXPECT_FALSE(e.highRateAllowed(88));
    e.usbConnection = true;
    EXPECT_TRUE(e.highRateAllowed(88));
    EXPECT_FALSE(e.highRateAllowed(89));
}

// Unplugging mid-read must end the command and report one failure beginning "ERROR Communication".
// BitBtn2 must be enabled again. The next read must open the port a second time and succeed.
TEST_F(EngineFixture, UnpluggedPortEndsTheTransferAndTheNextCommandReopens) {
    m.firmwareVersion = 88;
    e.startRead();
    for (int i = 0; i < 3; ++i)
        e.adasTimer();
    port.unplug();
    EXPECT_EQ(e.currentCommand, 0);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_FALSE(finished[0].first);
    EXPECT_TRUE(finished[0].second.startsWith("ERROR Communication"));
    EXPECT_TRUE(m.form.enabled("BitBtn2"));
    e.startRead();
    runToEnd();
    EXPECT_EQ(port.opens, 2);
    ASSERT_EQ(finished.size(), 2);
    EXPECT_TRUE(finished[1].first);
}

// --- the version answer ----------------------------------------------------------------------

struct VersionCase {
    // The version byte the module answers with.
    int answer;
    // The "Device" setting in force during the query.
    QString device;
    // The action waiting for the answer; 255 means none.
    int pending;
    // The version the engine must store; it starts at 77.
    int expectedVersion;
    // The text expected in panel 2.
    QString panel2;
    // The command that must be running afterwards; 0 means idle.
    int nextCommand;
};

class VersionAnswer : public EngineFixture, public ::testing::WithParamInterface<VersionCase> {};

// The gating hook records the version it saw when called. The newest stored firmware is fixed at
// 88. BitBtn1 is disabled first so its re-enabling can be checked.
TEST_P(VersionAnswer, SetsVersionGatesAndStartsThePendingAction) {
    const VersionCase& c = GetParam();
    m.firmwareVersion = 77;
    m.pendingAction = c.pending;
    e.deviceSetting = c.device;
    int gated = 0;
    e.versionGating = [&] { gated = m.firmwareVersion; };
    e.newestFirmware = [](int) { return 88; }; // the firmware store holds 8.8
    m.form.setEnabled("BitBtn1", false);
    e.startVersionQuery();
    tickUntilSent();
    port.inject(Responder::reply(0, 0xFE, c.answer));
    EXPECT_EQ(m.firmwareVersion, c.expectedVersion);
    EXPECT_EQ(gated, c.expectedVersion);
    EXPECT_EQ(e.panel(2), c.panel2);
    EXPECT_TRUE(m.form.enabled("BitBtn1"));
    EXPECT_EQ(e.currentCommand, c.nextCommand);
    EXPECT_EQ(e.newFirmwareAvailable, c.expectedVersion < 88);
}

// Pending action 0 or 1 leads on to command 98, while 255 leaves the engine idle. An answer of 10
// is not taken: the old 77 stays. Under "ALL" an answer of 50 stores 90 but shows 5.0, so no newer
// firmware is flagged.
INSTANTIATE_TEST_SUITE_P(Engine, VersionAnswer,
                         ::testing::Values(VersionCase{88, "0", 0, 88, "Firmware: 8.8", 98},
                                           VersionCase{85, "0", 1, 85, "Firmware: 8.5", 98},
                                           VersionCase{70, "0", 255, 70, "Firmware: 7.0", 0},
                                           VersionCase{10, "0", 255, 77, "Firmware: 7.7", 0},
                                           VersionCase{50, "ALL", 255, 90, "Firmware: 5.0", 0},
                                           VersionCase{50, "0", 255, 50, "Firmware: 5.0", 0}),
                         [](const auto& info) {
                             // The index is appended because answer 50 appears twice.
                             return "answer" + std::to_string(info.param.answer) + "_" +
                                    std::to_string(info.index);
                         });

// Action 0 runs a full read of 11 pages and action 1 a full write of 12 blocks. Each reports its
// own success text, and the pending action returns to 255 afterwards.
TEST_F(EngineFixture, PendingActionAfterTheVersionAnswer) {
    for (int action : {0, 1}) {
        port.written.clear();
        answered = 0;
        finished.clear();
        m.pendingAction = action;
        module.firmware = 88;
        e.startVersionQuery();
        runToEnd();
        EXPECT_EQ(m.pendingAction, 255);
        ASSERT_EQ(finished.size(), 1);
        EXPECT_EQ(finished[0].second,
                  action == 0 ? "Összes adat kiolvasása sikeres!" : "Adatküldés sikeres!");
        EXPECT_EQ(action == 0 ? pagesRead().size() : blocksWritten().size(), action == 0 ? 11 : 12);
    }
}

// Asked from the menu, the answer shows no dialog at once but applies the firmware gating at once.
// The dialog with the version appears on the following tick.
TEST_F(EngineFixture, VersionFromTheMenuIsShownByTheNextTick) {
    e.startVersionQuery(true);
    tickUntilSent();
    port.inject(Responder::reply(0, 0xFE, 87));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_FALSE(m.form.visible("TabSheet42")) << "the engine applies the firmware gating";
    e.adasTimer();
    EXPECT_EQ(dialogs.messages, QStringList{"Modul firmware verzió: 8.7"});
}

// --- configuration read and write -------------------------------------------------------------

struct TransferCase {
    int product;
    bool contactId; // CheckBox14 in the service mode
    int pages;      // page reads of a full read
    int blocks;     // block writes of a full write
};

class PagedTransfer : public EngineFixture, public ::testing::WithParamInterface<TransferCase> {};

// Reads a module filled with a per-product pattern and compares the areas read. It then changes
// page 0x3504 in the image, blanks the module and writes everything back.
TEST_P(PagedTransfer, ReadAndWriteMoveEveryAreaOfTheProduct) {
    const TransferCase& c = GetParam();
    m.productCode = c.product;
    m.firmwareVersion = 88;
    settings.write("mode", KT_SERVICE_MODE_CODE);
    m.form.setChecked("CheckBox14", c.contactId);
    module.memory = pattern(c.product, kImageSize);

    e.startRead();
    EXPECT_TRUE(m.form.visible("kijelzo"));
    EXPECT_FALSE(m.dphone.visible("kijelzo")) << "the door-phone window shows its gauge itself";
    // The door-phone gauge still gets the range of 10, though it stays hidden.
    EXPECT_EQ(m.dphone.control("kijelzo").max, 10);
    EXPECT_FALSE(m.form.enabled("BitBtn2"));
    runToEnd();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0], std::make_pair(true, QString("Összes adat kiolvasása sikeres!")));
    EXPECT_EQ(pagesRead().size(), c.pages);
    // The seven configuration pages are 0x00, 0x10 ... 0x60; page 0xN0 holds image bytes N·256
    // onward, 0x700 bytes in all.
    EXPECT_EQ(pagesRead().mid(0, 7), (QList<int>{0x00, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60}));
    EXPECT_TRUE(sameBytes(m.imageBuffer.left(0x700), module.memory.left(0x700)));
    // Larger products also read server pages 0x3500..0x3503. Product 74 with contact id also reads
    // the 128 pages 0x3400..0x347F.
    if (c.pages > 7) {
        EXPECT_EQ(pagesRead().last(), 0x3503);
        QList<std::pair<int, int>> areas{{0x3500, 0x3504}};
        if (c.contactId && c.product == 74) areas.append({0x3400, 0x3480});
        for (auto [from, to] : areas)
            EXPECT_TRUE(sameBytes(m.imageBuffer.mid(from * 256, (to - from) * 256),
                                  module.memory.mid(from * 256, (to - from) * 256)));
    }
    EXPECT_FALSE(m.form.visible("kijelzo"));
    EXPECT_TRUE(m.form.enabled("BitBtn1"));
    EXPECT_TRUE(m.dphone.enabled("BitBtn1"));

    // Write back what was read into a blank module.
    m.imageBuffer.replace(0x3504 * 256, 256, pattern(9, 256));
    port.written.clear();
    answered = 0;
    // A blank module means any matching byte must have been written.
    module.memory.fill('\0');
    e.startWrite();
    runToEnd();
    ASSERT_EQ(finished.size(), 2);
    EXPECT_TRUE(finished[1].first);
    EXPECT_EQ(blocksWritten().size(), c.blocks);
    EXPECT_EQ(port.written.last().left(6), frame(0x00, 0xFC, 0x00, 0x00)) << "the clock ends every write";
    EXPECT_TRUE(sameBytes(module.memory.left(0x700), m.imageBuffer.left(0x700)));
    // Products with more than seven blocks must carry the changed 0x3504 page to the module.
    if (c.blocks > 7) {
        EXPECT_TRUE(sameBytes(module.memory.mid(0x3504 * 256, 256), pattern(9, 256)));
    }
    // With only the seven configuration blocks, the last result reported is the clock step's.
    EXPECT_EQ(finished[1].second,
              c.blocks > 7 ? "Adatküldés sikeres!" : "Óra szinkronizálása a PC órájával sikeres!");
}

// Product 74 adds the 128 contact id pages to its 7 + 4 pages, and writes one block more than it
// reads (0x3504).
INSTANTIATE_TEST_SUITE_P(Engine, PagedTransfer,
                         ::testing::Values(TransferCase{72, true, 11, 12}, TransferCase{73, true, 11, 12},
                                           TransferCase{75, true, 11, 12}, TransferCase{76, false, 11, 12},
                                           TransferCase{74, true, 7 + 128 + 4, 7 + 128 + 5},
                                           TransferCase{74, false, 7 + 4, 7 + 5},
                                           TransferCase{77, true, 7, 7}),
                         [](const auto& info) {
                             return "product" + std::to_string(info.param.product) +
                                    (info.param.contactId ? "_withContactId" : "") + "_" +
                                    std::to_string(info.index);
                         });

// Without the service mode setting, the contact id box is forced on and product 74 reads the full
// 7 + 128 + 4 pages.
TEST_F(EngineFixture, OutsideServiceModeTheContactIdTableAlwaysTravels) {
    m.productCode = 74;
    m.firmwareVersion = 88;
    m.form.setChecked("CheckBox14", false);
    e.startRead();
    runToEnd();
    EXPECT_TRUE(m.form.checked("CheckBox14"));
    EXPECT_EQ(pagesRead().size(), 7 + 128 + 4);
}

// Firmware 70 writes byte by byte over addresses 0..1023. It skips 75, 254 and 255, and skips
// 384..399 unless brand writing is allowed: 1005 bytes without the brand, 1021 with it. Each write
// ends with a frame that starts like the clock frame.
TEST_F(EngineFixture, ByteWiseWriteSkipsReservedBytesUnlessTheBrandIsAllowed) {
    m.productCode = 72;
    m.firmwareVersion = 70;
    for (bool brand : {false, true}) {
        port.written.clear();
        answered = 0;
        m.brandWriteAllowed = brand;
        e.startWrite();
        runToEnd();
        QList<int> expected;
        for (int a = 0; a < 1024; ++a)
            if (a != 75 && a != 254 && a != 255 && (brand || a < 384 || a > 399)) expected << a;
        EXPECT_EQ(bytesWritten(), expected) << brand;
        EXPECT_EQ(port.written.last().left(2), frame(0, 0xFC, 0, 0).left(2));
        EXPECT_EQ(e.panel(3), "Adatküldés sikeres!");
    }
}

// A byte-wise read fills bytes 0..1023 only and leaves the next 2048 image bytes zero. Address 254
// answers with the firmware version rather than memory, so the expected copy is patched first.
TEST_F(EngineFixture, ByteWiseReadFillsTheBasicBlock) {
    m.productCode = 72;
    m.firmwareVersion = 70;
    module.memory = pattern(3, kImageSize);
    e.startRead();
    runToEnd();
    module.memory[254] = char(module.firmware); // address 254 answers the firmware version
    EXPECT_TRUE(sameBytes(m.imageBuffer.left(1024), module.memory.left(1024)));
    EXPECT_TRUE(sameBytes(m.imageBuffer.mid(1024, 2048), QByteArray(2048, '\0')));
    EXPECT_EQ(e.panel(3), "Összes adat kiolvasása sikeres!");
}

// Product 74 on firmware 70 writes no bytes. It writes blocks 0x3400..0x347F and then
// 0x3500..0x3504, 133 in all, even with the contact id box cleared in service mode.
TEST_F(EngineFixture, ByteWiseWriteOfProduct74CarriesTheContactIdTableFromItsFirstBlock) {
    m.productCode = 74;
    m.firmwareVersion = 70;
    settings.write("mode", KT_SERVICE_MODE_CODE);
    m.form.setChecked("CheckBox14", false); // the byte-wise path sends the table anyway
    e.startWrite();
    runToEnd();
    QList<int> expected;
    for (int p = 0x3400; p < 0x3480; ++p)
        expected << p;
    for (int p = 0x3500; p < 0x3505; ++p)
        expected << p;
    EXPECT_EQ(blocksWritten(), expected);
    EXPECT_EQ(e.panel(3), "Adatküldés sikeres!");
}

// For 72 and 74 alike: two byte writes, for 94 and 95, plus the clock, three frames, with no block
// writes. The partial-write flag must not stay set afterwards.
TEST_F(EngineFixture, PstnSendWritesOnlyBytes94And95ThenTheClock) {
    for (int product : {72, 74}) {
        port.written.clear();
        answered = 0;
        m.productCode = product;
        m.firmwareVersion = 88;
        m.setByte(94, 0x12);
        m.setByte(95, 0x34);
        e.startPstnSend();
        runToEnd();
        EXPECT_EQ(bytesWritten(), (QList<int>{94, 95})) << product;
        EXPECT_TRUE(blocksWritten().isEmpty()) << product;
        EXPECT_EQ(port.written.size(), 3);
        EXPECT_EQ(module.memory.mid(94, 2), QByteArray("\x12\x34"));
        EXPECT_FALSE(e.partialWrite);
    }
}

// A "no" leaves the engine idle. A "yes" starts the block write (111), and both attempts asked the
// same question.
TEST_F(EngineFixture, WriteAsksForConfirmationUnlessSwitchedOff) {
    m.confirmationsOff = false;
    m.firmwareVersion = 88;
    dialogs.answers = {false};
    e.startWrite();
    EXPECT_EQ(dialogs.questions, QStringList{"Biztosan el akarja küldeni az adatokat?"});
    EXPECT_EQ(e.currentCommand, 0);
    dialogs.answers = {true};
    e.startWrite();
    EXPECT_EQ(dialogs.questions.size(), 2) << "the write that goes ahead was asked too";
    EXPECT_EQ(e.currentCommand, 111);
}

// During a transfer the close question is asked even with confirmations off. When idle it is asked
// only while confirmations are on. Each answer here is yes, so closing is allowed each time.
TEST_F(EngineFixture, ClosingAsksTheRightQuestion) {
    struct Case {
        int command;
        bool confirmationsOff;
        QStringList questions;
    };
    for (const Case& c : {Case{110, true, {"Művelet van folyamatban, biztosan ki akar lépni?!"}},
                          Case{0, false, {"Biztosan ki akar lépni?"}}, Case{0, true, {}}}) {
        dialogs.questions.clear();
        dialogs.answers = {true};
        e.currentCommand = c.command;
        m.confirmationsOff = c.confirmationsOff;
        EXPECT_TRUE(e.confirmClose());
        EXPECT_EQ(dialogs.questions, c.questions);
    }
}

// --- receive handling --------------------------------------------------------------------------

TEST_F(EngineFixture, PageAnswerCountsOnlyWhenComplete) {
    m.firmwareVersion = 88;
    m.productCode = 77;
    e.startRead();
    tickUntilSent();
    QByteArray page = module.answer(port.written.last());
    // In pieces: handled at the 257th byte.
    port.inject(page.left(100));
    port.inject(page.mid(100, 156));
    EXPECT_EQ(e.blockIndex, 0);
    port.inject(page.right(1));
    EXPECT_EQ(e.blockIndex, 0x10);
    // One byte too many spoils the answer until the request is sent again.
    port.inject(module.answer(port.written.last()) + 'x');
    EXPECT_EQ(e.blockIndex, 0x10);
    tickUntilSent();
    port.inject(module.answer(port.written.last()));
    EXPECT_EQ(e.blockIndex, 0x20);
    // A wrong sum byte is ignored.
    QByteArray bad = module.answer(port.written.last());
    // The sum byte is raised by one, so the data no longer matches it.
    bad[256] = char(bad[256] + 1);
    port.inject(bad);
    EXPECT_EQ(e.blockIndex, 0x20);
}

// A reply with a changed check byte is dropped and the receive count cleared. Two replies arriving
// together are dropped as well. A reply split into 2 bytes and the rest is accepted.
TEST_F(EngineFixture, ReplyFramesWithBadCheckBytesAreDropped) {
    e.startVersionQuery();
    tickUntilSent();
    QByteArray bad = Responder::reply(0, 0xFE, 85);
    bad[4] = char(bad[4] ^ 1);
    port.inject(bad);
    EXPECT_EQ(e.currentCommand, 99);
    EXPECT_EQ(e.rxCount, 0);
    // Two frames at once are more than one answer: dropped too.
    port.inject(Responder::reply(0, 0xFE, 85) + Responder::reply(0, 0xFE, 85));
    EXPECT_EQ(e.currentCommand, 99);
    port.inject(Responder::reply(0, 0xFE, 85).left(2));
    port.inject(Responder::reply(0, 0xFE, 85).mid(2));
    EXPECT_EQ(m.firmwareVersion, 85);
}

// A 2001-byte arrival is read off the port and discarded.
TEST_F(EngineFixture, OversizedInputIsReadAndThrownAway) {
    m.firmwareVersion = 88;
    e.startRead();
    tickUntilSent();
    port.inject(QByteArray(2001, 'x'));
    EXPECT_EQ(port.bytesWaiting(), 0);
    EXPECT_EQ(e.rxCount, 0);
    // A buffer already past the limit throws away the next notification as well.
    port.inject(QByteArray(1500, 'x'));
    port.inject(QByteArray(600, 'x'));
    // 1500 + 600 bytes stay buffered as 2100; only the next arrival, 5 bytes, empties the buffer
    // and the port.
    EXPECT_EQ(e.rxCount, 2100);
    port.inject(QByteArray(5, 'x'));
    EXPECT_EQ(e.rxCount, 0);
    EXPECT_EQ(port.bytesWaiting(), 0);
    // The engine recovers with the next good answer.
    port.inject(module.answer(port.written.last()));
    EXPECT_EQ(e.blockIndex, 0x10);
}

// Three rounds: read, write, read, on product 74. The loop ends when the engine is idle and has
// reported, and is capped at 100000 passes. It ticks only when every written frame has been
// answered.
TEST_F(EngineFixture, RandomAnswersSplitAnywhereNeverStickATransfer) {
    auto* rng = QRandomGenerator::global();
    m.productCode = 74;
    m.firmwareVersion = 88;
    for (int round = 0; round < 3; ++round) {
        finished.clear();
        port.written.clear();
        answered = 0;
        round == 1 ? e.startWrite() : e.startRead();
        // Noise of any length and content before a quarter of the answers; every answer split at
        // random points.
        auto injectSplit = [&](const QByteArray& bytes) {
            for (int at = 0; at < bytes.size();) {
                // bounded(1, 300) gives 1 to 299, so pieces never exceed 299 bytes.
                const int n = int(rng->bounded(1, 300));
                port.inject(bytes.mid(at, n));
                at += n;
            }
        };
        for (int i = 0; i < 100000 && !(e.currentCommand == 0 && !finished.isEmpty()); ++i) {
            if (answered == port.written.size()) {
                e.adasTimer();
                continue;
            }
            // About one answer in four is preceded by 1 to 2999 random bytes.
            if (rng->bounded(4) == 0) {
                QByteArray noise(int(rng->bounded(1, 3000)), '\0');
                for (char& c : noise)
                    c = char(rng->bounded(256));
                injectSplit(noise);
            }
            injectSplit(module.answer(port.written[answered++]));
        }
        ASSERT_FALSE(finished.isEmpty()) << round;
        EXPECT_EQ(e.currentCommand, 0);
    }
}

// --- status record ------------------------------------------------------------------------------

TEST_F(EngineFixture, StatusPollingReadsSixteenBytesAndShowsTheRecord) {
    m.productCode = 74;
    m.firmwareVersion = 88;
    // Byte 9 is 0x85 and is shown as "-5"; with 0x05 it shows as "5", so bit 7 acts as a sign.
    module.status = {0x05, 1, 0, 12, 0x0B, '1', '2', '3', '4', 0x85, 0, 2, 20, 0x05, 7, 0};
    // A configuration that is on screen must survive the polling untouched.
    for (int i = 0; i < 32; ++i)
        m.setByte(i, std::uint8_t(0xC0 + i));
    // A snapshot of the configuration bytes set above, so any write by the polling shows up.
    const QByteArray imageBefore = m.imageBuffer.left(32);
    QSignalSpy shown(&e, &Engine::statusRecordShown);
    e.readBank = 2;
    e.byteAddress = 512;
    e.bytesRemaining = 16;
    e.blockIndex = 0;
    e.currentCommand = 5;
    // Bounded at 200 ticks, each followed by answering every frame written.
    for (int i = 0; i < 200 && shown.count() < 2; ++i) {
        e.adasTimer();
        answerAll();
    }
    ASSERT_EQ(shown.count(), 2);
    EXPECT_EQ(e.currentCommand, 5);
    FormModel& w = e.statusWindow();
    EXPECT_TRUE(w.checked("BE1kep"));
    EXPECT_FALSE(w.checked("BE2kep"));
    EXPECT_TRUE(w.checked("BE3kep"));
    EXPECT_EQ(w.text("Edit2"), "Saját hálózatra feljelentkezve");
    EXPECT_EQ(w.value("Gauge1"), 12);
    EXPECT_EQ(w.text("Gauge1"), "blue");
    EXPECT_TRUE(w.checked("terero3"));
    EXPECT_FALSE(w.checked("terero4"));
    EXPECT_TRUE(w.checked("TAMPERkep"));
    EXPECT_TRUE(w.checked("Panel6"));
    EXPECT_TRUE(w.checked("Panel8"));
    EXPECT_EQ(w.items("StatusBar1").value(0), "GSM idő: 12:34");
    EXPECT_EQ(w.text("Edit3"), "-5");
    EXPECT_EQ(w.caption("Label20"), "Vonali feszültség: 30");
    EXPECT_TRUE(w.checked("image1104"));
    EXPECT_TRUE(w.checked("image1124"));
    EXPECT_EQ(w.text("Edit1"), "SLIC: SPI kommunikáció van (7)");
    EXPECT_EQ(w.caption("Label5"), "Connect: 2");
    EXPECT_EQ(m.imageBuffer.left(32), imageBefore);
    // Every polled address was 512..527 of the status bank.
    for (const QByteArray& f : port.written) {
        EXPECT_EQ(fn(f), 2);
        EXPECT_GE(addr(f), 512);
        EXPECT_LT(addr(f), 528);
    }
}

// Decodes records directly into a fresh status form for version 88. For 72, a non-zero byte 2
// names a SIM or unknown error, and byte 4 without bit 7 gives "MEMORY FAULT", which 73 does not
// report. For 74, byte 14 gives the SLIC text except at 0xFF. BE3kep is disabled only for 73.
TEST(StatusRecord, TextsOfTheStateBytes) {
    struct Case {
        int product;
        std::array<std::uint8_t, 16> record;
        QString edit1, edit3;
    };
    const Case cases[] = {
        {72, {0, 0, 0, 0, 0x80, '0', '0', '0', '0', 0x05, 0, 7, 0, 0, 0, 0}, "Nincs hiba.", "5"},
        {72, {0, 0, 0, 0, 0x80, '0', '0', '0', '0', 0, 0, 17, 0, 0, 0, 0}, "Outgoing call...", "0"},
        {72,
         {0, 0, 3, 0, 0x80, '0', '0', '0', '0', 0, 0, 17, 0, 0, 0, 0},
         "SIM kártya nincs behelyezve!",
         "0"},
        {72, {0, 0, 99, 0, 0x80, '0', '0', '0', '0', 0, 0, 0, 0, 0, 0, 0}, "Ismeretlen hiba: 99", "0"},
        {72, {0, 0, 0, 0, 0x00, '0', '0', '0', '0', 0, 0, 0, 0, 0, 0, 0}, "MEMORY FAULT", "0"},
        {73, {0, 0, 0, 0, 0x00, '0', '0', '0', '0', 0, 0, 0, 0, 0, 0, 0}, "Nincs hiba.", "0"},
        {74, {0, 0, 0, 0, 0, '0', '0', '0', '0', 0, 0, 0, 0, 0, 0xFF, 0}, "Nincs hiba.", "0"},
        {74, {0, 0, 0, 0, 0, '0', '0', '0', '0', 0, 0, 0, 0, 0, 3, 0}, "SLIC statusz:3", "0"},
    };
    for (const Case& c : cases) {
        FormModel w("TQ7Form2");
        declareStatusWindow(w);
        showStatusRecord(w, c.product, 88, c.record);
        EXPECT_EQ(w.text("Edit1"), c.edit1);
        EXPECT_EQ(w.text("Edit3"), c.edit3);
        EXPECT_EQ(w.enabled("BE3kep"), c.product != 73);
        EXPECT_TRUE(w.unknownNames().isEmpty());
    }
}
