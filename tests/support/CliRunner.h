#pragma once
// What the command line's end-to-end tests share: a scratch folder with the settings file of the runs,
// paths in it, reading a file whole, and running ktsetuper-cli (KT_CLI_PATH) as a script or a user
// does: with input on stdin to its end, or until a signal stops it.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/types.h>

namespace kt::test {

// One run: the exit code (-1 when the program did not end by itself) and what it wrote.
struct CliRun {
    int exitCode = -1;
    QString out, err;
};

// A whole file; empty when it cannot be read.
inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

namespace detail {
inline int exitCodeOf(const QProcess& p) {
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}
inline void waitOrKill(QProcess& p, int limitMs) {
    if (!p.waitForFinished(limitMs)) {
        p.kill();
        p.waitForFinished();
    }
}
} // namespace detail

// Runs ktsetuper-cli with `args`; stdin gets `input` and is closed. A run that takes longer than
// `limitMs` is killed.
inline CliRun runCli(const QStringList& args, const QByteArray& input = {}, int limitMs = 60000,
                     const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KT_CLI_PATH), args);
    p.waitForStarted();
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    detail::waitOrKill(p, limitMs);
    return {detail::exitCodeOf(p), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Starts ktsetuper-cli with `args`, waits (at most `limitMs`) until its output shows `until`, writing
// `input` to its stdin once stderr shows `inputAfter`, then sends `signal` as Ctrl-C (SIGINT) or a
// service manager (SIGTERM) would, and waits for its end.
inline CliRun interruptCli(const QStringList& args, const QString& until, int signal,
                           const QByteArray& input = {}, const QString& inputAfter = {}, int limitMs = 60000,
                           const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KT_CLI_PATH), args);
    p.waitForStarted();
    QString out, err;
    QDeadlineTimer deadline(limitMs);
    bool written = input.isEmpty();
    while (!deadline.hasExpired() && p.state() == QProcess::Running) {
        p.waitForReadyRead(50);
        out += QString::fromUtf8(p.readAllStandardOutput());
        err += QString::fromUtf8(p.readAllStandardError());
        if (!written && err.contains(inputAfter)) {
            p.write(input);
            written = true;
        }
        if (out.contains(until) || err.contains(until)) break;
    }
    if (p.state() == QProcess::Running) ::kill(pid_t(p.processId()), signal);
    detail::waitOrKill(p, 30000);
    out += QString::fromUtf8(p.readAllStandardOutput());
    err += QString::fromUtf8(p.readAllStandardError());
    return {detail::exitCodeOf(p), out, err};
}

// A test of the command line: its scratch folder, the settings file the runs use and the environment
// they run in.
class CliTest : public ::testing::Test {
protected:
    // What the runs keep (archive, records, outbox) stays in the test's folder.
    CliTest() { env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data"))); }
    QString path(const QString& name) const { return dir.filePath(name); }
    CliRun runCli(const QStringList& args, const QByteArray& input = {}, int limitMs = 60000) const {
        return test::runCli(args, input, limitMs, env);
    }
    CliRun interruptCli(const QStringList& args, const QString& until, int signal,
                        const QByteArray& input = {}, const QString& inputAfter = {},
                        int limitMs = 60000) const {
        return test::interruptCli(args, until, signal, input, inputAfter, limitMs, env);
    }

    QTemporaryDir dir;
    QString settings = dir.filePath("settings.ini");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
};

} // namespace kt::test
