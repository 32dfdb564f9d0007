#pragma once
// What the benchmarks against the simulator share: ktsim pacing its answers at the line rate, the
// engine on the port to it, a port that forwards to the real one and lets a benchmark watch the
// traffic, waiting for the end of a run, the wire time of bytes and the line that compares a measured
// time with its reference.

#include "form/Dialogs.h"
#include "form/Settings.h"
#include "link/AsynComm32.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"

#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace bench {

// ktsim with `args`, pacing its answers at the line rate (ten bit times per byte, to the microsecond),
// for as long as this object lives.
class PacedSim {
public:
    // `paced` false: answers as fast as the pseudo-terminal takes them (an unpaced line, as an adapter
    // under load delivers).
    explicit PacedSim(const QStringList& args, bool paced = true) {
        m_sim.start(KT_SIM_PATH, args + (paced ? QStringList{"--pace"} : QStringList{}) +
                                     QStringList{"--exit-with-parent"});
        if (m_sim.waitForStarted(5000) && m_sim.waitForReadyRead(5000))
            m_device = QString::fromLocal8Bit(m_sim.readLine()).trimmed();
        else
            std::fprintf(stderr, "ktsim did not start\n");
    }
    ~PacedSim() {
        m_sim.terminate();
        m_sim.waitForFinished(3000);
    }
    PacedSim(const PacedSim&) = delete;
    PacedSim& operator=(const PacedSim&) = delete;

    // The simulator's pseudo-terminal; empty when it did not start.
    const QString& device() const { return m_device; }

private:
    QProcess m_sim;
    QString m_device;
};

// Forwards everything to the real port; a benchmark overrides sent() and received() to watch the
// traffic.
class WatchedPort : public kt::CommPort {
public:
    explicit WatchedPort(kt::CommPort& inner) : m_inner(inner) {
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
        if (n == count) sent(count);
        return n;
    }
    int read(char* buffer, int count) override {
        const int n = m_inner.read(buffer, count);
        if (n > 0) received(n);
        return n;
    }
    int bytesWaiting() const override { return m_inner.bytesWaiting(); }
    QString lastError() const override { return m_inner.lastError(); }

protected:
    virtual void sent(int /*bytes*/) {}     // a whole write went out
    virtual void received(int /*bytes*/) {} // bytes were read

private:
    kt::CommPort& m_inner;
};

// The module's data and the engine on a port to the simulator, as the program sets them up for a
// product and firmware (confirmations off, nothing pending), at the normal rate with its timers
// running.
class EngineRig {
public:
    EngineRig(int product, int firmware) {
        m.productCode = product;
        m.firmwareVersion = firmware;
        m.confirmationsOff = true;
        m.pendingAction = 255;
        serial.setPortResolver([](const QString& name) { return name; });
    }
    ~EngineRig() {
        if (engine) engine->stopTimers();
    }

    // Puts a WatchedPort of type `Port` between the engine and the real port (before start()).
    template <typename Port> Port& watch() {
        auto port = std::make_unique<Port>(serial);
        Port& p = *port;
        watched = std::move(port);
        return p;
    }
    kt::Engine& start(const QString& device) {
        engine = std::make_unique<kt::Engine>(m, watched ? *watched : static_cast<kt::CommPort&>(serial),
                                              settings, dialogs);
        engine->portOverride = device;
        engine->setNormalRate();
        engine->startTimers();
        return *engine;
    }

    QTemporaryDir dir;
    kt::SettingsStore settings{dir.filePath("settings.ini")};
    kt::ConsoleDialogs dialogs; // nothing is asked
    kt::ModuleData m;
    kt::AsynComm32 serial;
    std::unique_ptr<kt::CommPort> watched;
    std::unique_ptr<kt::Engine> engine;
};

// Runs the event loop until `done` holds (looked at every millisecond) or `limitMs` passes; returns
// whether it holds.
inline bool waitFor(const std::function<bool()>& done, int limitMs) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    poll.start(1);
    if (!done()) loop.exec();
    return done();
}

// The time `bytes` take on the line at `baud`: ten bit times per byte.
inline double wireSeconds(double bytes, int baud) {
    return bytes * 10.0 / baud;
}

// One result line: "NAME ok   12.345 s  against wire 12.000 s  ratio 1.0288  NOTE".
inline void printRatio(const char* name, bool ok, double measured, const char* reference, double against,
                       const QString& note = {}) {
    std::printf("%-11s %s  %.3f s  against %s %.3f s  ratio %.4f  %s\n", name, ok ? "ok  " : "FAIL", measured,
                reference, against, against > 0 ? measured / against : 0.0, qPrintable(note));
    std::fflush(stdout);
}

} // namespace bench
