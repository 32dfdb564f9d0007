#include "link/PortLock.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace kt {

namespace {

unsigned long long nodeKey(const struct stat& st) {
    return (static_cast<unsigned long long>(st.st_dev) << 40) ^ static_cast<unsigned long long>(st.st_ino);
}

QString canonical(const QString& path) {
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? path : c;
}

} // namespace

struct PortLockRegistry {
    static QMap<QString, std::weak_ptr<PortLock>>& locks() {
        static QMap<QString, std::weak_ptr<PortLock>> map;
        return map;
    }
};

PortLock::PortLock(int fd, const QString& device, unsigned long long node)
    : m_fd(fd), m_device(device), m_node(node) {}

PortLock::~PortLock() {
    auto& locks = PortLockRegistry::locks();
    if (const auto it = locks.find(m_device); it != locks.end() && it->expired()) locks.erase(it);
    if (m_fd >= 0) ::close(m_fd); // the last descriptor of the open file drops the lock
}

std::shared_ptr<PortLock> PortLock::acquire(const QString& path, QString* busy) {
    if (busy) busy->clear();
    const QString device = canonical(path);
    const QByteArray name = QFile::encodeName(device);
    struct stat node {};
    if (::stat(name.constData(), &node) != 0) return nullptr;
    auto& locks = PortLockRegistry::locks();
    if (const auto held = locks.value(device).lock(); held && held->m_node == nodeKey(node)) return held;

    // Opening the node neither makes it the controlling terminal nor waits for a carrier; the
    // descriptor only carries the lock (the port opens the device for itself).
    const int fd = ::open(name.constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // EBUSY: another program opened it exclusively (TIOCEXCL); anything else the port's own open
        // explains better.
        if (errno == EBUSY && busy) {
            const QString who = holder(device);
            *busy = who.isEmpty()
                        ? QStringLiteral("%1: already in use by another program").arg(device)
                        : QStringLiteral("%1: already in use by another program (%2)").arg(device, who);
        }
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        if (busy) {
            const QString who = holder(device);
            *busy = who.isEmpty()
                        ? QStringLiteral("%1: already in use by another program").arg(device)
                        : QStringLiteral("%1: already in use by another program (%2)").arg(device, who);
        }
        return nullptr;
    }
    std::shared_ptr<PortLock> lock(new PortLock(fd, device, nodeKey(node)));
    locks.insert(device, lock);
    return lock;
}

QString PortLock::holder(const QString& path) {
    struct stat node {};
    if (::stat(QFile::encodeName(canonical(path)).constData(), &node) != 0) return {};
    // /proc/locks: "1: FLOCK  ADVISORY  WRITE 1234 00:05:3 0 EOF" (the node as major:minor:inode of
    // its file system, major and minor in hexadecimal).
    const QString key = QStringLiteral("%1:%2:%3")
                            .arg(major(node.st_dev), 2, 16, QLatin1Char('0'))
                            .arg(minor(node.st_dev), 2, 16, QLatin1Char('0'))
                            .arg(node.st_ino);
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly)) return {};
    const qint64 self = ::getpid();
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        // An entry blocked behind another ("1: -> FLOCK ...") has one field more.
        const qsizetype at = f.indexOf("FLOCK");
        if (at < 0 || f.size() < at + 5 || QString::fromLatin1(f[at + 4]) != key) continue;
        if (f.value(1) == "->") continue;
        const qint64 pid = f[at + 3].toLongLong();
        if (pid <= 0 || pid == self) continue;
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        const QString program =
            comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed() : QString();
        return program.isEmpty() ? QStringLiteral("process %1").arg(pid)
                                 : QStringLiteral("%1, process %2").arg(program).arg(pid);
    }
    return {};
}

} // namespace kt
