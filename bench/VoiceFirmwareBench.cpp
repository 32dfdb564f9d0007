// Voice upload (a 255-block message) and firmware download (the 256-block image) at 256000 baud over
// USB, against ktsim pacing its answers at the line rate. The block phase is measured from the first
// block frame to the last acknowledgement and compared with its wire time: 262-byte frames and
// 1-byte acknowledgements, ten bit times per byte. The whole run (start frames, rate switch, FPGA
// step) is printed beside it.
#include "form/Dialogs.h"
#include "form/Settings.h"
#include "link/AsynComm32.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

// Forwards to the real port and notes the block phase: first block frame out, last answer in.
class TimingPort : public kt::CommPort {
public:
    explicit TimingPort(kt::CommPort& inner) : m_inner(inner) {
        connect(&inner, &CommPort::rxChar, this, [this](int count) { emit rxChar(count); });
        connect(&inner, &CommPort::deviceLost, this, &CommPort::deviceLost);
        clock.start();
    }
    void setDeviceName(const QString& name) override { m_inner.setDeviceName(name); }
    QString deviceName() const override { return m_inner.deviceName(); }
    void setBaudRate(int baud) override { m_inner.setBaudRate(baud); }
    int baudRate() const override { return m_inner.baudRate(); }
    void open() override { m_inner.open(); }
    void close() override { m_inner.close(); }
    bool isOpen() const override { return m_inner.isOpen(); }
    int write(const char* data, int count) override {
        const int n = m_inner.write(data, count);
        if (n == count && count == kt::kBlockFrameSize) {
            if (firstBlockNs < 0) firstBlockNs = clock.nsecsElapsed();
            ++blocks;
        }
        return n;
    }
    int read(char* buffer, int count) override {
        const int n = m_inner.read(buffer, count);
        if (n == 1 && firstBlockNs >= 0) { // acknowledgements (the version answer after them is 6 bytes)
            lastAnswerNs = clock.nsecsElapsed();
            answers += n;
        }
        return n;
    }
    int bytesWaiting() const override { return m_inner.bytesWaiting(); }
    QString lastError() const override { return m_inner.lastError(); }
    void reset() {
        firstBlockNs = lastAnswerNs = -1;
        blocks = answers = 0;
    }

    QElapsedTimer clock;
    qint64 firstBlockNs = -1, lastAnswerNs = -1;
    int blocks = 0, answers = 0;

private:
    kt::CommPort& m_inner;
};

void report(const char* name, bool ok, const TimingPort& port, double totalSeconds) {
    const double measured = (port.lastAnswerNs - port.firstBlockNs) / 1e9;
    const double wire = (double(port.blocks) * kt::kBlockFrameSize + port.answers) * 10.0 / kt::kHighBaud;
    std::printf("%-9s %s  %d blocks  block phase %.3f s  wire %.3f s  ratio %.4f  (whole run %.3f s)\n", name,
                ok ? "ok  " : "FAIL", port.blocks, measured, wire, wire > 0 ? measured / wire : 0.0,
                totalSeconds);
}

bool waitFor(const std::function<bool()>& done) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    poll.start(1);
    loop.exec();
    return done();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QProcess sim;
    sim.start(KT_SIM_PATH, {"--product", "74", "--firmware", "88", "--pace", "--exit-with-parent"});
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) {
        std::fprintf(stderr, "ktsim did not start\n");
        return 1;
    }
    const QString device = QString::fromLocal8Bit(sim.readLine()).trimmed();

    QTemporaryDir dir;
    kt::SettingsStore settings(dir.filePath("settings.ini"));
    kt::ConsoleDialogs dialogs;
    kt::ModuleData m;
    m.productCode = 74;
    m.firmwareVersion = 88;
    m.pendingAction = 255;
    kt::AsynComm32 serial;
    serial.setPortResolver([](const QString& name) { return name; });
    TimingPort port(serial);
    kt::Engine engine(m, port, settings, dialogs);
    engine.portOverride = device;
    engine.usbConnection = true;
    engine.setNormalRate();
    engine.startTimers();

    // A message of exactly 255 blocks: the slot's limit ends it.
    QByteArray wave("RIFF\0\0\0\0WAVEfmt ", 16);
    wave.append(QByteArray("\x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0", 20));
    wave.append("data\0\xfe\0\0", 8);
    for (int i = 0; i < 255 * 256; ++i)
        wave.append(char(i * 7));
    QFile f(dir.filePath("voice.wav"));
    if (!f.open(QIODevice::WriteOnly) || f.write(wave) != wave.size()) return 1;
    f.close();

    std::optional<bool> voiceOk;
    engine.voice.finished = [&](bool ok, const QString&) { voiceOk = ok; };
    QElapsedTimer total;
    total.start();
    kt::startVoiceUpload(engine, f.fileName(), kt::VoiceTarget::Slot2);
    waitFor([&] { return voiceOk.has_value(); });
    report("voice", voiceOk.value_or(false), port, total.nsecsElapsed() / 1e9);

    port.reset();
    for (int i = 0; i < kt::kFirmwareImageSize; ++i)
        engine.firmware.image[i] = char(i * 13 + 1);
    int versions = 0;
    QObject::connect(&engine, &kt::Engine::versionReceived, [&] { ++versions; });
    total.restart();
    kt::startFirmwareDownload(engine);
    const bool fwOk = waitFor([&] { return versions > 0 || engine.currentCommand == 0; }) && versions > 0;
    report("firmware", fwOk && port.blocks == 256, port, total.nsecsElapsed() / 1e9);
    engine.stopTimers();
    sim.terminate();
    sim.waitForFinished(3000);
    return voiceOk.value_or(false) && fwOk ? 0 : 1;
}
