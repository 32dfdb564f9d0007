#pragma once
// The serial port component of every window that talks to a module, on QSerialPort.
//
// Behaviour the windows rely on:
//  - open() never throws: it closes first, resolves the port name to a device (PortNames.h), opens and
//    configures it; success shows only through isOpen(), and lastError() says why it failed in words a
//    user can act on ("permission denied: add your user to the dialout group");
//  - setters of the line settings store the value and re-apply it at once to an open port;
//  - write() never blocks and keeps at most one write on the line: the bytes go to the system at
//    once, and only while the system has not taken the previous write is a new one dropped (0);
//    accepted bytes return their count, a closed port 1;
//  - rxChar(count) arrives on the thread of the component (the user-interface thread), one
//    notification at a time, with the number of bytes waiting;
//  - the port takes the device for this process alone (PortLock.h) at open() and keeps it across
//    close() and the next open() of the same device; a device another program holds is not opened
//    (heldElsewhere(), lastError() names the device and the holder);
//  - a device that vanishes while open (adapter unplugged, simulator stopped) closes the port and emits
//    deviceLost(); the owner opens it again when it wants to.

#include "link/CommPort.h"
#include "link/PortLock.h"
#include "link/PortNames.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <functional>
#include <memory>
#include <optional>

namespace kt {

class AsynComm32 : public CommPort {
    Q_OBJECT
public:
    explicit AsynComm32(QObject* parent = nullptr);
    ~AsynComm32() override;

    void setDeviceName(const QString& name) override { m_deviceName = name; }
    QString deviceName() const override { return m_deviceName; }
    // A new rate waits until the bytes written have left the port (drain()).
    void setBaudRate(int baud) override;
    int baudRate() const override { return m_baud; }
    // Blocks until every byte written is on the wire.
    void drain() override;
    void setParity(QSerialPort::Parity parity);
    QSerialPort::Parity parity() const { return m_parity; }
    void setStopBits(QSerialPort::StopBits bits);
    QSerialPort::StopBits stopBits() const { return m_stopBits; }
    void setDataBits(QSerialPort::DataBits bits);
    QSerialPort::DataBits dataBits() const { return m_dataBits; }
    // Until a mode is set, the handshake the driver reports is left as it is.
    void setFlowControl(QSerialPort::FlowControl flow);
    std::optional<QSerialPort::FlowControl> flowControl() const { return m_flow; }

    // How COM names become devices; by default the program's map (PortMap::system) at each open, so
    // an adapter plugged in later is found.
    void setPortResolver(std::function<QString(const QString&)> resolver) {
        m_resolver = std::move(resolver);
    }
    // The device path the last open() tried.
    QString devicePath() const { return m_path; }

    void open() override;
    void close() override;
    bool isOpen() const override { return m_port.isOpen(); }
    int write(const char* data, int count) override;
    using CommPort::write;
    int read(char* buffer, int count) override;
    int bytesWaiting() const override { return m_port.isOpen() ? int(m_port.bytesAvailable()) : 0; }
    QString lastError() const override { return m_error; }
    // The last open() found the device held by another program.
    bool heldElsewhere() const { return m_heldElsewhere; }
    // Lets go of the device's lock (a port that will not be opened again).
    void release() {
        close();
        m_lock.reset();
    }
    // lastError() as a sentence in the language `msg` speaks, the system's own text inside it.
    QString errorText(const MessageLookup& msg) const override;
    // True while the last write has not gone out completely.
    bool writePending() const { return m_port.isOpen() && m_port.bytesToWrite() > 0; }

signals:
    // Fired after every open(), successful or not ("" on success).
    void opened(const QString& error);

private:
    void onReadyRead();
    void onError(QSerialPort::SerialPortError error);
    QString describeOpenError(QSerialPort::SerialPortError error);

    QSerialPort m_port;
    QString m_deviceName = QStringLiteral("COM2");
    QString m_path;
    int m_baud = 9600;
    QSerialPort::Parity m_parity = QSerialPort::NoParity;
    QSerialPort::StopBits m_stopBits = QSerialPort::OneStop;
    QSerialPort::DataBits m_dataBits = QSerialPort::Data8;
    std::optional<QSerialPort::FlowControl> m_flow;
    QString m_error;
    // What m_error says, for errorText(): the problem, and the system's text when it has one.
    enum class Problem { None, NotMapped, NotAPortName, InUse, NoPermission, NoDevice, System, Lost };
    Problem m_problem = Problem::None;
    QString m_systemText;
    std::function<QString(const QString&)> m_resolver;
    bool m_inNotification = false;
    bool m_heldElsewhere = false;
    std::shared_ptr<PortLock> m_lock; // the device's lock, kept across close() and open()
    QElapsedTimer m_lastWrite;        // when the last frame was handed over, and its length
    int m_lastWriteBytes = 0;
};

} // namespace kt
