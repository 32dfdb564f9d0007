// Voice upload and firmware download: the engine against ktsim's module in-process over a fake port.
// The module's memory after a transfer is compared byte for byte.
#include "../support/FakePort.h"
#include "../support/VoiceFiles.h"
#include "RealLine.h"
#include "SimModule.h"
#include "SimVoiceFirmware.h"
#include "form/Dialogs.h"
#include "form/Settings.h"
#include "link/Frame.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"
#include "module/engine/FirmwareStore.h"
#include "support/ByteAssertions.h"
#include "support/LineClock.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace kt::test {
namespace {

// Members are constructed in declaration order. The engine needs `m`, `port`, `settings` and
// `dialogs` above it, and `state` needs `module` above it because its handlers are installed on
// that module in `state`'s initializer.
class VoiceFirmware : public ::testing::Test {
protected:
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath("settings.ini")};
    ScriptedDialogs dialogs;
    ModuleData m;
    FakePort port;
    Engine e{m, port, settings, dialogs};
    sim::SimModule module{74, 88};
    std::shared_ptr<sim::VoiceFirmwareState> state = sim::installVoiceFirmwareHandlers(module);
    // Empty until the engine's `voice.finished` callback runs; `runUpload` ticks until it holds
    // the (success, text) pair.
    std::optional<std::pair<bool, QString>> outcome;
    int answered = 0;
    // When true, the module still hears every frame, but its answers are dropped instead of
    // injected.
    bool silent = false;
    // When set, the module hears and answers at its own rate only (ktsim --strict-rate): what the
    // engine writes is heard at the port's rate once the step has returned, and the answer arrives
    // at the port's rate of that moment.
    std::unique_ptr<sim::RealLine> strictLine;

    VoiceFirmware() {
        useSteppingLineClock(e);
        m.productCode = 74;
        m.firmwareVersion = 88;
        m.pendingAction = 255;
        // Only the last outcome is kept. Tests that upload more than once reset it between runs.
        e.voice.finished = [this](bool ok, const QString& text) { outcome = {ok, text}; };
        // Memory the uploads overwrite starts as zeros, so 0xFF bytes in it are the engine's.
        module.memory().fill('\0');
    }

    // The module is given the port's current rate with each frame. The strict line's `received()`
    // is read for every frame, whether the answer is empty or not, and its result is the rate the
    // answer is shaped with.
    void answerAll() {
        while (answered < port.written.size()) {
            const QByteArray a = module.receive(port.written[answered++], port.baudRate());
            const int answerBaud = strictLine ? strictLine->received() : 0;
            if (!a.isEmpty() && !silent)
                port.inject(strictLine ? strictLine->arriving(a, answerBaud, port.baudRate()) : a);
        }
    }
    // Ticks until `done` holds; a line quiet for six ticks ends the module's raw-block mode.
    int run(const std::function<bool()>& done, int maxTicks = 60000) {
        // `quiet` counts ticks in a row with no new write; any write sets it back to 0.
        int ticks = 0, quiet = 0;
        while (!done() && ticks++ < maxTicks) {
            const auto before = port.written.size();
            e.adasTimer();
            answerAll();
            quiet = port.written.size() == before ? quiet + 1 : 0;
            // The flush fires at exactly six quiet ticks, so it happens once for each quiet
            // stretch and not on every tick after that.
            if (quiet == 6) module.flushPartial();
        }
        // When `done` never holds, the loop ends with `ticks` one past `maxTicks`.
        return ticks;
    }
    void runUpload() {
        run([this] { return outcome.has_value(); });
    }
    // Downloads `image` (the rest of the firmware buffer erased) until the module is asked its version;
    // returns how often it was asked.
    int downloadFirmware(const QByteArray& image) {
        // The whole buffer is erased to 0xFF first and then the image is copied in at offset 0, so
        // everything after it stays 0xFF.
        e.firmware.image.fill(char(0xFF));
        e.firmware.image.replace(0, image.size(), image);
        int versions = 0;
        // Counts `versionReceived`. The connection is removed after the run so that a later
        // download counts only its own requests.
        const auto c = QObject::connect(&e, &Engine::versionReceived, [&] { ++versions; });
        startFirmwareDownload(e);
        run([&] { return versions > 0; });
        QObject::disconnect(c);
        return versions;
    }

    // `extra` is handed to `makeWave`; the data-tag test below uses it to push the "data" tag
    // further into the file.
    QString wave(const QByteArray& audio, const QString& name = "voice.wav", int extra = 0) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(writeFile(path, makeWave(audio, extra)));
        return path;
    }
    // Module pages are 256 bytes, so page 0x300 starts at byte 0xC0000.
    QByteArray memoryAt(int page, qsizetype size) const { return module.memory().mid(page * 256, size); }
    // Only six-byte frames and block frames count, matched on their second byte.
    QList<QByteArray> framesWith(int function) const {
        QList<QByteArray> out;
        for (const QByteArray& f : port.written)
            if ((f.size() == 6 || f.size() == kBlockFrameSize) && std::uint8_t(f[1]) == function) out << f;
        return out;
    }
};

// --- voice ------------------------------------------------------------------------------------------

struct VoiceCase {
    const char* name;
    int firmware;
    int audioBytes;
    VoiceTarget target;
    int expectedBlocks; // blocks stored (including the end block)
};

class VoiceUploads : public VoiceFirmware, public ::testing::WithParamInterface<VoiceCase> {};

TEST_P(VoiceUploads, ModuleHoldsTheAudioWithTheEndMark) {
    const VoiceCase& c = GetParam();
    m.firmwareVersion = c.firmware;
    module.firmware = c.firmware;
    // Firmware below 82 uses the raw protocol: one 0xFA frame and no 0xF6 block frames.
    const bool raw = c.firmware < 82;
    const VoiceTargetInfo target = voiceTargetInfo(c.target);
    const QByteArray audio = patternAudio(c.audioBytes, 155); // 0xFF at offset 100 of every block
    ASSERT_TRUE(startVoiceUpload(e, wave(audio, "voice.wav", 40), c.target));
    runUpload();
    ASSERT_TRUE(outcome && outcome->first) << qPrintable(outcome ? outcome->second : QString("no outcome"));
    const QByteArray expected = expectedVoiceMemory(audio, raw ? 253 : 247, target.blockLimit);
    // The helper's expected memory must match the case's block count, end block included.
    EXPECT_EQ(expected.size(), c.expectedBlocks * 256);
    // Full blocks carry no 0xFF; the end block carries the audio's own 0xFF where it has one.
    EXPECT_FALSE(expected.left((c.expectedBlocks - 1) * 256).contains(char(0xFF)));
    if (c.audioBytes % 256 > 100) {
        EXPECT_EQ(expected[(c.expectedBlocks - 1) * 256 + 100], char(0xFF));
    }
    EXPECT_TRUE(sameBytes(memoryAt(target.firstPage, expected.size()), expected));
    // Nothing beyond: the page after the upload is untouched.
    EXPECT_EQ(memoryAt(target.firstPage + c.expectedBlocks, 256), QByteArray(256, '\0'));
    EXPECT_EQ(e.currentCommand, 0);
    EXPECT_FALSE(m.form.visible("Gauge1"));
    // Whatever rate the upload used, the port ends at the normal rate.
    EXPECT_EQ(port.baudRate(), kNormalBaud);
    if (raw) {
        ASSERT_FALSE(framesWith(0xFA).isEmpty());
        // The raw start frame carries the slot's first page, high byte then low byte.
        EXPECT_EQ(framesWith(0xFA).first(),
                  buildFrame(0x00, 0xFA, target.firstPage >> 8, target.firstPage & 0xFF));
        EXPECT_TRUE(framesWith(0xF6).isEmpty());
    } else {
        // In the frame protocol every stored block, the end block included, is one 0xF6 frame.
        EXPECT_EQ(framesWith(0xF6).size(), c.expectedBlocks);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Engine, VoiceUploads,
    ::testing::Values(VoiceCase{"frames_short_end", 88, 3 * 256 + 100, VoiceTarget::Slot2, 4},
                      VoiceCase{"frames_exact_multiple", 88, 3 * 256, VoiceTarget::Slot3, 4},
                      // The end block's audio holds a 0xFF, which it keeps.
                      VoiceCase{"frames_short_block_keeps_ff", 88, 3 * 256 + 250, VoiceTarget::Slot2, 4},
                      VoiceCase{"raw_short_block_keeps_ff", 75, 256 + 250, VoiceTarget::Slot2, 2},
                      VoiceCase{"frames_slot1_limit_511", 88, 511 * 256, VoiceTarget::Slot1, 511},
                      // The end block is the slot's last block.
                      VoiceCase{"frames_slot7_end_block_at_limit", 88, 254 * 256 + 10, VoiceTarget::Slot7,
                                255},
                      VoiceCase{"frames_exact_at_limit", 88, 255 * 256, VoiceTarget::Siren, 255},
                      VoiceCase{"frames_empty_audio", 85, 0, VoiceTarget::Dtmf, 1},
                      VoiceCase{"raw_short_end", 75, 2 * 256 + 10, VoiceTarget::Slot4, 3},
                      VoiceCase{"raw_exact_multiple", 75, 2 * 256, VoiceTarget::Menu, 3},
                      VoiceCase{"raw_limit_255", 75, 255 * 256, VoiceTarget::Slot5, 255}),
    [](const auto& info) { return std::string(info.param.name); });

// A file whose audio does not fit its place is refused before anything is sent; one that just fits
// is taken (the uploads above).
TEST_F(VoiceFirmware, VoiceFileLongerThanItsSlotIsRefused) {
    // Three places with different limits. The slot-1 case above stores 511 blocks, so its refusal
    // reads "511 blokk (130816 bájt)".
    for (const VoiceTarget target : {VoiceTarget::Slot1, VoiceTarget::Slot2, VoiceTarget::Menu}) {
        const int limit = voiceTargetInfo(target).blockLimit;
        // One byte more than the limit allows.
        const QString path = wave(QByteArray(qsizetype(limit) * 256 + 1, 'a'), "long.wav", 40);
        dialogs.messages.clear();
        EXPECT_FALSE(startVoiceUpload(e, path, target)) << limit;
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(
            dialogs.messages[0].contains(QStringLiteral("%1 blokk (%2 bájt)").arg(limit).arg(limit * 256)))
            << qPrintable(dialogs.messages[0]);
        // The refusal text can also be had without starting an upload: it equals the dialog's
        // text, and it is empty for a file of exactly `limit` × 256 bytes.
        EXPECT_EQ(voiceSlotRefusal(path, target), dialogs.messages[0]);
        EXPECT_TRUE(
            voiceSlotRefusal(wave(QByteArray(qsizetype(limit) * 256, 'a'), "fits.wav"), target).isEmpty());
    }
    // No upload was started, so nothing was written and the engine stays idle.
    EXPECT_EQ(e.currentCommand, 0);
    EXPECT_TRUE(port.written.isEmpty());
}

// The module listens at its own rate: the end block and its acknowledgement travel at 256000 baud,
// then both sides are back at the normal rate, and the next command is heard.
TEST_F(VoiceFirmware, UploadsFinishUnderStrictRates) {
    // The module now answers only at its own rate, as described at `strictLine`.
    strictLine = std::make_unique<sim::RealLine>(module, sim::RealLineOptions{.strictRate = true});
    const QByteArray audio = patternAudio(5 * 256 + 60, 155);
    ASSERT_TRUE(startVoiceUpload(e, wave(audio), VoiceTarget::Slot2));
    runUpload();
    ASSERT_TRUE(outcome && outcome->first) << qPrintable(outcome ? outcome->second : QString("no outcome"));
    const QByteArray expected = expectedVoiceMemory(audio, 247, 255);
    // Slot 2's audio starts at page 0x300.
    EXPECT_TRUE(sameBytes(memoryAt(0x300, expected.size()), expected));
    EXPECT_EQ(port.baudRate(), kNormalBaud);
    EXPECT_EQ(strictLine->moduleBaud(), kNormalBaud);
    EXPECT_EQ(module.noiseBytes, 0);

    // A firmware download follows over the same strict line, 100 × 256 + 3 bytes long.
    const QByteArray image = generatedImage(100 * 256 + 3);
    ASSERT_EQ(downloadFirmware(image), 1);
    QByteArray stored = image;
    // The download erased the rest of the buffer, so all 256 pages are expected, with 0xFF after
    // the image.
    stored.resize(256 * 256, char(0xFF));
    EXPECT_TRUE(sameBytes(memoryAt(kFirmwareFirstPage, stored.size()), stored));
    EXPECT_EQ(state->fpgaLoads, QList<int>{0xAA}); // heard at the normal rate after the block phase
    // The voice upload's own block frames are subtracted, leaving exactly 256 firmware blocks, so
    // none was sent twice.
    EXPECT_EQ(framesWith(0xF6).size() - expected.size() / 256, 256); // no block sent twice
    EXPECT_EQ(module.noiseBytes, 0);
}

TEST_F(VoiceFirmware, VoiceRateSwitchOnlyOverUsbFrom86) {
    const QByteArray audio = patternAudio(600);
    // Firmware 86 and above switch to the high rate only over USB. Firmware 85 over USB and
    // firmware 88 over Bluetooth both stay at the normal rate.
    for (const auto& [firmware, usb, high] : {std::tuple{88, true, true}, std::tuple{86, true, true},
                                              std::tuple{85, true, false}, std::tuple{88, false, false}}) {
        SCOPED_TRACE(testing::Message() << firmware << (usb ? " USB" : " Bluetooth"));
        m.firmwareVersion = firmware;
        e.usbConnection = usb;
        outcome.reset();
        // The rate history and switch count are reset so that each combination is judged on its
        // own.
        port.baudHistory.clear();
        state->rateSwitches = 0;
        ASSERT_TRUE(startVoiceUpload(e, wave(audio), VoiceTarget::Slot6));
        runUpload();
        ASSERT_TRUE(outcome && outcome->first);
        EXPECT_EQ(state->rateSwitches, high ? 1 : 0);
        EXPECT_EQ(port.baudHistory.contains(kHighBaud), high);
        EXPECT_EQ(port.baudRate(), kNormalBaud);
    }
}

TEST_F(VoiceFirmware, DataTagMustBeginWithinTheFirst256Bytes) {
    // The header is 44 bytes with "data" at 36; a LIST chunk of n bytes moves it to 44 + n.
    const QByteArray audio = patternAudio(300);
    // A LIST chunk of 211 bytes puts "data" at byte 255, the last start that is still accepted.
    EXPECT_TRUE(startVoiceUpload(e, wave(audio, "a.wav", 255 - 44), VoiceTarget::Slot2)); // "data" at 255
    // Stops the accepted upload before the next attempt, and the port record is cleared so that
    // the final check sees only what comes after it.
    stopVoiceUpload(e);
    port.written.clear();
    EXPECT_FALSE(startVoiceUpload(e, wave(audio, "b.wav", 256 - 44), VoiceTarget::Slot2)); // at 256
    EXPECT_EQ(dialogs.messages.value(0), "Rossz formátum");
    // A missing file is refused too, with a second message.
    EXPECT_FALSE(startVoiceUpload(e, dir.filePath("missing.wav"), VoiceTarget::Slot2));
    EXPECT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(e.currentCommand, 0);
    // After the stop and the refusals, 200 ticks write nothing.
    for (int i = 0; i < 200; ++i)
        e.adasTimer();
    EXPECT_TRUE(port.written.isEmpty());
}

TEST_F(VoiceFirmware, UnansweredBlockIsSentTenTimesThenGivesUp) {
    silent = true;
    // The button caption appears in the failure message after the "//".
    m.form.setCaption("Button24", "3_Sziréna");
    e.voice.allDownload = true;
    ASSERT_TRUE(startVoiceUpload(e, wave(patternAudio(1000)), VoiceTarget::Siren));
    runUpload();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(outcome->first);
    const QList<QByteArray> blocks = framesWith(0xF6);
    // Exactly ten block frames, all identical: the same block is resent and the upload never moves
    // on to another.
    ASSERT_EQ(blocks.size(), 10);
    for (const QByteArray& b : blocks)
        EXPECT_EQ(b, blocks.first());
    EXPECT_EQ(dialogs.messages, QStringList{"ERROR_WAV_UPload //3_Sziréna"});
    EXPECT_EQ(port.baudRate(), kNormalBaud);
    EXPECT_FALSE(m.form.visible("Gauge1"));
}

// A stop (leaving the "Hangok" page, "Kilépés") or a lost port ends a running upload fully: the file
// is closed and no flag of it is left for the next upload.
TEST_F(VoiceFirmware, AStopOrALostPortEndsARunningUploadFully) {
    for (const bool unplug : {false, true}) {
        SCOPED_TRACE(unplug ? "port lost" : "stop");
        ASSERT_TRUE(startVoiceUpload(e, wave(patternAudio(4000)), VoiceTarget::Slot2, unplug));
        silent = true; // the module holds back its acknowledgement: the upload waits mid-way
        // Waits, for at most 5000 ticks, until two blocks have gone out with the second still
        // unanswered.
        run([this] { return framesWith(0xF6).size() >= 2; }, 5000);
        // The upload is running as command 1000 or 1001 when it is cut.
        ASSERT_TRUE(e.currentCommand == 1000 || e.currentCommand == 1001);
        ASSERT_TRUE(e.voice.file);
        if (unplug)
            port.unplug();
        else
            stopVoiceUpload(e);
        // The stop or the lost port takes effect at once, with no further ticks.
        EXPECT_EQ(e.currentCommand, 0);
        EXPECT_FALSE(e.voice.file);
        EXPECT_FALSE(e.voice.forFirmware);
        EXPECT_FALSE(e.voice.finalAckPending);
        EXPECT_FALSE(m.form.visible("Gauge1"));
        EXPECT_EQ(port.baudRate(), kNormalBaud);
        // The port record is cleared, so `answered` must go back to 0 as well. Otherwise the next
        // round's first frames would sit below the index and never be answered.
        port.written.clear();
        answered = 0;
        silent = false;
    }
}

TEST_F(VoiceFirmware, WrongRawAnswerIsReportedAtTheEndWithoutStopping) {
    m.firmwareVersion = 75;
    // The module answers wrongly at its block 1.
    state->wrongAnswerAt = 1;
    const QByteArray audio = patternAudio(4 * 256 + 5);
    ASSERT_TRUE(startVoiceUpload(e, wave(audio), VoiceTarget::Slot2));
    runUpload();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(outcome->first);
    EXPECT_EQ(dialogs.messages, QStringList{"Hibás átvitel"});
    // The whole audio is still stored, so the wrong answer did not stop the upload; it is reported
    // only at the end.
    const QByteArray expected = expectedVoiceMemory(audio, 253, 255);
    EXPECT_TRUE(sameBytes(memoryAt(0x300, expected.size()), expected));
}

TEST_F(VoiceFirmware, VoiceFilesOfTheStartFolder) {
    // The menu file is picked by a language digit. Digits without a file of their own ("7") get
    // the EN file.
    EXPECT_EQ(voiceMenuFileName("0"), "MENU_HU.wav");
    EXPECT_EQ(voiceMenuFileName("4"), "MENU_IT.wav");
    EXPECT_EQ(voiceMenuFileName("1"), "MENU_EN.wav");
    EXPECT_EQ(voiceMenuFileName("7"), "MENU_EN.wav");
    EXPECT_EQ(voiceTargetFile(VoiceTarget::Slot3, dir.path(), "0"), dir.filePath("sound3.wav"));
    // With only "Sound3.wav" present, it is found despite the case difference. Once "sound3.wav"
    // exists as well, the lower-case name is preferred.
    ASSERT_TRUE(writeFile(dir.filePath("Sound3.wav"), makeWave("x")));
    EXPECT_EQ(voiceTargetFile(VoiceTarget::Slot3, dir.path(), "0"), dir.filePath("Sound3.wav"));
    ASSERT_TRUE(writeFile(dir.filePath("sound3.wav"), makeWave("x")));
    EXPECT_EQ(voiceTargetFile(VoiceTarget::Slot3, dir.path(), "0"), dir.filePath("sound3.wav"));
    EXPECT_EQ(voiceTargetFile(VoiceTarget::Siren, "/s", "0"), "/s/foszirena.wav");
    EXPECT_EQ(voiceTargetFile(VoiceTarget::Dtmf, "/s", "0"), "/s/dtmf.wav");
    EXPECT_EQ(voiceTargetFile(VoiceTarget::Menu, "/s", "4"), "/s/MENU_IT.wav");
}

TEST_F(VoiceFirmware, HeaderEditorWritesTheTableOverTheFirstAudioBytes) {
    const QByteArray audio = patternAudio(1000);
    const QString menu = wave(audio, "MENU_HU.wav", 10);
    // A header line followed by 128 values, each i × 300.
    QByteArray csv = "HEX;x\n";
    for (int i = 0; i < 128; ++i)
        csv += QByteArray::number(i * 300) + ";comment\n";
    ASSERT_TRUE(writeFile(dir.filePath("h.csv"), csv));
    EXPECT_EQ(applyVoiceHeader(menu, dir.filePath("h.csv")), QString());
    QFile f(menu);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray after = f.readAll();
    const int start = 44 + 18; // header, LIST chunk, "data" and its length
    // Each value is written as two bytes, high byte first: entry 5 is 1500 = 0x05DC, so 0x05 at
    // start + 10 and 0xDC at start + 11. The 128 entries fill 256 bytes, and the audio after them
    // is unchanged.
    EXPECT_EQ(std::uint8_t(after[start + 2 * 5]), (5 * 300) >> 8);
    EXPECT_EQ(std::uint8_t(after[start + 2 * 5 + 1]), (5 * 300) & 0xFF);
    EXPECT_TRUE(sameBytes(after.mid(start + 256), audio.mid(256)));

    // Refused tables: a DEC header, a HEX table with only two rows, and a table with a non-number
    // row.
    for (const QByteArray& bad :
         {QByteArray("DEC\n1\n"), QByteArray("HEX\n1\n2\n"), "HEX\nabc\n" + csv.mid(6)}) {
        ASSERT_TRUE(writeFile(dir.filePath("bad.csv"), bad));
        EXPECT_EQ(applyVoiceHeader(menu, dir.filePath("bad.csv")), "ERROR, hibás file");
    }
    QFile again(menu);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    // None of the refused tables changed the file.
    EXPECT_EQ(again.readAll(), after);
}

// --- firmware -------------------------------------------------------------------------------------

struct IdCase {
    const char* name;
    int processor;
    int product;
    int moduleFirmware;
    int engineFirmware; // the module window's firmwareVersion (29 and 68 take short texts)
    std::optional<int> stored;
    int code;
    QString label2;
    bool enabled;
    bool label6;
};

class Identification : public VoiceFirmware, public ::testing::WithParamInterface<IdCase> {};

TEST_P(Identification, NamesTheProcessorAndComparesVersions) {
    const IdCase& c = GetParam();
    state->processor = c.processor;
    module.productCode = c.product;
    module.firmware = c.moduleFirmware;
    m.firmwareVersion = c.engineFirmware;
    // Every processor code gets the case's stored version, or none at all.
    e.firmware.storedVersion = [&c](int) { return c.stored; };
    // Opening the window starts the identification as command 1099.
    openFirmwareWindow(e);
    EXPECT_EQ(e.currentCommand, 1099);
    // At most 100 ticks for the identification to end with the engine idle.
    run([this] { return e.currentCommand == 0; }, 100);
    const FormModel& w = e.firmware.window;
    EXPECT_EQ(e.firmware.processorCode, c.code);
    EXPECT_EQ(w.caption("Label2"), c.label2);
    EXPECT_EQ(w.caption("Label3"), QString("Firmware: %1").arg(c.moduleFirmware));
    EXPECT_EQ(w.enabled("Button1"), c.enabled);
    EXPECT_EQ(w.visible("Label6"), c.label6);
}

// When the module's version is newer than the stored one, the button is disabled and Label6 is
// shown.
INSTANTIATE_TEST_SUITE_P(
    Engine, Identification,
    ::testing::Values(IdCase{"same_version", 10, 74, 88, 88, 88, 13, "Processor: J10/Harvell", true, false},
                      IdCase{"module_newer", 10, 74, 89, 88, 88, 13, "Processor: J10/Harvell", false, true},
                      IdCase{"module_older", 10, 72, 80, 80, 88, 10, "Processor: J10/ KT-LIN", true, false},
                      IdCase{"j11_any_version", 11, 74, 99, 88, 50, 11, "Processor: J11", true, false},
                      IdCase{"k22", 12, 73, 90, 88, 88, 12, "Processor: K22/ KT-ROVENS", false, true},
                      IdCase{"gatewis", 10, 75, 88, 88, 88, 14, "Processor: J10/ KT-GATEWIS", true, false},
                      IdCase{"short_text_29", 12, 73, 99, 29, 10, 12, "Processor: K22", true, false},
                      IdCase{"short_text_68", 10, 72, 99, 68, 10, 10, "Processor: J10", true, false},
                      IdCase{"nothing_stored", 10, 74, 88, 88, std::nullopt, 13, "Processor: J10/Harvell",
                             true, false},
                      IdCase{"unknown", 13, 74, 88, 88, 88, 0, "Processor: ???", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VoiceFirmware, ImageTextDecodes) {
    const QByteArray image = generatedImage(1000);
    const auto plain = decodeFirmwareText(imageText(image), nullptr);
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, image);
    // Text produced with the extra arguments 32 and true decodes to the same image.
    const auto broken = decodeFirmwareText(imageText(image, 32, true), nullptr);
    ASSERT_TRUE(broken);
    EXPECT_EQ(*broken, image);
    EXPECT_EQ(decodeFirmwareText("0a1\r\n", nullptr), QByteArray("\x0a\x01", 2)); // a lone digit: low nibble
    QString error;
    EXPECT_FALSE(decodeFirmwareText("00zz11", &error));
    EXPECT_TRUE(error.contains("hexadecimal"));
    // Two characters more than twice the image size is refused as too large; exactly twice the
    // size decodes.
    EXPECT_FALSE(decodeFirmwareText(QByteArray(2 * kFirmwareImageSize + 2, 'a'), &error));
    EXPECT_TRUE(error.contains("larger"));
    EXPECT_TRUE(decodeFirmwareText(QByteArray(2 * kFirmwareImageSize, 'a'), nullptr));
}

TEST_F(VoiceFirmware, StoreReadsTheFolder) {
    const QString folder = dir.filePath("fw");
    FirmwareStore store(folder);
    QString error;
    // Without the folder, the load fails and names the missing image.
    EXPECT_FALSE(store.load(13, &error)); // no folder
    EXPECT_TRUE(error.contains("No firmware image"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(writeFile(folder + "/firmware.ini", "[13]\nfile=harvell.hex\nversion=88\nlabel=8.8_3\n[12]\n"
                                                    "file=olvendo.hex\nversion=87\n"));
    // The section names a file that does not exist yet, so the load fails.
    EXPECT_FALSE(store.load(13, &error)); // the named file is missing
    EXPECT_FALSE(store.entry(10));        // no section
    // Product 74 gives 88 and 73 gives 87, the versions of sections 13 and 12. For 72 the result
    // is 0.
    EXPECT_EQ(store.versionForProduct(74), 88);
    EXPECT_EQ(store.versionForProduct(73), 87);
    EXPECT_EQ(store.versionForProduct(72), 0);
    EXPECT_EQ(store.entry(13)->label, "8.8_3");
    const QByteArray image = generatedImage(4000);
    ASSERT_TRUE(writeFile(folder + "/harvell.hex", imageText(image, 32)));
    const auto loaded = store.load(13, &error);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, image);
    // A ';' in the hex text makes the load fail.
    ASSERT_TRUE(writeFile(folder + "/olvendo.hex", "0011;22"));
    EXPECT_FALSE(store.load(12, &error));
    // The download sends 256 blocks: a larger image is refused, not cut.
    ASSERT_TRUE(writeFile(folder + "/harvell.hex", imageText(generatedImage(256 * 256 + 1), 32)));
    EXPECT_FALSE(store.load(13, &error));
    // The refusal gives both the image's size and the 256-block limit.
    EXPECT_TRUE(error.contains("65537")) << qPrintable(error);
    EXPECT_TRUE(error.contains("256 blokk (65536")) << qPrintable(error);
    // An image of exactly 65536 bytes loads.
    ASSERT_TRUE(writeFile(folder + "/harvell.hex", imageText(generatedImage(256 * 256), 32)));
    EXPECT_TRUE(store.load(13, &error));
    // The engine's stored version and "new firmware" flag come from the same folder.
    settings.write("FirmwareDir", folder);
    EXPECT_EQ(e.newestFirmware(74), 88);
    // The stored version for code 12 is section 12's 87.
    EXPECT_EQ(e.firmware.storedVersion(12), 87);
}

struct FirmwareCase {
    const char* name;
    int firmware;
    bool usb;
};

class FirmwareDownloads : public VoiceFirmware, public ::testing::WithParamInterface<FirmwareCase> {};

TEST_P(FirmwareDownloads, ModuleHoldsTheImageThenLoadsTheFpgaAndIsAskedItsVersion) {
    const FirmwareCase& c = GetParam();
    // Firmware below 82 uses raw blocks, so no 0xF6 frames are sent.
    const bool raw = c.firmware < 82;
    m.firmwareVersion = c.firmware;
    module.firmware = c.firmware;
    e.usbConnection = c.usb;
    const QByteArray image = generatedImage(200 * 256 + 17);
    ASSERT_EQ(downloadFirmware(image), 1);
    EXPECT_TRUE(e.firmware.firmwareFlow);
    QByteArray expected = image;
    expected.resize(256 * 256, char(0xFF));
    // Raw blocks cover 0 to 254 only. Page 255 keeps the zeros from the fixture.
    if (raw) expected.truncate(255 * 256); // blocks 0 to 254
    EXPECT_TRUE(sameBytes(memoryAt(kFirmwareFirstPage, expected.size()), expected));
    if (raw) {
        EXPECT_EQ(memoryAt(kFirmwareFirstPage + 255, 256), QByteArray(256, '\0'));
    }
    EXPECT_EQ(state->fpgaLoads, QList<int>{0xAA});
    EXPECT_EQ(framesWith(0xF6).size(), raw ? 0 : 256);
    // The high-rate switch happens only with frames, over USB, and from firmware 86 on.
    EXPECT_EQ(state->rateSwitches, !raw && c.usb && c.firmware >= 86 ? 1 : 0);
    EXPECT_EQ(e.firmware.window.value("ProgressBar1"), 0); // the FPGA step starts it again
    EXPECT_EQ(port.baudRate(), kNormalBaud);
}

INSTANTIATE_TEST_SUITE_P(Engine, FirmwareDownloads,
                         ::testing::Values(FirmwareCase{"frames_high_rate", 88, true},
                                           FirmwareCase{"frames_bluetooth", 88, false},
                                           FirmwareCase{"frames_82", 82, true},
                                           FirmwareCase{"raw_blocks", 81, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VoiceFirmware, OldProtocolStopsAfterAWrongBlockNumber) {
    m.firmwareVersion = 75;
    // The module answers the raw block with number 3 wrongly.
    state->wrongAnswerAt = 3;
    QString failure;
    // The failure text is caught through the callback; the run stops as soon as it is set.
    e.firmware.failed = [&](const QString& text) { failure = text; };
    startFirmwareDownload(e);
    run([&] { return !failure.isEmpty(); }, 5000);
    EXPECT_EQ(failure, "ERROR please check communication");
    EXPECT_EQ(e.firmware.window.caption("Label1"), failure);
    EXPECT_EQ(e.currentCommand, 0);
    EXPECT_EQ(state->rawBlocks, 4); // blocks 0..3, the fourth answered wrongly, nothing after it
}

TEST_F(VoiceFirmware, UnansweredBlocksFallBackToTheNormalRateThenGiveUp) {
    silent = true;
    QString failure;
    e.firmware.failed = [&](const QString& text) { failure = text; };
    QList<int> ratesAt;
    startFirmwareDownload(e);
    run([&] {
        // Records the port's rate each time the block count has grown since the last check.
        // Several blocks in one tick give a single entry, which is why at least 25 entries are
        // expected rather than 29.
        if (framesWith(0xF6).size() > ratesAt.size()) ratesAt << port.baudRate();
        return !failure.isEmpty();
    });
    EXPECT_EQ(failure, "ERROR communication!");
    EXPECT_EQ(dialogs.messages, QStringList{"ERROR communication!"});
    EXPECT_EQ(framesWith(0xF6).size(), 29);
    ASSERT_GE(ratesAt.size(), 25);
    EXPECT_EQ(ratesAt.first(), kHighBaud);
    EXPECT_EQ(ratesAt.last(), kNormalBaud);
    // After falling back, the version is lowered to 85, a value at which the rate test above
    // expects no switch.
    EXPECT_EQ(m.firmwareVersion, 85);
    EXPECT_EQ(e.currentCommand, 0);
}

TEST_F(VoiceFirmware, FpgaDeveloperItemsRepeatTheLoad) {
    startFpgaLoad(e, true, 20);
    run([&] { return e.currentCommand == 99 || e.currentCommand == 0; }, 5000);
    // Twenty repeats give 21 loads in all, each with 0xBB.
    EXPECT_EQ(state->fpgaLoads, QList<int>(21, 0xBB));
}

} // namespace
} // namespace kt::test
