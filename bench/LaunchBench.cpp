// Launcher figures: identification time from the first poll, CPU use while polling an empty line, and
// the time from program start until the main window is shown.
#include "app/Launcher.h"
#include "form/Settings.h"
#include "link/AsynComm32.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

struct Sim {
    QProcess proc;
    QString path;
    explicit Sim(const QStringList& args) {
        proc.start(QStringLiteral(KT_SIM_PATH), args + QStringList{"--exit-with-parent"});
        proc.waitForStarted(3000);
        for (int i = 0; i < 100 && !proc.canReadLine(); ++i)
            proc.waitForReadyRead(50);
        path = QString::fromLocal8Bit(proc.readLine()).trimmed();
    }
    ~Sim() {
        proc.terminate();
        proc.waitForFinished(2000);
    }
};

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// From activation (the first poll goes out at once) until the product is named.
void BM_IdentifyFromFirstPoll(benchmark::State& state) {
    Sim sim({"--product", "72"});
    if (sim.path.isEmpty()) return state.SkipWithError("ktsim did not start");
    QTemporaryDir dir;
    for (auto _ : state) {
        kt::SettingsStore settings(dir.filePath("kt.ini"));
        settings.write("comport", sim.path);
        kt::AsynComm32 port;
        kt::Launcher launcher(port, settings);
        launcher.setFirstTickDelay(0);
        QEventLoop loop;
        QObject::connect(&launcher, &kt::Launcher::replyReceived, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        QElapsedTimer t;
        t.start();
        launcher.activate();
        loop.exec();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        if (launcher.productCode() != 72) return state.SkipWithError("no identification");
    }
}
BENCHMARK(BM_IdentifyFromFirstPoll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Polling a line where no module answers (rate alternation included) for three seconds.
void BM_IdleCpuWhilePolling(benchmark::State& state) {
    Sim sim({"--product", "72", "--baud", "110"}); // hears nothing at 9600 or 4800
    if (sim.path.isEmpty()) return state.SkipWithError("ktsim did not start");
    QTemporaryDir dir;
    for (auto _ : state) {
        kt::SettingsStore settings(dir.filePath("kt.ini"));
        settings.write("comport", sim.path);
        kt::AsynComm32 port;
        kt::Launcher launcher(port, settings);
        launcher.setFirstTickDelay(0);
        QEventLoop loop;
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        launcher.activate();
        const double cpu0 = cpuSeconds();
        QElapsedTimer t;
        t.start();
        loop.exec();
        const double wall = double(t.nsecsElapsed()) / 1e9;
        state.counters["cpu_percent"] = 100.0 * (cpuSeconds() - cpu0) / wall;
        state.SetIterationTime(wall);
    }
}
BENCHMARK(BM_IdleCpuWhilePolling)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Program start until the main window is up (the program leaves right after showing it, so this is an
// upper bound that includes process start and exit).
void BM_GuiShown(benchmark::State& state) {
    QTemporaryDir dir;
    for (auto _ : state) {
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("KT_EXIT_AFTER_SHOWN", "1");
        if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        p.start(QStringLiteral(KT_GUI_PATH),
                {"--settings", dir.filePath("kt.ini"), "--start-dir", dir.path()});
        if (!p.waitForFinished(10000) || p.exitCode() != 0) return state.SkipWithError("ktsetuper failed");
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_GuiShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
