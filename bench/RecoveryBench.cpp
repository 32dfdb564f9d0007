// Recovery from a bad line: the full read of a KT-PARVINUS (product 74) with its Contact ID table at
// 9600 baud against ktsim pacing its answers at the line rate, on a clean line, with 10 % of the
// answers lost, and with 10 % of them corrupted. Prints each time and its ratio to the clean read
// (goals: lost <= 1.3, corrupted <= 1.2); the images read must be byte-identical. Two more runs have
// no ratio goal, only the exact image: a busy module answering 2 % of the requests 3 s late (the line
// first in, first out), and an unpaced line losing 20 %, corrupting 10 % and splitting half of the
// answers into pieces 1-12 ms apart (its time is against the unpaced clean read).
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

struct Result {
    bool ok = false;
    double seconds = 0;
    QByteArray image;
};

Result fullRead(const QStringList& faults, bool paced = true) {
    Result r;
    const bench::PacedSim sim(QStringList{"--product", "74", "--firmware", "88"} + faults, paced);
    if (sim.device().isEmpty()) return r;
    bench::EngineRig rig(74, 88);
    kt::Engine& engine = rig.start(sim.device());
    std::optional<bool> ok;
    QObject::connect(&engine, &kt::Engine::transferFinished, [&](bool done, const QString&) { ok = done; });
    QElapsedTimer t;
    t.start();
    engine.startRead();
    bench::waitFor([&] { return ok.has_value(); }, 600000);
    r.seconds = t.nsecsElapsed() / 1e9;
    r.ok = ok.value_or(false);
    r.image = rig.m.imageBuffer.left(0x3504 * 256);
    return r;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Result clean = fullRead({});
    const Result lost = fullRead({"--drop", "0.1", "--seed", "11"});
    const Result corrupted = fullRead({"--corrupt", "0.1", "--seed", "11"});
    const Result late = fullRead({"--late", "0.02:3", "--seed", "4"});
    const Result unpacedClean = fullRead({}, false);
    const Result noisy =
        fullRead({"--drop", "0.2", "--corrupt", "0.1", "--pieces", "0.5", "--seed", "1"}, false);
    bool ok = clean.ok && lost.ok && corrupted.ok && late.ok && unpacedClean.ok && noisy.ok;
    std::printf("%-11s %s  %.3f s\n", "clean", clean.ok ? "ok  " : "FAIL", clean.seconds);
    for (const auto& [name, r, goal] :
         {std::tuple{"lost 10%", &lost, 1.3}, std::tuple{"corrupt 10%", &corrupted, 1.2}}) {
        const bool same = r->image == clean.image;
        ok = ok && same;
        bench::printRatio(
            name, r->ok, r->seconds, "clean", clean.seconds,
            QStringLiteral("(goal <= %1; image %2)").arg(goal).arg(same ? "identical" : "DIFFERS"));
    }
    for (const auto& [name, r, reference, against] :
         {std::tuple{"late 2% 3s", &late, "clean", &clean},
          std::tuple{"unpaced noisy", &noisy, "unpaced", &unpacedClean}}) {
        const bool same = r->image == clean.image;
        ok = ok && same;
        bench::printRatio(name, r->ok, r->seconds, reference, against->seconds,
                          QStringLiteral("(image %1)").arg(same ? "identical" : "DIFFERS"));
    }
    return ok ? 0 : 1;
}
