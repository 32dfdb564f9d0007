// Workshop provisioning: four paced simulated modules provisioned at once against one alone. Each run
// starts `ktsim --count N --pace` (replies delivered after the wire time of request and reply) and times
// `ktsetuper-cli provision` with one row per module, at the normal transmit tick. Prints the median of
// the runs for one and for four modules and their ratio; the ports are independent lines, so four should
// take hardly longer than one.
//   bench_provision [RUNS]   (default 3)
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QString g_dir;

bool runCli(const QStringList& args, QString* err) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", g_dir + "/data");
    p.setProcessEnvironment(env);
    p.start(KT_CLI_PATH, QStringList{"--settings", g_dir + "/settings.ini", "--lang", "1"} + args);
    p.waitForFinished(600000);
    *err = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Seconds to provision `count` modules at once, or a negative number when it failed.
double provisionOnce(int count, const QString& tpl) {
    QProcess sim;
    sim.start(KT_SIM_PATH, {"--count", QString::number(count), "--product", "72", "--firmware", "90",
                            "--pace", "--exit-with-parent"});
    QStringList devices;
    QDeadlineTimer deadline(15000);
    while (devices.size() < count && !deadline.hasExpired()) {
        if (!sim.canReadLine()) sim.waitForReadyRead(50);
        while (sim.canReadLine())
            devices << QString::fromLocal8Bit(sim.readLine()).trimmed();
    }
    if (devices.size() != count) return -1;
    QByteArray sites = "site,Edit2,MaskEdit1,CIDUGYFEL\n";
    for (int i = 1; i <= count; ++i)
        sites += QStringLiteral("Site %1,Customer %1,+3630111000%1,100%1\n").arg(i).toUtf8();
    const QString sitesPath = g_dir + "/sites.csv";
    QFile f(sitesPath);
    if (!f.open(QIODevice::WriteOnly)) return -1;
    f.write(sites);
    f.close();
    QString err;
    QElapsedTimer t;
    t.start();
    const bool ok =
        runCli({"provision", "--template", tpl, "--sites", sitesPath, "--ports", devices.join(',')}, &err);
    const double seconds = t.nsecsElapsed() / 1e9;
    sim.terminate();
    sim.waitForFinished(10000);
    if (!ok) std::fprintf(stderr, "%s\n", qPrintable(err));
    return ok ? seconds : -1;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString(argv[1]).toInt()) : 3;
    QTemporaryDir dir;
    g_dir = dir.path();
    const QString tpl = g_dir + "/template.dat";
    QString err;
    if (!runCli({"new", "--product", "72", tpl}, &err)) {
        std::fprintf(stderr, "new: %s\n", qPrintable(err));
        return 1;
    }
    std::vector<double> one, four;
    for (int i = 0; i < runs; ++i) {
        one.push_back(provisionOnce(1, tpl));
        four.push_back(provisionOnce(4, tpl));
        if (one.back() < 0 || four.back() < 0) {
            std::fprintf(stderr, "provisioning failed\n");
            return 1;
        }
        std::printf("run %d: one module %.2f s, four modules %.2f s\n", i + 1, one.back(), four.back());
    }
    const double a = median(one), b = median(four);
    std::printf(
        "provision, paced KT-LIN 9.0, normal tick: one module %.2f s, four at once %.2f s, ratio %.2f "
        "(median of %d runs)\n",
        a, b, b / a, runs);
    return 0;
}
