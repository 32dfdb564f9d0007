// Recovery from a bad line: the full read of a KT-PARVINUS (product 74) with its Contact ID table at
// 9600 baud against ktsim pacing its answers at the line rate, on a clean line, with 10 % of the
// answers lost, and with 10 % of them corrupted. Prints each time and its ratio to the clean read
// (goals: lost <= 1.3, corrupted <= 1.2); the images read must be byte-identical.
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

struct Result {
    bool ok = false;
    double seconds = 0;
    QByteArray image;
};

Result fullRead(const QStringList& faults) {
    Result r;
    QProcess sim;
    sim.start(KT_SIM_PATH,
              QStringList{"--product", "74", "--firmware", "88", "--pace", "--exit-with-parent"} + faults);
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) {
        std::fprintf(stderr, "ktsim did not start\n");
        return r;
    }
    const QString device = QString::fromLocal8Bit(sim.readLine()).trimmed();
    QTemporaryDir dir;
    kt::SettingsStore settings(dir.filePath("settings.ini"));
    kt::ConsoleDialogs dialogs;
    kt::ModuleData m;
    m.productCode = 74;
    m.firmwareVersion = 88;
    m.confirmationsOff = true;
    m.pendingAction = 255;
    kt::AsynComm32 port;
    port.setPortResolver([](const QString& name) { return name; });
    kt::Engine engine(m, port, settings, dialogs);
    engine.portOverride = device;
    engine.setNormalRate();
    engine.startTimers();

    QEventLoop loop;
    QObject::connect(&engine, &kt::Engine::transferFinished, &loop, [&](bool ok, const QString&) {
        r.ok = ok;
        loop.quit();
    });
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    QElapsedTimer t;
    t.start();
    engine.startRead();
    loop.exec();
    r.seconds = t.nsecsElapsed() / 1e9;
    r.image = m.imageBuffer.left(0x3504 * 256);
    engine.stopTimers();
    sim.terminate();
    sim.waitForFinished(3000);
    return r;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Result clean = fullRead({});
    const Result lost = fullRead({"--drop", "0.1", "--seed", "11"});
    const Result corrupted = fullRead({"--corrupt", "0.1", "--seed", "11"});
    bool ok = clean.ok && lost.ok && corrupted.ok;
    std::printf("clean      %s  %.3f s\n", clean.ok ? "ok " : "FAIL", clean.seconds);
    for (const auto& [name, r, goal] :
         {std::tuple{"lost 10%", &lost, 1.3}, std::tuple{"corrupt 10%", &corrupted, 1.2}}) {
        const double ratio = clean.seconds > 0 ? r->seconds / clean.seconds : 0;
        const bool same = r->image == clean.image;
        ok = ok && same;
        std::printf("%-11s%s  %.3f s  ratio %.3f (goal <= %.1f)  image %s\n", name, r->ok ? "ok " : "FAIL",
                    r->seconds, ratio, goal, same ? "identical" : "DIFFERS");
    }
    return ok ? 0 : 1;
}
