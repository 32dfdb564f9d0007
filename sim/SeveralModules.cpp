/*
 * Runs one ktsim child process per module for --count, giving each the arguments built by
 * argumentsOfModule. serveSeveral starts the children one at a time, waits for each to print its
 * first line, and copies that line to its own stdout, so the lines appear in module order. A child
 * that prints nothing stops every child started so far. Once all are running, the event loop waits
 * until every child has finished or the signal descriptor becomes readable. The children are then
 * terminated, and any still running after five seconds is killed.
 */
#include "SeveralModules.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QSocketNotifier>
#include <cstdio>
#include <memory>
#include <vector>

namespace kt::sim {

namespace {

// The options whose value is a file or a link of one module.
bool namesAFile(const QString& option) {
    // Names are compared without their leading "--".
    return option == QLatin1String("dump") || option == QLatin1String("log") ||
           option == QLatin1String("link");
}

// For example, "0123" with index 2 gives "0124", and index 1 returns the same number. The result
// is zero-padded to the input's width, and right() drops any digit that overflows it, so "999"
// with index 2 gives "000".
QString nthImei(const QString& imei, int index) {
    bool ok = false;
    const qulonglong value = imei.toULongLong(&ok);
    if (!ok) return imei; // ktsim refuses it itself
    return QStringLiteral("%1")
        .arg(value + qulonglong(index - 1), imei.size(), 10, QLatin1Char('0'))
        .right(imei.size());
}

} // namespace

QStringList argumentsOfModule(const QStringList& args, int index, const QString& defaultImei) {
    QStringList out;
    QString imei = defaultImei;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (!a.startsWith(QLatin1String("--"))) {
            out << a;
            continue;
        }
        const qsizetype eq = a.indexOf('=');
        // "--dump=x" has eq 6, which gives mid(2, 4), that is "dump"; without '=' the name is
        // everything after the dashes.
        const QString name = a.mid(2, eq < 0 ? -1 : eq - 2);
        const bool inlineValue = eq >= 0;
        // --count and --imei are dropped together with their value, which is the next argument
        // when it is not given inline. The last --imei wins, and a missing value reads as empty.
        if (name == QLatin1String("count") || name == QLatin1String("imei")) {
            const QString value = inlineValue ? a.mid(eq + 1) : args.value(++i);
            if (name == QLatin1String("imei")) imei = value;
        } else if (namesAFile(name)) {
            const QString value = inlineValue ? a.mid(eq + 1) : args.value(++i);
            // For example, "--dump=state.bin" for module 2 becomes the two arguments "--dump" and
            // "state.bin.2".
            out << a.left(inlineValue ? eq : a.size()) << value + QLatin1Char('.') + QString::number(index);
        } else {
            out << a;
        }
    }
    // --imei always comes last, after whatever --imei the child's own defaults might take from the
    // rest.
    return out << QStringLiteral("--imei") << nthImei(imei, index);
}

int serveSeveral(QCoreApplication& app, int count, const QString& defaultImei, int signalFd) {
    const QStringList args = app.arguments().mid(1);
    std::vector<std::unique_ptr<QProcess>> modules;
    // Every child is sent a terminate request before any is waited for, so they shut down
    // together. Each then gets up to 5 s before being killed.
    const auto stopAll = [&modules] {
        for (auto& p : modules)
            if (p->state() != QProcess::NotRunning) p->terminate();
        for (auto& p : modules)
            if (!p->waitForFinished(5000)) p->kill();
    };
    for (int i = 1; i <= count; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(), argumentsOfModule(args, i, defaultImei)
                                                              << QStringLiteral("--exit-with-parent"));
        // A child has 10 s in total to print its line, and the loop polls every 50 ms while it is
        // still running.
        QDeadlineTimer deadline(10000);
        p->waitForStarted(5000);
        while (!p->canReadLine() && p->state() == QProcess::Running && !deadline.hasExpired())
            p->waitForReadyRead(50);
        p->waitForReadyRead(50);
        const QByteArray line = p->readLine().trimmed();
        modules.push_back(std::move(p));
        if (line.isEmpty()) {
            std::fprintf(stderr, "ktsim: module %d of %d did not start\n", i, count);
            stopAll();
            // Returns the failed child's exit code, or 2 when that code is 0.
            return modules.back()->exitCode() ? modules.back()->exitCode() : 2;
        }
        std::printf("%s\n", line.constData());
    }
    // The device lines are flushed so whoever reads them gets them before serving starts.
    std::fflush(stdout);
    // running lives on this stack frame until app.exec returns, and each finished child counts it
    // down.
    int running = count;
    for (auto& p : modules)
        QObject::connect(p.get(), &QProcess::finished, &app, [&running, &app] {
            if (--running == 0) app.quit();
        });
    if (signalFd >= 0) {
        auto* n = new QSocketNotifier(signalFd, QSocketNotifier::Read, &app);
        QObject::connect(n, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    }
    app.exec();
    // Children are stopped whichever way the loop ended, and the result is 0 regardless of their
    // exit codes.
    stopAll();
    return 0;
}

} // namespace kt::sim
