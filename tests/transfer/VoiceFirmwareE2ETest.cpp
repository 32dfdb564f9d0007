// End to end: ktsetuper-cli's voice upload and firmware download against ktsim on a pseudo-terminal.
// ktsim dumps its memory when it stops; the test compares the bytes it holds.
#include "support/CliRunner.h"
#include "support/SimLog.h"
#include "support/SimProcess.h"
#include "support/VoiceFiles.h"

#include "support/ByteAssertions.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <gtest/gtest.h>

using namespace kt;
using namespace kt::test;

namespace {

// Each test runs one simulator, whose memory dump and JSON-lines log lie in the test's directory.
// Call startSim before any cli call that needs the module, and simMemory only after the last one:
// it stops the simulator, and the dump is written only then.
class VoiceFirmwareE2E : public CliTest {
protected:
    QString store = path("firmware");
    QString dump = path("dump.bin");
    QString log = path("sim.jsonl");
    SimProcess sim;
    QString device;

    void startSim(int product, int firmware, const QStringList& more = {}) {
        device = sim.start(QStringList{"--product", QString::number(product), "--firmware",
                                       QString::number(firmware), "--dump", dump, "--log", log} +
                           more);
        ASSERT_FALSE(device.isEmpty());
    }
    QByteArray simMemory() {
        sim.stop();
        return readFile(dump);
    }
    // Every call gets the same port, a 5-second timeout, the test directory as start directory,
    // language 0 and a 5 ms tick; the caller gives only the command and its arguments.
    CliRun cli(const QStringList& args) const {
        return runCli(QStringList{"--settings", settings, "--port", device, "--timeout", "5", "--start-dir",
                                  dir.path(), "--lang", "0"} +
                      args + QStringList{"--tick-ms", "5"});
    }
    // Overwrites the settings file so that FirmwareDir points at the store, so a test that needs
    // more settings must write them afterwards. The store's index has one section keyed by
    // processor code that names image.hex and its version.
    void writeStore(int code, int version, const QByteArray& image) {
        ASSERT_TRUE(QDir().mkpath(store));
        QFile ini(settings);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(("[General]\nFirmwareDir=" + store + "\n").toUtf8());
        ini.close();
        ASSERT_TRUE(writeFile(store + "/firmware.ini",
                              QStringLiteral("[%1]\nfile=image.hex\nversion=%2\nlabel=test\n")
                                  .arg(code)
                                  .arg(version)
                                  .toUtf8()));
        ASSERT_TRUE(writeFile(store + "/image.hex", imageText(image, 32)));
    }
};

TEST_F(VoiceFirmwareE2E, VoiceUploadInBothProtocols) {
    // The two cases take two paths through the upload: firmware 88 writes slot "2" from page 0x300
    // with mark 247, firmware 75 writes the menu slot from page 0x2000 with mark 253. The byte
    // address is the page times 256, e.g. 0x300 * 256 = 0x30000.
    for (const auto& [firmware, slot, page, mark] :
         {std::tuple{88, "2", 0x300, 247}, std::tuple{75, "menu", 0x2000, 253}}) {
        SCOPED_TRACE(firmware);
        // 5 * 256 + 99 = 1379 bytes: five full 256-byte units and a partial one, so the handling
        // of a short last unit is covered.
        const QByteArray audio = patternAudio(5 * 256 + 99);
        ASSERT_TRUE(writeFile(path("v.wav"), makeWave(audio)));
        startSim(74, firmware);
        const CliRun r = cli({"voice", "upload", slot, path("v.wav")});
        EXPECT_EQ(r.exitCode, 0) << qPrintable(r.err);
        const QByteArray expected = expectedVoiceMemory(audio, mark, 255);
        EXPECT_TRUE(sameBytes(simMemory().mid(page * 256, expected.size()), expected));
    }
}

// The port does not exist, so every exit code here comes from checks made before connecting: 3 for
// a malformed or missing wave file, 1 for slot 8.
TEST_F(VoiceFirmwareE2E, VoiceUploadRefusesBadInputBeforeConnecting) {
    device = "/nonexistent/port";
    ASSERT_TRUE(writeFile(path("bad.wav"), QByteArray(400, 'x')));
    const CliRun bad = cli({"voice", "upload", "1", path("bad.wav")});
    EXPECT_EQ(bad.exitCode, 3);
    EXPECT_TRUE(bad.err.contains("Rossz formátum")) << qPrintable(bad.err);
    EXPECT_EQ(cli({"voice", "upload", "8", path("bad.wav")}).exitCode, 1);
    EXPECT_EQ(cli({"voice", "upload", "1", path("missing.wav")}).exitCode, 3);
}

TEST_F(VoiceFirmwareE2E, FirmwareInfoPrintsTheIdentification) {
    // The stored version 80 is below the module's 89, yet the download is allowed for processor
    // 11.
    writeStore(11, 80, generatedImage(300));
    startSim(74, 89, {"--processor", "11", "--boot", "3"});
    const CliRun r = cli({"firmware", "info"});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_EQ(o["processor"].toInt(), 11);
    EXPECT_EQ(o["processorText"].toString(), "J11");
    EXPECT_EQ(o["firmware"].toInt(), 89);
    EXPECT_EQ(o["hardware"].toString(), "J");
    EXPECT_EQ(o["boot"].toInt(), 3);
    EXPECT_EQ(o["stored"].toInt(), 80);
    EXPECT_TRUE(o["downloadAllowed"].toBool()); // the J11 takes any version
}

TEST_F(VoiceFirmwareE2E, FirmwareDownloadWithVoiceMenu) {
    // 100 * 256 + 3 bytes fill a hundred full 256-byte units and three bytes of the next.
    const QByteArray image = generatedImage(100 * 256 + 3);
    writeStore(13, 88, image);
    const QByteArray menu = patternAudio(3 * 256 + 1);
    // The menu of the run's language (--lang 0), not of the "Language" setting.
    ASSERT_TRUE(writeFile(path("MENU_HU.wav"), makeWave(menu)));
    // Language=1 in the settings while the run uses --lang 0, so finding MENU_HU.wav proves that
    // the run's language picks the menu file.
    ASSERT_TRUE(writeFile(settings, ("[General]\nFirmwareDir=" + store + "\nLanguage=1\n").toUtf8()));
    startSim(74, 88);
    const CliRun r = cli({"firmware", "download"});
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.err);
    const QByteArray memory = simMemory();
    QByteArray expected = image;
    // The whole 256 * 256 region from 0x3E0000 is compared, so the bytes past the image must read
    // back as 0xFF.
    expected.resize(256 * 256, char(0xFF));
    EXPECT_TRUE(sameBytes(memory.mid(0x3E0000, expected.size()), expected));
    const QByteArray expectedMenu = expectedVoiceMemory(menu, 247, 4351);
    EXPECT_TRUE(sameBytes(memory.mid(0x200000, expectedMenu.size()), expectedMenu));
}

TEST_F(VoiceFirmwareE2E, OlderStoredImageNeedsForce) {
    const QByteArray image = generatedImage(1000);
    writeStore(13, 88, image);
    startSim(74, 89);
    // Exit code 4 separates a refusal by version from the 3 given for a missing image.
    const CliRun refused = cli({"firmware", "download", "--no-voice-menu"});
    EXPECT_EQ(refused.exitCode, 4); // refused by the module's firmware version, not a bad file
    EXPECT_TRUE(refused.err.contains("--force")) << qPrintable(refused.err);
    // After the refusal nothing of the download reached the module: only six-byte command frames.
    const qsizetype beforeForce = SimLog(log).units.size();
    for (const SimUnit& u : SimLog(log).units)
        EXPECT_EQ(u.bytes.size(), 6) << "sent after the refusal: " << u.bytes.left(8).toHex().toStdString();
    const CliRun forced = cli({"firmware", "download", "--force", "--no-voice-menu"});
    EXPECT_EQ(forced.exitCode, 0) << qPrintable(forced.err);
    const QList<SimUnit> units = SimLog(log).units.mid(beforeForce);
    EXPECT_TRUE(std::any_of(units.begin(), units.end(), [](const SimUnit& u) {
        // Per the message below, 262-byte units are the download's blocks, while every unit of the
        // refused run is 6 bytes.
        return u.bytes.size() == 262;
    })) << "the forced download sends its blocks";
    EXPECT_TRUE(sameBytes(simMemory().mid(0x3E0000, image.size()), image));
}

TEST_F(VoiceFirmwareE2E, WithoutAStoredImageNothingIsSent) {
    startSim(74, 88);
    const CliRun r = cli({"firmware", "download", "--no-voice-menu"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.err.contains("No firmware image")) << qPrintable(r.err);
    // Without a stored image the firmware region still holds only 0xFF after the run.
    EXPECT_EQ(simMemory().mid(0x3E0000, 256 * 256), QByteArray(256 * 256, char(0xFF)));
}

} // namespace
