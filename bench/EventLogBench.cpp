// Event log readout of 4,096 records at 256000 baud (USB, firmware 8.8) against ktsim pacing its
// replies at the line rate. Prints the measured time, the wire time of the bytes moved (ten bit times
// per byte, both directions; the rate switch frame at 9600 baud) and their ratio. The status window's
// update after a status record is a direct model write in the receive handler (no tick in between).
#include "BenchSupport.h"
#include "module/engine/EventLog.h"

#include <QCoreApplication>
#include <QElapsedTimer>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    constexpr int kRecords = 4096;
    const bench::PacedSim sim({"--product", "72", "--firmware", "88", "--events", QString::number(kRecords)});
    if (sim.device().isEmpty()) return 1;
    bench::EngineRig rig(72, 88);
    kt::Engine& engine = rig.start(sim.device());

    bool finished = false;
    QObject::connect(&engine, &kt::Engine::eventLogFinished, [&] { finished = true; });
    QElapsedTimer t;
    t.start();
    kt::startEventLogRead(engine);
    bench::waitFor([&] { return finished; }, 300000);
    const double seconds = t.nsecsElapsed() / 1e9;
    const int rows = engine.eventLogWindow().rowCount("StringGrid1") - 1;
    const int answers = (rows + 4) / 4; // the last answer carries the end mark
    const double wire =
        bench::wireSeconds(6, kt::kNormalBaud) + bench::wireSeconds(answers * (6 + 256), kt::kHighBaud);
    bench::printRatio("event log", rows == kRecords, seconds, "wire", wire,
                      QStringLiteral("(%1 records in %2 requests)").arg(rows).arg(answers));
    return rows == kRecords ? 0 : 1;
}
