#pragma once
// A private PostgreSQL cluster for the records tests and benchmark: initdb on a temporary folder, the
// server listening on a socket in that (short) folder only, no TCP, stopped again by the destructor.
// The server programs live in `pg_config --bindir`. initdb refuses root: run as root, the folder is
// given to the `postgres` user and both programs run as that user (runuser).
//
// Logins need a password (SCRAM); the password is in a password file of the test's own, which
// `environment()` names as PGPASSFILE, so the records address never carries it.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <pwd.h>
#include <unistd.h>

namespace kt::test {

class PgCluster {
public:
    PgCluster() {
        QProcess config;
        config.start(QStringLiteral("pg_config"), {QStringLiteral("--bindir")});
        if (config.waitForFinished(5000))
            m_bin = QString::fromLocal8Bit(config.readAllStandardOutput()).trimmed();
        if (m_bin.isEmpty() || !QFile::exists(m_bin + "/initdb")) {
            const QStringList versions =
                QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            if (!versions.isEmpty())
                m_bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(versions.last());
        }
        if (!QFile::exists(m_bin + "/initdb")) {
            m_error = QStringLiteral("no PostgreSQL server programs (pg_config --bindir)");
            return;
        }
        m_dir.setAutoRemove(true);
        const QString root = m_dir.path();
        const QString pwfile = root + "/initpw";
        writeFile(pwfile, kPassword + QByteArray("\n"));
        writeFile(root + "/pgpass", QByteArray("*:*:*:kt:") + kPassword + "\n");
        QFile::setPermissions(root + "/pgpass", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (::geteuid() == 0) {
            const passwd* pg = ::getpwnam("postgres");
            if (!pg) {
                m_error = QStringLiteral("running as root without a postgres user");
                return;
            }
            m_runAs = QStringLiteral("postgres");
            if (::chown(root.toLocal8Bit().constData(), pg->pw_uid, pg->pw_gid) != 0 ||
                ::chown(pwfile.toLocal8Bit().constData(), pg->pw_uid, pg->pw_gid) != 0) {
                m_error = QStringLiteral("cannot give the cluster's folder to postgres");
                return;
            }
        }
        QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (!run("initdb", {"-D", root + "/data", "-U", "kt", "--pwfile=" + pwfile, "--auth=scram-sha-256",
                            "-E", "UTF8", "--no-sync", "--locale=C"}))
            return;
        m_started = run("pg_ctl", {"-D", root + "/data", "-l", root + "/log", "-w", "-t", "30", "-o",
                                   "-k " + root + " -c listen_addresses='' -F -c fsync=off", "start"});
    }
    ~PgCluster() {
        if (m_started) run("pg_ctl", {"-D", m_dir.path() + "/data", "-m", "immediate", "-w", "stop"});
    }
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    bool ok() const { return m_started; }
    const QString& error() const { return m_error; }
    // The records address of the cluster's database (a socket folder, no password).
    QString address() const {
        return QStringLiteral("postgresql:///postgres?host=%1&user=kt").arg(m_dir.path());
    }
    // The password file of the cluster's user.
    QString passFile() const { return m_dir.path() + "/pgpass"; }
    QProcessEnvironment
    environment(QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) const {
        env.insert(QStringLiteral("PGPASSFILE"), passFile());
        return env;
    }

private:
    static constexpr const char* kPassword = "kt-test-secret";

    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    }
    bool run(const QString& program, const QStringList& args) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        if (m_runAs.isEmpty())
            p.start(m_bin + "/" + program, args);
        else
            p.start(QStringLiteral("runuser"),
                    QStringList{"-u", m_runAs, "--", m_bin + "/" + program} + args);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            m_error = program + ": " + QString::fromLocal8Bit(p.readAll()).trimmed();
            return false;
        }
        return true;
    }

    QTemporaryDir m_dir{QStringLiteral("/tmp/ktpg-XXXXXX")};
    QString m_bin, m_runAs, m_error;
    bool m_started = false;
};

} // namespace kt::test
