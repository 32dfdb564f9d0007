// Live changes against the full transfers: `ktsetuper-cli get` and `change` of one setting (phone number
// 1) against `read` + `write` of the whole configuration, on ktsim pacing its answers at the line rate
// (9600 baud). Every time is the whole process's wall time with the default tick (50 ms) and the
// identification and version query included. A KT-PARVINUS 8.8 (pages, with its Contact ID table) and a
// KT-LIN 7.0 (byte by byte). Prints the median of the live runs and the ratio of the full read + write
// to the change.
//   bench_live_change [RUNS]   (default 5)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QString g_dir;

// Seconds the command took, or a negative number when it failed.
double timeCli(const QString& device, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", g_dir + "/data");
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(KT_CLI_PATH,
            QStringList{"--settings", g_dir + "/settings.ini", "--lang", "1", "--port", device} + args);
    p.waitForFinished(600000);
    const double seconds = t.nsecsElapsed() / 1e9;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(args.join(' ')), p.readAllStandardError().constData());
        return -1;
    }
    return seconds;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool measure(int product, int firmware, const char* name, int runs) {
    QProcess sim;
    sim.start(KT_SIM_PATH, {"--product", QString::number(product), "--firmware", QString::number(firmware),
                            "--pace", "--exit-with-parent"});
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) return false;
    const QString device = QString::fromLocal8Bit(sim.readLine()).trimmed();
    std::vector<double> get, change;
    for (int i = 0; i < runs; ++i) {
        get.push_back(timeCli(device, {"get", "MaskEdit1"}));
        // A value that differs from the one before, so every run writes.
        change.push_back(timeCli(device, {"change", QStringLiteral("MaskEdit1=+3630123450%1").arg(i % 10)}));
        if (get.back() < 0 || change.back() < 0) return false;
    }
    const QString file = g_dir + "/whole.dat";
    const double read = timeCli(device, {"read", file});
    const double write = read < 0 ? -1 : timeCli(device, {"write", file});
    sim.terminate();
    sim.waitForFinished(5000);
    if (write < 0) return false;
    const double g = median(get), c = median(change);
    std::printf("%s: get %.3f s, change %.3f s (median of %d); full read %.2f s + write %.2f s = %.2f s; "
                "ratio full / change %.1f, full read / get %.1f\n",
                name, g, c, runs, read, write, read + write, (read + write) / c, read / g);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString(argv[1]).toInt()) : 5;
    QTemporaryDir dir;
    g_dir = dir.path();
    const bool ok = measure(74, 88, "KT-PARVINUS 8.8, pages, 9600 baud", runs) &&
                    measure(72, 70, "KT-LIN 7.0, bytes, 9600 baud", runs);
    return ok ? 0 : 1;
}
