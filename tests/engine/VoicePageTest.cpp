// The voice page's logic with a fake audio device: the players' record, stop and play, the slot
// uploads and "ALL download" against ktsim's module in-process.
#include "windows/VoicePage.h"
#include "../support/FakePort.h"
#include "../support/VoiceFiles.h"
#include "SimModule.h"
#include "SimTransfer.h"
#include "SimVoiceFirmware.h"
#include "form/Dialogs.h"
#include "form/Settings.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"
#include "support/LineClock.h"
#include "windows/AudioDevice.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kt::test {
namespace {

// Tests drive VoicePage against a fake audio device and an in-process simulated module. FakeAudio
// logs each play and save into `calls` and remembers which slot is recording. When a recording
// finishes, it writes a generated wave to the recorded path, so tests can check file paths and
// call order. The fixture wires settings, scripted dialogs, module data, a fake port and the
// engine into the page, and reads the language through a lambda over `language`. runEngine pumps
// the engine timer and passes every written frame to the simulated module, injecting any non-empty
// answer back into the port.
class FakeAudio : public AudioDevice {
public:
    QString play(int slot, const QString& file) override {
        calls << QStringLiteral("play %1 %2").arg(slot).arg(QFileInfo(file).fileName());
        return playError;
    }
    void stop(int slot) override {
        if (recordingSlot == slot) recordingSlot = 0;
    }
    QString startRecording(int slot, const QString& file) override {
        recordingSlot = slot;
        recordFile = file;
        return {};
    }
    QString finishRecording(int slot) override {
        calls << QStringLiteral("save %1").arg(slot);
        writeFile(recordFile, makeWave(patternAudio(80)));
        return {};
    }
    bool recording(int slot) const override { return recordingSlot == slot; }

    QStringList calls;
    QString playError;
    int recordingSlot = 0;
    QString recordFile;
};

class VoicePageTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath("settings.ini")};
    ScriptedDialogs dialogs;
    ModuleData m;
    FakePort port;
    Engine e{m, port, settings, dialogs};
    FakeAudio audio;
    QString language = "0";
    // The lambda reads `language` on every call, so a test that changes it later changes what
    // menuFile picks (here "4" selects MENU_IT.wav).
    VoicePage page{m, e, dialogs, audio, dir.path(), [this] { return language; }};
    // The two numbers match the productCode and firmwareVersion the constructor puts into `m`.
    sim::SimModule module{74, 88};

    VoicePageTest() {
        useSteppingLineClock(e);
        m.productCode = 74;
        m.firmwareVersion = 88;
        m.pendingAction = 255;
        m.confirmationsOff = true;
        sim::installTransferHandlers(module);
        sim::installVoiceFirmwareHandlers(module);
    }
    // Both the player button and its Record button are checked for slots 1 to 7; the default
    // `except` of 0 skips none, since slots start at 1.
    bool allPlayersEnabled(int except = 0) const {
        for (int slot = 1; slot <= 7; ++slot)
            for (const QString& n : {VoicePage::playerName(slot), VoicePage::playerName(slot) + "Record"})
                if (slot != except && !m.form.enabled(n)) return false;
        return true;
    }
    void runEngine(int ticks) {
        // Frames are handed to the module in the order they were written, each one once per call.
        int answered = 0;
        for (int i = 0; i < ticks; ++i) {
            e.adasTimer();
            while (answered < port.written.size()) {
                const QByteArray a = module.receive(port.written[answered++]);
                if (!a.isEmpty()) port.inject(a);
            }
        }
    }
};

TEST_F(VoicePageTest, RecordingCountsDownThenSavesTheSlotFile) {
    // Slot 3 counts down from 8 seconds and slot 1 from 16, and each slot saves into its own path
    // edit.
    for (const auto& [slot, edit, seconds] : {std::tuple{3, "Edit13", 8}, std::tuple{1, "Edit16", 16}}) {
        SCOPED_TRACE(slot);
        page.record(slot);
        EXPECT_EQ(audio.recordFile, dir.filePath(QStringLiteral("sound%1.wav").arg(slot)));
        EXPECT_TRUE(m.form.visible("Label166"));
        EXPECT_EQ(m.form.caption("Label166"), QString::number(seconds));
        EXPECT_TRUE(m.form.enabled(VoicePage::playerName(slot) + "Stop"));
        EXPECT_FALSE(m.form.enabled(VoicePage::playerName(slot == 1 ? 2 : 1)));
        // Ticking seconds-2 times leaves the label at 2 (8-6=2 for slot 3); the next tick ends the
        // recording instead of showing 1.
        for (int i = 0; i < seconds - 2; ++i)
            page.countdownTick();
        EXPECT_TRUE(m.form.visible("Label166"));
        EXPECT_EQ(m.form.caption("Label166"), "2");
        page.countdownTick();
        EXPECT_FALSE(m.form.visible("Label166"));
        EXPECT_FALSE(page.timer5().isActive());
        // After saving, the edit reads "Internal", which points the slot at its own soundN.wav in
        // the start folder.
        EXPECT_EQ(m.form.text(edit), "Internal");
        EXPECT_TRUE(audio.calls.contains(QStringLiteral("save %1").arg(slot)));
        EXPECT_TRUE(allPlayersEnabled());
    }
}

TEST_F(VoicePageTest, StopEndsARecordingEarly) {
    page.record(5);
    page.stop(5);
    // Stopping the recording slot goes through finishRecording, so exactly one save is logged and
    // nothing is played.
    EXPECT_EQ(audio.calls, QStringList{"save 5"});
    EXPECT_EQ(m.form.text("Edit15"), "Internal");
    EXPECT_FALSE(m.form.visible("Label166"));
    EXPECT_FALSE(page.timer5().isActive());
    EXPECT_TRUE(allPlayersEnabled());
    page.stop(5); // not recording: nothing saved
    EXPECT_EQ(audio.calls.size(), 1);
}

TEST_F(VoicePageTest, PlayTakesSlotOnesChosenFile) {
    m.form.setText("Edit16", dir.filePath("chosen.wav"));
    m.form.setText("Edit9", dir.filePath("other.wav"));
    page.play(1);
    page.play(2);
    // With "Internal", slot 1 falls back to sound1.wav; slot 2 ignores other.wav in Edit9 and
    // plays sound2.wav.
    m.form.setText("Edit16", "Internal");
    page.play(1);
    EXPECT_EQ(audio.calls, (QStringList{"play 1 chosen.wav", "play 2 sound2.wav", "play 1 sound1.wav"}));
    // A non-empty string returned by play is shown to the user as a message.
    audio.playError = "no audio device";
    page.play(4);
    EXPECT_EQ(dialogs.messages, QStringList{"no audio device"});
}

TEST_F(VoicePageTest, SlotUploadNeedsAPathAndReadsInternalFromTheStartFolder) {
    EXPECT_FALSE(page.uploadSlot(2)); // empty path: nothing happens
    EXPECT_EQ(e.currentCommand, 0);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // "Internal" makes the upload read sound2.wav from the start folder, so the file must exist
    // first.
    m.form.setText("Edit9", "Internal");
    ASSERT_TRUE(writeFile(dir.filePath("sound2.wav"), makeWave(patternAudio(300))));
    EXPECT_TRUE(page.uploadSlot(2));
    EXPECT_EQ(e.currentCommand, 1000);
    EXPECT_EQ(e.voice.voicePage, 0x300);
    language = "4";
    EXPECT_EQ(QFileInfo(page.menuFile()).fileName(), "MENU_IT.wav");
}

TEST_F(VoicePageTest, AllDownloadRunsItsStepsInOrder) {
    ASSERT_TRUE(writeFile(dir.filePath("dtmf.wav"), makeWave(patternAudio(300, 1))));
    ASSERT_TRUE(writeFile(dir.filePath("foszirena.wav"), makeWave(patternAudio(600, 2))));
    ASSERT_TRUE(writeFile(dir.filePath("MENU_HU.wav"), makeWave(patternAudio(200, 3))));
    m.form.setChecked("CheckBox1", true); // "Hangmenu"
    page.startAllDownload();
    QStringList captions;
    // The loop stops when the step returns to 0 after at least one caption was seen; the cap is 40
    // ticks.
    for (int i = 0; i < 40 && (page.allDownloadStep() != 0 || captions.isEmpty()); ++i) {
        page.allDownloadTick();
        // value() on an empty list gives an empty string, so the first caption is always kept;
        // after that, only changes are kept, so each step appears once.
        if (captions.value(captions.size() - 1) != m.form.caption("Button24"))
            captions << m.form.caption("Button24");
        runEngine(3000);
    }
    EXPECT_EQ(captions, (QStringList{"1_main", "2_DTMF", "3_Sziréna", "4_Hangmenü", "ALL download"}));
    EXPECT_EQ(page.allDownloadStep(), 0);
    // The three uploads reached their pages, one after another.
    EXPECT_EQ(module.memory().mid(0xFE0 * 256, 300), patternAudio(300, 1).replace(char(0xFF), char(0xFE)));
    EXPECT_EQ(module.memory().mid(0xF00 * 256, 512), patternAudio(512, 2).replace(char(0xFF), char(0xFE)));
    EXPECT_EQ(module.memory().mid(0x2000 * 256, 200), patternAudio(200, 3));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
}

} // namespace
} // namespace kt::test
