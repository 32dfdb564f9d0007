// End to end: ktsetuper-cli refuses bad input before it opens a port, ends every GSM function on the
// chip's refusal, its time-out or an interrupt (leaving pass-through), reads and writes a module that
// speaks 4800 baud, and ktsim refuses option values that mean nothing.
#include "support/ByteAssertions.h"
#include "support/CliRunner.h"
#include "support/SimLog.h"
#include "support/SimProcess.h"
#include "support/VoiceFiles.h"

#include "link/Frame.h"
#include "module/config/ConfigFiles.h"
#include "module/engine/PageMap.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

using namespace kt;

namespace {

class CliInputChecks : public test::CliTest {
protected:
    test::SimProcess sim;
    QString dev = QStringLiteral("/nonexistent/port"); // no module unless a test starts ktsim

    // ktsim logs what reaches the module (sim.jsonl) and leaves its memory in memory.bin when stopped.
    void startSim(const QStringList& args) {
        dev = sim.start(args + QStringList{"--log", path("sim.jsonl"), "--dump", path("memory.bin")});
        ASSERT_FALSE(dev.isEmpty());
    }
    QStringList common(const QString& timeout) const {
        return {"--settings", settings, "--port", dev, "--timeout", timeout, "--start-dir", dir.path()};
    }
    test::CliRun cli(const QStringList& args, const QString& timeout = "5") const {
        return runCli(common(timeout) + args, {}, 90000);
    }
    // Starts the command, waits until stderr or stdout shows `until` (writing `input` once it is
    // monitoring), and then asks it to stop as a service manager would.
    test::CliRun interrupted(const QStringList& args, const QString& until,
                             const QByteArray& input = {}) const {
        return interruptCli(common("60") + args, until, SIGTERM, input, "monitoring");
    }
    void expectModuleAnswersFrames() {
        const test::CliRun v = cli({"version", "--tick-ms", "5"});
        EXPECT_EQ(v.exitCode, 0) << v.err.toStdString();
        EXPECT_EQ(v.out, "8.8\n");
    }
    // The module went back to its own GSM program: in ktsim's log the leave frame follows the stop of
    // the GSM program [00 FD ..] that started pass-through and every line that went to the chip. (An
    // answered frame proves nothing: the module answers its own frames inside pass-through too.)
    void expectLeftPassThrough(bool thenAnswersFrames = true) {
        const test::SimLog log(path("sim.jsonl"));
        qsizetype last = -1;
        for (qsizetype i = 0; i < log.units.size(); ++i) {
            const test::SimUnit& u = log.units[i];
            if (u.kind != "frame" || (u.bytes.size() == 6 && std::uint8_t(u.bytes[1]) == 0xFD)) last = i;
        }
        ASSERT_GE(last, 0) << "pass-through was never started";
        EXPECT_GT(log.find("frame", buildFrame(0x02, 0x02, 0x00, 0x00), last), last)
            << "no leave frame after pass-through";
        if (thenAnswersFrames) expectModuleAnswersFrames();
    }
};

QByteArray waveWith(int channels, int rate, int bits, int format = 1) {
    QByteArray w = test::makeWave(QByteArray(1000, '\x10'));
    w[20] = char(format);
    w[22] = char(channels);
    for (int i = 0; i < 4; ++i)
        w[24 + i] = char((rate >> (8 * i)) & 0xFF);
    w[34] = char(bits);
    return w;
}

TEST_F(CliInputChecks, BadInputIsRefusedBeforeThePortOpens) {
    // A whole configuration cut to 2,000 bytes, files of every voice format but the module's.
    QByteArray whole(kConfigFileSize, '\0');
    ASSERT_TRUE(test::writeFile(path("cut.dat"), whole.left(2000)));
    ASSERT_TRUE(test::writeFile(path("list.csv"), "+36301234567;Anna\r\n"));
    ASSERT_TRUE(test::writeFile(path("ok.wav"), waveWith(1, 8000, 8)));
    ASSERT_TRUE(test::writeFile(path("16bit.wav"), waveWith(1, 8000, 16)));
    ASSERT_TRUE(test::writeFile(path("stereo.wav"), waveWith(2, 8000, 8)));
    ASSERT_TRUE(test::writeFile(path("cd.wav"), waveWith(1, 44100, 8)));
    ASSERT_TRUE(test::writeFile(path("alaw.wav"), waveWith(1, 8000, 8, 6)));
    const QString noDir = path("no-such-folder/out");
    const struct {
        QStringList args;
        int exit;
        const char* says;
    } cases[] = {
        {{"write", path("cut.dat")}, 3, "2000 bytes, a configuration file has 4065024"},
        {{"read", noDir + ".dat"}, 3, "does not exist"},
        {{"read", dir.path()}, 3, "is a folder"},
        {{"phonebook", "read", noDir + ".csv"}, 3, "does not exist"},
        {{"own-list", "read", noDir + ".csv"}, 3, "does not exist"},
        {{"log", noDir + ".csv"}, 3, "does not exist"},
        {{"history", noDir + ".csv"}, 3, "does not exist"},
        {{"voice", "upload", "2", path("16bit.wav")}, 3, "PCM WAV, 8000 Hz, 8 bit, mono"},
        {{"voice", "upload", "2", path("stereo.wav")}, 3, "2 channel"},
        {{"voice", "upload", "siren", path("cd.wav")}, 3, "44100 Hz"},
        {{"voice", "upload", "menu", path("alaw.wav")}, 3, "format 6"},
        // The voice menu goes after the firmware: a missing menu file stops the download first. The
        // menu is the run's language's: English without --lang and "Language", else --lang's.
        {{"firmware", "download"}, 3, "MENU_EN.wav"},
        {{"--lang", "0", "firmware", "download"}, 3, "MENU_HU.wav"},
        {{"--lang", "4", "firmware", "download"}, 3, "MENU_IT.wav"},
        {{"test-call", "0"}, 1, "1 to 1000"},
        {{"test-call", "1001"}, 1, "1 to 1000"},
        {{"output-test", "0"}, 1, "1, 2, 3 or 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const test::CliRun r = cli(c.args);
        EXPECT_EQ(r.exitCode, c.exit);
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("no module answered")) << r.err.toStdString();
        EXPECT_EQ(r.err.count(dir.path()), r.err.contains(dir.path()) ? 1 : 0) << "each path once";
    }
    // The module's own format passes the check (and then finds no module).
    EXPECT_EQ(cli({"voice", "upload", "2", path("ok.wav")}, "0.5").exitCode, 2);
}

TEST_F(CliInputChecks, ChipRefusalEndsTheFunctionWithTheChipsAnswer) {
    startSim({"--product", "74", "--firmware", "88", "--gsm-refuse", "AT+CPBW=+CME ERROR: 20"});
    ASSERT_TRUE(test::writeFile(path("book.csv"), "+36301234567;Anna\r\n"));
    const test::CliRun r = cli({"phonebook", "write", path("book.csv"), "--tick-ms", "5"}, "30");
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_TRUE(r.err.trimmed().endsWith("the GSM chip refused: +CME ERROR: 20")) << r.err.toStdString();
    expectLeftPassThrough();
}

TEST_F(CliInputChecks, ARepeatedRefusalStillEndsAtTheTimeout) {
    // The SMS centre's line refused with a text that is no ERROR line: the engine sends it again and
    // again; the time-out still ends the function.
    startSim({"--product", "74", "--firmware", "88", "--gsm-refuse", "AT+CSCA=BUSY"});
    const test::CliRun r = cli({"sms-centre", "+36209300099", "--tick-ms", "5"}, "2");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.trimmed().endsWith("the GSM chip did not answer within 2 s")) << r.err.toStdString();
    expectLeftPassThrough();
}

// The module took the stop of its GSM program, but its confirmation never came (its answers stop after
// the identification): the time-out ends the function, and the leave frame still follows the stop.
TEST_F(CliInputChecks, AStopWithoutConfirmationIsStillLeft) {
    startSim({"--product", "74", "--firmware", "88", "--silent-after", "1"});
    const test::CliRun r = cli({"imei", "--tick-ms", "5"}, "2");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.trimmed().endsWith("the module did not stop its GSM program (no answer for 2 s)"))
        << r.err.toStdString();
    expectLeftPassThrough(false);
}

TEST_F(CliInputChecks, InterruptEndsCleanly) {
    startSim({"--product", "74", "--firmware", "88", "--gsm-silent", "--pace"});
    // Behind pass-through with a chip that never answers: the function stops, pass-through is left.
    const test::CliRun gsm = interrupted({"imei", "--tick-ms", "5"}, "GSM");
    EXPECT_EQ(gsm.exitCode, 2) << gsm.err.toStdString();
    EXPECT_TRUE(gsm.err.trimmed().endsWith("stopped by an interrupt")) << gsm.err.toStdString();
    expectLeftPassThrough();

    // A running read stops, says where it stopped and saves nothing. (Its progress redraws a line as on
    // a terminal, so the first count shows as "\r".)
    env.insert("KT_PROGRESS", "terminal");
    const test::CliRun read = interrupted({"read", path("part.dat")}, "\r");
    EXPECT_EQ(read.exitCode, 2) << read.err.toStdString();
    EXPECT_TRUE(read.err.contains("stopped by an interrupt at ")) << read.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("part.dat")));
    expectModuleAnswersFrames();
}

TEST_F(CliInputChecks, MonitorWithAtShowsTheChipsLines) {
    startSim({"--product", "74", "--firmware", "88"});
    const test::CliRun r = interrupted({"monitor", "--at"}, "+CSQ: 21,0", "AT+CSQ\n");
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("AT+CSQ")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("+CSQ: 21,0")) << r.out.toStdString();
    expectLeftPassThrough();
}

TEST_F(CliInputChecks, AModuleAt4800IsReadAndWrittenAt4800) {
    startSim({"--product", "74", "--firmware", "88", "--baud", "4800"});
    expectModuleAnswersFrames();
    const test::CliRun read = cli({"read", path("slow.dat"), "--tick-ms", "20"}, "10");
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    // The progress names the step that runs: the read fetches the Contact ID tables.
    EXPECT_FALSE(read.err.contains("Send all ContactID code")) << read.err.toStdString();
    // Written to an erased module at 4800 baud, the configuration is in its memory: the basic block
    // (apart from byte 75 and the firmware and product codes, which the module keeps for itself), the
    // Contact ID table (pages 0x3400..0x347F) and the server blocks (pages 0x3500..0x3503).
    startSim({"--product", "74", "--firmware", "88", "--baud", "4800", "--erased"});
    const test::CliRun write = cli({"write", path("slow.dat"), "--tick-ms", "20"}, "10");
    EXPECT_EQ(write.exitCode, 0) << write.err.toStdString();
    sim.stop();
    const QByteArray sent = test::readFile(path("slow.dat"));
    const QByteArray memory = test::readFile(path("memory.bin"));
    ASSERT_EQ(sent.size(), kConfigFileSize);
    ASSERT_GE(memory.size(), 0x350400);
    const auto fileOffset = [](int address) {
        return address < kConfigSection1 ? address : address + kConfigSection2;
    };
    for (int address = 0; address < 0x700; ++address) {
        if (address == 75 || address == 254 || address == 255) continue;
        ASSERT_EQ(std::uint8_t(memory[address]), std::uint8_t(sent[fileOffset(address)])) << address;
    }
    for (const auto& [from, to] : {std::pair{0x3400, 0x3480}, std::pair{0x3500, 0x3504}}) {
        const int start = from * kPageSize, size = (to - from) * kPageSize;
        EXPECT_TRUE(sameBytes(memory.mid(start, size), sent.mid(fileOffset(start), size)))
            << std::hex << from;
    }
}

TEST_F(CliInputChecks, IdentifyLeavesTheSettingsAsTheyAre) {
    startSim({"--product", "71"});
    ASSERT_TRUE(test::writeFile(settings, "[General]\nDevice=ALL\n"));
    const test::CliRun r = cli({"identify"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile f(settings);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[General]\nDevice=ALL\n"));

    // A module that is no product: its device is named once.
    ASSERT_TRUE(test::writeFile(settings, ""));
    const test::CliRun other = cli({"identify"}, "1.5");
    EXPECT_EQ(other.exitCode, 2);
    EXPECT_EQ(other.err.count(dev), 1) << other.err.toStdString();
}

TEST_F(CliInputChecks, SimulatorRefusesOptionValuesThatMeanNothing) {
    for (const QStringList& args : {QStringList{"--baud", "1234"},
                                    {"--baud", "-4800"},
                                    {"--drop", "2"},
                                    {"--stray", "-0.5"},
                                    {"--chunk", "-3"},
                                    {"--vanish-after", "-5"},
                                    {"--processor", "-7"},
                                    {"--imei", "12345"},
                                    {"--pin", "12a4"},
                                    {"--gsm-refuse", ""}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        QProcess p;
        p.start(KT_SIM_PATH, args + QStringList{"--exit-with-parent"});
        const bool ended = p.waitForFinished(10000);
        if (!ended) {
            p.kill();
            p.waitForFinished();
        }
        EXPECT_TRUE(ended) << "ktsim started with a value it cannot use";
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_TRUE(p.readAllStandardError().startsWith("ktsim: ")) << "a message says why";
    }
}

} // namespace
