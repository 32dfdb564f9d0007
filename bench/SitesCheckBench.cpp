// The check of a provisioning sites list: 10,000 rows (customer text, phone number, Contact ID account)
// with a bad phone number in the last one, checked by `ktsetuper-cli provision` against a port without
// a module. Every row is checked before any port is looked at, so the last row is named (on stderr)
// before the run goes on to the port; the time is taken from the start of the program to that line,
// and the run must end with exit 3. Prints the median time of the runs (the goal: under 2 s).
//   bench_sites_check [RUNS] [ROWS]   (default 3 runs of 10000 rows)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString(argv[1]).toInt()) : 3;
    const int rows = argc > 2 ? std::max(1, QString(argv[2]).toInt()) : 10000;
    QTemporaryDir dir;
    const QString tpl = dir.filePath("template.dat"), sites = dir.filePath("sites.csv");
    const QStringList common{"--settings", dir.filePath("settings.ini"), "--lang", "1", "--timeout", "1"};
    QProcess make;
    make.start(KT_CLI_PATH, common + QStringList{"new", "--product", "72", tpl});
    if (!make.waitForFinished(60000) || make.exitCode() != 0) {
        std::fprintf(stderr, "cannot make the template\n");
        return 1;
    }
    QByteArray text = "site,Edit2,MaskEdit1,CIDUGYFEL\n";
    for (int i = 1; i <= rows; ++i)
        text += QStringLiteral("Site %1,Customer %1,%2,%3\n")
                    .arg(i)
                    .arg(i == rows ? QStringLiteral("+3630ABC") : QStringLiteral("+3630%1").arg(1000000 + i))
                    .arg(1000 + i % 9000)
                    .toUtf8();
    QFile f(sites);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) return 1;
    f.close();
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QProcess p;
        QElapsedTimer t;
        t.start();
        p.start(KT_CLI_PATH, common + QStringList{"provision", "--template", tpl, "--sites", sites, "--ports",
                                                  "/dev/nonexistent-kt-bench"});
        const QString last = QStringLiteral("row %1 (Site %1)").arg(rows);
        QString err;
        double checked = -1;
        while (p.state() != QProcess::NotRunning || p.bytesAvailable() > 0) {
            p.waitForReadyRead(5);
            err += QString::fromUtf8(p.readAllStandardError());
            if (checked < 0 && err.contains(last)) checked = t.nsecsElapsed() / 1e9;
            if (p.state() == QProcess::NotRunning) break;
        }
        p.waitForFinished(600000);
        err += QString::fromUtf8(p.readAllStandardError());
        times.push_back(checked);
        if (p.exitCode() != 3 || checked < 0) {
            std::fprintf(stderr, "unexpected outcome (exit %d):\n%s\n", p.exitCode(),
                         qPrintable(err.right(2000)));
            return 1;
        }
    }
    std::sort(times.begin(), times.end());
    std::printf("sites check: %d rows in %.2f s (median of %d runs; goal: under 2 s)\n", rows,
                times[times.size() / 2], runs);
    return 0;
}
