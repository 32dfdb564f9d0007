// Full read and full write of a product 74 configuration with its Contact ID table, at 9600 baud,
// against ktsim pacing its replies at the line rate. Prints the measured time, the wire time of the
// bytes moved (ten bit times per byte, both directions) and their ratio for each transfer.
#include "form/Dialogs.h"
#include "form/Settings.h"
#include "link/AsynComm32.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

// Forwards to the real port and counts the bytes in each direction.
class CountingPort : public kt::CommPort {
public:
    explicit CountingPort(kt::CommPort& inner) : m_inner(inner) {
        connect(&inner, &CommPort::rxChar, this, [this](int count) { emit rxChar(count); });
        connect(&inner, &CommPort::deviceLost, this, &CommPort::deviceLost);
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
        if (n == count) sent += count;
        return n;
    }
    int read(char* buffer, int count) override {
        const int n = m_inner.read(buffer, count);
        if (n > 0) received += n;
        return n;
    }
    int bytesWaiting() const override { return m_inner.bytesWaiting(); }
    QString lastError() const override { return m_inner.lastError(); }

    qint64 sent = 0;
    qint64 received = 0;

private:
    kt::CommPort& m_inner;
};

struct Result {
    bool ok = false;
    double seconds = 0;
    qint64 bytes = 0;
};

Result measure(kt::Engine& engine, CountingPort& port, void (kt::Engine::*start)()) {
    QEventLoop loop;
    Result r;
    auto c = QObject::connect(&engine, &kt::Engine::transferFinished, &loop, [&](bool ok, const QString&) {
        r.ok = ok;
        loop.quit();
    });
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    const qint64 before = port.sent + port.received;
    QElapsedTimer t;
    t.start();
    (engine.*start)();
    loop.exec();
    r.seconds = t.nsecsElapsed() / 1e9;
    r.bytes = port.sent + port.received - before;
    QObject::disconnect(c);
    return r;
}

void report(const char* name, const Result& r, int baud) {
    const double wire = double(r.bytes) * 10.0 / baud;
    std::printf("%-6s %s  measured %.3f s  wire %.3f s (%lld bytes)  ratio %.4f\n", name,
                r.ok ? "ok " : "FAIL", r.seconds, wire, static_cast<long long>(r.bytes),
                wire > 0 ? r.seconds / wire : 0.0);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int baud = kt::kNormalBaud;

    QProcess sim;
    sim.start(KT_SIM_PATH, {"--product", "74", "--firmware", "88", "--pace", "--exit-with-parent"});
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) {
        std::fprintf(stderr, "ktsim did not start\n");
        return 1;
    }
    const QString device = QString::fromLocal8Bit(sim.readLine()).trimmed();

    QTemporaryDir dir;
    kt::SettingsStore settings(dir.filePath("settings.ini"));
    kt::ConsoleDialogs dialogs; // confirmations are off; nothing is asked
    kt::ModuleData m;
    m.productCode = 74;
    m.firmwareVersion = 88;
    m.confirmationsOff = true;
    m.pendingAction = 255;
    kt::AsynComm32 serial;
    serial.setPortResolver([](const QString& name) { return name; });
    CountingPort port(serial);
    kt::Engine engine(m, port, settings, dialogs);
    engine.portOverride = device;
    engine.setNormalRate();
    engine.startTimers();

    const Result read = measure(engine, port, &kt::Engine::startRead);
    const Result write = measure(engine, port, &kt::Engine::startWrite);
    report("read", read, baud);
    report("write", write, baud);
    sim.terminate();
    sim.waitForFinished(3000);
    return read.ok && write.ok ? 0 : 1;
}
