#include "link/AsynComm32.h"

#include "link/LineDrain.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <unistd.h>

namespace kt {

AsynComm32::AsynComm32(QObject* parent) : CommPort(parent) {
    connect(&m_port, &QSerialPort::readyRead, this, &AsynComm32::onReadyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &AsynComm32::onError);
}

AsynComm32::~AsynComm32() {
    close();
}

void AsynComm32::setBaudRate(int baud) {
    if (m_port.isOpen() && baud != m_baud) drain();
    m_baud = baud;
    if (m_port.isOpen()) m_port.setBaudRate(baud);
}

void AsynComm32::drain() {
    // Qt's buffer into the system, the system's queue onto the line.
    while (m_port.bytesToWrite() > 0 && m_port.waitForBytesWritten(1000)) {
    }
    drainOutput(int(m_port.handle()));
    // An adapter (or a pseudo-terminal) may report its queue empty while its own buffer still holds
    // the last frame: let the wire time of that frame pass at the old rate.
    if (m_lastWrite.isValid()) {
        const qint64 wireUs = qint64(m_lastWriteBytes) * 10'000'000 / std::max(1, m_baud);
        const qint64 left = wireUs - m_lastWrite.nsecsElapsed() / 1000;
        if (left > 0) QThread::usleep(static_cast<unsigned long>(left));
    }
}

void AsynComm32::setParity(QSerialPort::Parity parity) {
    m_parity = parity;
    if (m_port.isOpen()) m_port.setParity(parity);
}

void AsynComm32::setStopBits(QSerialPort::StopBits bits) {
    m_stopBits = bits;
    if (m_port.isOpen()) m_port.setStopBits(bits);
}

void AsynComm32::setDataBits(QSerialPort::DataBits bits) {
    m_dataBits = bits;
    if (m_port.isOpen()) m_port.setDataBits(bits);
}

void AsynComm32::setFlowControl(QSerialPort::FlowControl flow) {
    m_flow = flow;
    if (m_port.isOpen()) m_port.setFlowControl(flow);
}

void AsynComm32::open() {
    close();
    m_error.clear();
    m_heldElsewhere = false;
    m_problem = Problem::None;
    m_path = m_resolver ? m_resolver(m_deviceName) : resolvePortName(m_deviceName);
    if (m_path.isEmpty()) {
        m_problem = comNumber(m_deviceName) > 0 ? Problem::NotMapped : Problem::NotAPortName;
        m_error = comNumber(m_deviceName) > 0
                      ? QStringLiteral("no serial device is mapped to %1").arg(shortPortName(m_deviceName))
                      : QStringLiteral("not a port name: %1").arg(m_deviceName);
        emit opened(m_error);
        return;
    }
    // The device's lock first: another program's port stays untouched. (The previous device's lock goes
    // here as well, unless it is the same device.)
    QString busy;
    m_lock = PortLock::acquire(m_path, &busy);
    if (!busy.isEmpty()) {
        m_error = busy;
        m_heldElsewhere = true;
        emit opened(m_error);
        return;
    }
    m_port.setPortName(m_path);
    if (!m_port.open(QIODevice::ReadWrite)) {
        m_error = describeOpenError(m_port.error());
        m_port.clearError();
        emit opened(m_error);
        return;
    }
    m_port.setBaudRate(m_baud);
    m_port.setParity(m_parity);
    m_port.setStopBits(m_stopBits);
    m_port.setDataBits(m_dataBits);
    if (m_flow) m_port.setFlowControl(*m_flow);
    m_port.clear(QSerialPort::Input); // stale input from before the open belongs to no request
    emit opened(m_error);
}

QString AsynComm32::describeOpenError(QSerialPort::SerialPortError error) {
    switch (error) {
    case QSerialPort::PermissionError:
        // The same error comes when another program holds the device's lock; only a device we may not
        // read and write is a matter of group membership.
        if (::access(QFile::encodeName(m_path).constData(), R_OK | W_OK) == 0) {
            m_problem = Problem::InUse;
            return QStringLiteral("%1: already in use by another program").arg(m_path);
        }
        m_problem = Problem::NoPermission;
        return QStringLiteral("%1: permission denied: add your user to the dialout group").arg(m_path);
    case QSerialPort::DeviceNotFoundError:
        m_problem = Problem::NoDevice;
        return QStringLiteral("%1: no such device (is the adapter plugged in?)").arg(m_path);
    case QSerialPort::OpenError:
        m_problem = Problem::InUse;
        return QStringLiteral("%1: already in use by another program").arg(m_path);
    default:
        if (!QFileInfo::exists(m_path)) {
            m_problem = Problem::NoDevice;
            return QStringLiteral("%1: no such device (is the adapter plugged in?)").arg(m_path);
        }
        m_problem = Problem::System;
        m_systemText = m_port.errorString();
        return QStringLiteral("%1: %2").arg(m_path, m_port.errorString());
    }
}

QString AsynComm32::errorText(const MessageLookup& msg) const {
    switch (m_problem) {
    case Problem::None:
        return m_error;
    case Problem::NotMapped:
        return messageText(msg, "msgPortNotMapped",
                           QStringLiteral("nincs soros eszköz hozzárendelve ehhez: %1"))
            .arg(shortPortName(m_deviceName));
    case Problem::NotAPortName:
        return messageText(msg, "msgPortNotAName", QStringLiteral("nem portnév: %1")).arg(m_deviceName);
    case Problem::InUse:
        return messageText(msg, "msgPortInUse", QStringLiteral("%1: egy másik program használja"))
            .arg(m_path);
    case Problem::NoPermission:
        return messageText(
                   msg, "msgPortNoPermission",
                   QStringLiteral("%1: nincs hozzáférési jog: vegye fel a felhasználót a dialout csoportba"))
            .arg(m_path);
    case Problem::NoDevice:
        return messageText(msg, "msgPortNoDevice",
                           QStringLiteral("%1: nincs ilyen eszköz (csatlakoztatva van az adapter?)"))
            .arg(m_path);
    case Problem::System:
        // The system's text comes in the system's language: it stands inside a sentence of ours.
        return messageText(msg, "msgPortSystemError", QStringLiteral("%1: a rendszer hibát jelzett: %2"))
            .arg(m_path, m_systemText);
    case Problem::Lost:
        return messageText(msg, "msgPortDeviceLost", QStringLiteral("%1: az eszköz eltűnt")).arg(m_path);
    }
    return m_error;
}

void AsynComm32::close() {
    if (!m_port.isOpen()) return;
    m_port.close();
}

int AsynComm32::write(const char* data, int count) {
    if (!m_port.isOpen()) return 1;
    // One write on the line at a time: a frame started while the previous one has not gone out is
    // dropped; the owners repeat their requests on later ticks.
    if (writePending()) return 0;
    const qint64 n = m_port.write(data, count);
    if (n < 0) return 1;
    m_lastWrite.start();
    m_lastWriteBytes = int(n);
    // Hand the bytes to the system at once (flush does not block): a write counts as pending only
    // while the system cannot take it, so two frames sent from one handler both reach the line.
    m_port.flush();
    return int(n);
}

int AsynComm32::read(char* buffer, int count) {
    if (!m_port.isOpen()) return 1;
    const qint64 n = m_port.read(buffer, count);
    return n < 0 ? 1 : int(n);
}

void AsynComm32::onReadyRead() {
    // Handlers read what is waiting; a handler that runs an event loop must not see a second
    // notification before it returns.
    if (m_inNotification) return;
    m_inNotification = true;
    while (m_port.isOpen() && m_port.bytesAvailable() > 0) {
        const qint64 before = m_port.bytesAvailable();
        emit rxChar(int(before));
        // A handler that left the bytes unread gets them again with the next notification.
        if (!m_port.isOpen() || m_port.bytesAvailable() >= before) break;
    }
    m_inNotification = false;
}

void AsynComm32::onError(QSerialPort::SerialPortError error) {
    // A serial line never ends on its own: a resource error, or a read or write that fails (a hung-up
    // line reads as end of file), means the device went away (adapter unplugged, simulator stopped).
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError &&
        error != QSerialPort::WriteError)
        return;
    if (!m_port.isOpen()) return;
    m_error = QStringLiteral("%1: device lost").arg(m_path);
    m_problem = Problem::Lost;
    m_port.clearError();
    if (m_port.isOpen()) m_port.close();
    emit deviceLost();
}

} // namespace kt
