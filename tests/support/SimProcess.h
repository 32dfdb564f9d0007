#pragma once
// Runs ktsim as a child process for end-to-end tests: starts it, reads the device path from its first
// output line, and stops it again (also from the destructor). KT_SIM_PATH is the simulator binary.

#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace kt::test {

class SimProcess {
public:
    SimProcess() = default;
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;
    ~SimProcess() { stop(); }

    // Starts ktsim with `args`; returns the slave device path, or "" when it did not come up in time.
    QString start(const QStringList& args, int timeoutMs = 5000) {
        stop();
        m_proc.start(QStringLiteral(KT_SIM_PATH), args + QStringList{"--exit-with-parent"});
        if (!m_proc.waitForStarted(timeoutMs)) return {};
        QDeadlineTimer deadline(timeoutMs);
        while (!m_proc.canReadLine() && !deadline.hasExpired())
            m_proc.waitForReadyRead(50);
        m_path = QString::fromLocal8Bit(m_proc.readLine()).trimmed();
        return m_path;
    }
    void stop() {
        if (m_proc.state() == QProcess::NotRunning) return;
        m_proc.terminate();
        if (!m_proc.waitForFinished(3000)) {
            m_proc.kill();
            m_proc.waitForFinished(1000);
        }
    }
    bool running() const { return m_proc.state() == QProcess::Running; }
    QString path() const { return m_path; }

private:
    QProcess m_proc;
    QString m_path;
};

} // namespace kt::test
