/*
 * Opens a pseudo-terminal pair, makes the slave side a raw 9600-baud line, and passes each batch
 * read from the master to SimModule::receive together with the rate currently set on the slave.
 * The reply goes back to the master, or to replySink when one is set. A single-shot quiet timer,
 * restarted after every batch, calls flushPartial once the line has been silent for 300 ms. vanish
 * closes the notifier, the link and both descriptors; the destructor removes whatever of these is
 * still open.
 */
#include "PtyServer.h"

#include <QFile>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace kt::sim {

int otherLineRate(int fd); // LineRate.cpp

namespace {

// Any speed constant not listed here gives 0, and lineBaud treats 0 as a cue to ask otherLineRate
// instead.
int speedToBaud(speed_t s) {
    switch (s) {
    case B110:
        return 110;
    case B300:
        return 300;
    case B600:
        return 600;
    case B1200:
        return 1200;
    case B2400:
        return 2400;
    case B4800:
        return 4800;
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    case B57600:
        return 57600;
    case B115200:
        return 115200;
    case B230400:
        return 230400;
    default:
        return 0; // a custom rate (256000 is set as a custom divisor)
    }
}

} // namespace

PtyServer::PtyServer(SimModule& module, QObject* parent) : QObject(parent), m_module(module) {
    // Single-shot, so it fires only after a full 300 ms with no batch, because each onReadable
    // restarts it.
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(300);
    connect(&m_quiet, &QTimer::timeout, this, [this] { m_module.flushPartial(); });
}

PtyServer::~PtyServer() {
    // The link is removed so no name is left pointing at a device that no longer exists.
    if (!m_linkPath.isEmpty()) QFile::remove(m_linkPath);
    if (m_slave >= 0) ::close(m_slave);
    if (m_master >= 0) ::close(m_master);
}

bool PtyServer::start(const QString& linkPath) {
    char name[256] = {};
    // openpty writes the slave device path into `name`, which becomes slavePath().
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        m_error = QStringLiteral("openpty: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    m_slavePath = QString::fromLocal8Bit(name);
    // A raw line as a serial port is: no echo, no line editing, no translation of CR/LF.
    termios t{};
    ::tcgetattr(m_slave, &t);
    ::cfmakeraw(&t);
    ::cfsetispeed(&t, B9600);
    ::cfsetospeed(&t, B9600);
    ::tcsetattr(m_slave, TCSANOW, &t);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    if (!linkPath.isEmpty()) {
        // QFile::link fails when the link name already exists, so any old link is removed first.
        QFile::remove(linkPath);
        if (!QFile::link(m_slavePath, linkPath)) {
            m_error = QStringLiteral("cannot create the link %1").arg(linkPath);
            return false;
        }
        m_linkPath = linkPath;
    }
    // The master becomes readable whenever the program writes to its slave side.
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PtyServer::onReadable);
    return true;
}

int PtyServer::lineBaud() const {
    termios t{};
    // A closed slave, for example after vanish, gives 0 (unknown).
    if (m_slave < 0 || ::tcgetattr(m_slave, &t) != 0) return 0;
    const int baud = speedToBaud(::cfgetospeed(&t));
    // For example, B115200 gives 115200, while a custom divisor gives 0 and the rate is taken from
    // otherLineRate on the slave.
    return baud != 0 ? baud : otherLineRate(m_slave);
}

void PtyServer::onReadable() {
    char buf[4096];
    const ssize_t n = ::read(m_master, buf, sizeof buf);
    // The read comes before the unplugged check, so bytes that arrive while unplugged are taken
    // off the line and dropped instead of being left waiting.
    if (n <= 0 || m_unplugged) return;
    const QByteArray reply = m_module.receive(QByteArray(buf, int(n)), lineBaud());
    m_quiet.start();
    if (replySink) {
        // The sink is given the reply and the number of bytes received, and it must do the writing
        // itself.
        replySink(reply, int(n));
        return;
    }
    writeToLine(reply);
}

void PtyServer::writeToLine(const QByteArray& reply) {
    if (m_master < 0) return;
    qsizetype off = 0;
    // The master is non-blocking, so a full buffer (EAGAIN) or an interrupted write is retried
    // after 1 ms, and any other error abandons the rest of the reply.
    while (off < reply.size()) {
        const ssize_t w = ::write(m_master, reply.constData() + off, size_t(reply.size() - off));
        if (w < 0) {
            if (errno == EAGAIN || errno == EINTR) {
                ::usleep(1000);
                continue;
            }
            break;
        }
        off += w;
    }
}

void PtyServer::vanish() {
    // The notifier is deleted before the descriptors are closed, so it cannot fire on a closed
    // one.
    delete m_notifier;
    m_notifier = nullptr;
    if (!m_linkPath.isEmpty()) QFile::remove(m_linkPath);
    m_linkPath.clear();
    if (m_slave >= 0) ::close(m_slave);
    if (m_master >= 0) ::close(m_master);
    // Both are set to -1 so that the destructor, lineBaud and writeToLine treat the line as
    // closed.
    m_slave = m_master = -1;
}

} // namespace kt::sim
