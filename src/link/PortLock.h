#pragma once
// One program per port: an advisory lock (flock) on the serial device node, taken when a port is
// opened and held by the process for as long as any of its ports uses the device, also while a port
// is closed and opened again (the engine does so, and the launcher hands the module over to the
// module window through a port of its own). The key is the device node the name resolves to, so a
// /dev/serial/by-id link, a COM number from the port map and a device path all meet on one lock.
// The lock goes with the process: the system drops it when the last descriptor closes, also when the
// process is killed. It binds root as well (TIOCEXCL does not). The descriptor is closed on exec: a
// program this one starts does not hold the port.

#include <QString>
#include <memory>

namespace kt {

class PortLock {
public:
    ~PortLock();
    PortLock(const PortLock&) = delete;
    PortLock& operator=(const PortLock&) = delete;

    // The lock for the device `path` (links followed). Shared within the process: a second acquire
    // of the same device returns the lock already held. Null when another process holds it (then
    // `busy` says so, with the holder where it can be found: "in use by another program (ktsim,
    // process 1234)"), and also when the device cannot be opened at all (the open of the port then
    // says why; `busy` stays empty).
    static std::shared_ptr<PortLock> acquire(const QString& path, QString* busy);

    // The device node it locks (the resolved path).
    QString device() const { return m_device; }
    int descriptor() const { return m_fd; }

    // The program holding a lock on `path` other than this process: "ktsim, process 1234", "" when
    // none is found.
    static QString holder(const QString& path);

private:
    PortLock(int fd, const QString& device, unsigned long long node);
    int m_fd = -1;
    QString m_device;
    unsigned long long m_node = 0; // the node's inode and device, to see a node made anew
    friend struct PortLockRegistry;
};

} // namespace kt
