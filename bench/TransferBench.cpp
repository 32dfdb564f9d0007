// Full read and full write of a product 74 configuration with its Contact ID table, at 9600 baud,
// against ktsim pacing its replies at the line rate. Prints the measured time, the wire time of the
// bytes moved (ten bit times per byte, both directions) and their ratio for each transfer.
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

// Counts the bytes in each direction.
class CountingPort : public bench::WatchedPort {
public:
    using WatchedPort::WatchedPort;
    qint64 bytes = 0;

protected:
    void sent(int n) override { bytes += n; }
    void received(int n) override { bytes += n; }
};

void measure(const char* name, kt::Engine& engine, CountingPort& port, void (kt::Engine::*start)(),
             bool* allOk) {
    std::optional<bool> ok;
    auto c = QObject::connect(&engine, &kt::Engine::transferFinished,
                              [&](bool done, const QString&) { ok = done; });
    const qint64 before = port.bytes;
    QElapsedTimer t;
    t.start();
    (engine.*start)();
    bench::waitFor([&] { return ok.has_value(); }, 600000);
    const double seconds = t.nsecsElapsed() / 1e9;
    QObject::disconnect(c);
    const qint64 bytes = port.bytes - before;
    bench::printRatio(name, ok.value_or(false), seconds, "wire",
                      bench::wireSeconds(double(bytes), kt::kNormalBaud),
                      QStringLiteral("(%1 bytes)").arg(bytes));
    *allOk = *allOk && ok.value_or(false);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bench::PacedSim sim({"--product", "74", "--firmware", "88"});
    if (sim.device().isEmpty()) return 1;
    bench::EngineRig rig(74, 88);
    CountingPort& port = rig.watch<CountingPort>();
    kt::Engine& engine = rig.start(sim.device());
    bool ok = true;
    measure("read", engine, port, &kt::Engine::startRead, &ok);
    measure("write", engine, port, &kt::Engine::startWrite, &ok);
    return ok ? 0 : 1;
}
