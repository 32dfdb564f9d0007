#pragma once
// The serial port as the windows and the command engine see it.
//
// AsynComm32 implements it on QSerialPort; tests use a fake that records what was written and feeds
// replies. The semantics are those of the port component the protocol was designed on:
//  - open() never throws; success shows only through isOpen() (lastError() says why it failed);
//  - write() never blocks and keeps at most one write outstanding: a write started while the previous
//    one is still in progress is dropped and returns 0; it returns the bytes written when they went
//    out at once and 1 on any other failure;
//  - rxChar(count) is delivered on the user-interface thread, one at a time, with the number of bytes
//    waiting; the handler reads them with read().

#include "i18n/MessageKeys.h"

#include <QObject>
#include <QString>

namespace kt {

class CommPort : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~CommPort() override = default;

    virtual void setDeviceName(const QString& name) = 0; // takes effect at the next open()
    virtual QString deviceName() const = 0;
    // Re-applied at once to an open port, once the bytes already written have left it.
    virtual void setBaudRate(int baud) = 0;
    virtual int baudRate() const = 0;

    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual int write(const char* data, int count) = 0;
    int write(const QByteArray& data) { return write(data.constData(), static_cast<int>(data.size())); }
    virtual int read(char* buffer, int count) = 0;
    virtual int bytesWaiting() const = 0;
    // Returns once every byte written has left the port (a port that queues nothing returns at once).
    virtual void drain() {}
    // Why the last open() failed, for the user ("" when it succeeded).
    virtual QString lastError() const = 0;
    // The same in the language `msg` speaks; a port that knows no more says lastError().
    virtual QString errorText(const MessageLookup& msg) const {
        (void)msg;
        return lastError();
    }

signals:
    void rxChar(int count);
    // The device went away while open (adapter unplugged); the port is closed now.
    void deviceLost();
};

} // namespace kt
