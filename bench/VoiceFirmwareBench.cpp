// Voice upload (a 255-block message) and firmware download (the 256-block image) at 256000 baud over
// USB, against ktsim pacing its answers at the line rate. The block phase is measured from the first
// block frame to the last acknowledgement and compared with its wire time: 262-byte frames and
// 1-byte acknowledgements, ten bit times per byte. The whole run (start frames, rate switch, FPGA
// step) is printed beside it.
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

namespace {

// Notes the block phase: first block frame out, last answer in.
class TimingPort : public bench::WatchedPort {
public:
    explicit TimingPort(kt::CommPort& inner) : WatchedPort(inner) { clock.start(); }
    void reset() {
        firstBlockNs = lastAnswerNs = -1;
        blocks = answers = 0;
    }

    QElapsedTimer clock;
    qint64 firstBlockNs = -1, lastAnswerNs = -1;
    int blocks = 0, answers = 0;

protected:
    void sent(int n) override {
        if (n != kt::kBlockFrameSize) return;
        if (firstBlockNs < 0) firstBlockNs = clock.nsecsElapsed();
        ++blocks;
    }
    void received(int n) override {
        if (n == 1 && firstBlockNs >= 0) { // acknowledgements (the version answer after them is 6 bytes)
            lastAnswerNs = clock.nsecsElapsed();
            answers += n;
        }
    }
};

void report(const char* name, bool ok, const TimingPort& port, double totalSeconds) {
    const double measured = (port.lastAnswerNs - port.firstBlockNs) / 1e9;
    const double wire =
        bench::wireSeconds(double(port.blocks) * kt::kBlockFrameSize + port.answers, kt::kHighBaud);
    bench::printRatio(name, ok, measured, "wire", wire,
                      QStringLiteral("(block phase of %1 blocks; whole run %2 s)")
                          .arg(port.blocks)
                          .arg(totalSeconds, 0, 'f', 3));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bench::PacedSim sim({"--product", "74", "--firmware", "88"});
    if (sim.device().isEmpty()) return 1;
    bench::EngineRig rig(74, 88);
    TimingPort& port = rig.watch<TimingPort>();
    kt::Engine& engine = rig.start(sim.device());

    // A message of exactly 255 blocks: the slot's limit ends it.
    QByteArray wave("RIFF\0\0\0\0WAVEfmt ", 16);
    wave.append(QByteArray("\x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0", 20));
    wave.append("data\0\xfe\0\0", 8);
    for (int i = 0; i < 255 * 256; ++i)
        wave.append(char(i * 7));
    QFile f(rig.dir.filePath("voice.wav"));
    if (!f.open(QIODevice::WriteOnly) || f.write(wave) != wave.size()) return 1;
    f.close();

    std::optional<bool> voiceOk;
    engine.voice.finished = [&](bool ok, const QString&) { voiceOk = ok; };
    QElapsedTimer total;
    total.start();
    kt::startVoiceUpload(engine, f.fileName(), kt::VoiceTarget::Slot2);
    bench::waitFor([&] { return voiceOk.has_value(); }, 120000);
    report("voice", voiceOk.value_or(false), port, total.nsecsElapsed() / 1e9);

    port.reset();
    for (int i = 0; i < kt::kFirmwareImageSize; ++i)
        engine.firmware.image[i] = char(i * 13 + 1);
    int versions = 0;
    QObject::connect(&engine, &kt::Engine::versionReceived, [&] { ++versions; });
    total.restart();
    kt::startFirmwareDownload(engine);
    const bool fwOk =
        bench::waitFor([&] { return versions > 0 || engine.currentCommand == 0; }, 120000) && versions > 0;
    report("firmware", fwOk && port.blocks == 256, port, total.nsecsElapsed() / 1e9);
    return voiceOk.value_or(false) && fwOk ? 0 : 1;
}
