// The voice and firmware side of the module window against ktsim, through the window's own buttons:
// a slot upload from "Hangok", the firmware window's "Download Start", and the players followed by a
// file dialog. Message boxes and file dialogs that open are closed and counted, so nothing can wait
// for a user.
#include "app/Launcher.h"
#include "form/Settings.h"
#include "gui/ModuleWindow.h"
#include "gui/ModuleWindowHost.h"
#include "module/config/HandOver.h"
#include "module/engine/Engine.h"
#include "support/ByteAssertions.h"
#include "support/SimProcess.h"
#include "support/VoiceFiles.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kt;
using namespace kt::test;

namespace {

bool waitFor(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QTest::qWait(10);
    return done();
}

class VoiceFirmwareWindow : public ::testing::Test {
protected:
    QTemporaryDir dir;
    SimProcess sim;
    QString dump = dir.filePath("dump.bin");
    QStringList boxes, fileDialogs;
    QTimer closer;

    void SetUp() override {
        QObject::connect(&closer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                boxes << box->text();
                box->reject();
            } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
                fileDialogs << files->windowTitle();
                files->reject();
            }
        });
        closer.start(20);
    }
    QByteArray simMemory() {
        sim.stop();
        QFile f(dump);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(VoiceFirmwareWindow, SlotUploadAndFirmwareDownloadThroughTheButtons) {
    const QString device = sim.start({"--product", "74", "--firmware", "88", "--dump", dump});
    ASSERT_FALSE(device.isEmpty());
    SettingsStore settings(dir.filePath("kt.ini"));
    settings.write("comport", device);
    settings.write("Confirm", "1");
    const QString store = dir.filePath("fw");
    ASSERT_TRUE(QDir().mkpath(store));
    settings.write("FirmwareDir", store);
    const QByteArray image = generatedImage(50 * 256);
    ASSERT_TRUE(writeFile(store + "/firmware.ini", "[13]\nfile=h.hex\nversion=89\nlabel=8.9_1\n"));
    ASSERT_TRUE(writeFile(store + "/h.hex", imageText(image, 32)));

    gui::ModuleWindowHost host(settings, dir.path(), [](const QString& n) { return n; });
    Engine& engine = host.engine();
    QSignalSpy versions(&engine, &Engine::versionReceived);
    host.open(HandOver{.productCode = 74, .pendingAction = 255, .demoMode = false});
    ASSERT_TRUE(waitFor([&] { return !versions.isEmpty(); }, 10000));
    // The store holds 8.9 for this module's 8.8: the notice and "Firmware" show.
    EXPECT_TRUE(engine.newFirmwareAvailable);

    // "Hangok": input 1's file and its upload button.
    const QByteArray audio = patternAudio(2 * 256 + 30);
    ASSERT_TRUE(writeFile(dir.filePath("in1.wav"), makeWave(audio)));
    ModuleData& m = host.data();
    m.form.setText("Edit9", dir.filePath("in1.wav"));
    std::optional<bool> voiceOk;
    engine.voice.finished = [&](bool ok, const QString&) { voiceOk = ok; };
    host.window().findChild<QPushButton*>("BitBtn13")->click();
    ASSERT_TRUE(waitFor([&] { return voiceOk.has_value(); }, 20000));
    EXPECT_TRUE(*voiceOk);

    // "Firmware" opens the firmware window; "Download Start" sends the stored image.
    m.form.click("Button29");
    auto* firmware = host.window().findChild<QDialog*>("TQ7Form9");
    ASSERT_TRUE(firmware);
    EXPECT_TRUE(firmware->isVisible());
    auto* start = firmware->findChild<QPushButton*>("Button1");
    ASSERT_TRUE(start);
    ASSERT_TRUE(waitFor([&] { return start->isEnabled(); }, 10000));
    EXPECT_TRUE(start->text().contains("8.9_1"));
    engine.firmware.window.setChecked("CheckBox1", true); // "Voice menu download disabled"
    start->click();
    EXPECT_TRUE(waitFor([&] { return !firmware->isVisible(); }, 30000));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();

    const QByteArray memory = simMemory();
    const QByteArray expectedVoice = expectedVoiceMemory(audio, 247, 255);
    EXPECT_TRUE(sameBytes(memory.mid(0x300 * 256, expectedVoice.size()), expectedVoice));
    QByteArray expectedImage = image;
    expectedImage.resize(256 * 256, char(0xFF));
    EXPECT_TRUE(sameBytes(memory.mid(0x3E0000, expectedImage.size()), expectedImage));
    host.window().hide();
}

TEST_F(VoiceFirmwareWindow, FileDialogAfterThePlayersDoesNotBlock) {
    SettingsStore settings(dir.filePath("kt.ini"));
    settings.write("Confirm", "1");
    gui::ModuleWindowHost host(settings, dir.path(), {});
    host.open(HandOver{.productCode = 72, .pendingAction = 255, .demoMode = true});
    ModuleData& m = host.data();
    // Every player tries its slot file; none of them exists here, so each says why it cannot sound
    // (no audio device, or no file), one message per player.
    for (int slot = 1; slot <= 7; ++slot)
        m.form.click(QStringLiteral("MediaPlayer%1").arg(slot));
    QTest::qWait(200);
    EXPECT_EQ(boxes.size(), 7) << boxes.join('\n').toStdString();
    for (int slot = 1; slot <= 7; ++slot)
        m.form.click(QStringLiteral("MediaPlayer%1Stop").arg(slot));
    // A click on a slot's path opens the file dialog; it must come up and go again.
    QElapsedTimer t;
    t.start();
    m.form.click("Edit16");
    EXPECT_EQ(fileDialogs.size(), 1);
    EXPECT_LT(t.elapsed(), 20000);
    host.window().hide();
}

} // namespace
