#pragma once
// A CommPort without a device, for unit tests: records every frame written, lets the test inject
// received bytes (firing rxChar like the real port), and counts opens and closes.

#include "link/CommPort.h"

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <cstring>

namespace kt::test {

class FakePort : public CommPort {
public:
    using CommPort::CommPort;

    void setDeviceName(const QString& name) override { m_device = name; }
    QString deviceName() const override { return m_device; }
    void setBaudRate(int baud) override {
        m_baud = baud;
        baudHistory.append(baud);
    }
    int baudRate() const override { return m_baud; }

    void open() override {
        close();
        ++opens;
        m_open = openSucceeds;
        m_error = openSucceeds ? QString() : failReason;
        openedDevices.append(m_device);
    }
    void close() override {
        if (!m_open) return;
        m_open = false;
        ++closes;
    }
    bool isOpen() const override { return m_open; }
    int write(const char* data, int count) override {
        if (!m_open) return 1;
        if (writeInProgress) return 0;
        written.append(QByteArray(data, count));
        return count;
    }
    int read(char* buffer, int count) override {
        const int n = std::min<int>(count, int(m_rx.size()));
        std::memcpy(buffer, m_rx.constData(), size_t(n));
        m_rx.remove(0, n);
        return n;
    }
    int bytesWaiting() const override { return int(m_rx.size()); }
    QString lastError() const override { return m_error; }

    // Queues bytes as received and fires rxChar with everything waiting (one notification).
    void inject(const QByteArray& bytes) {
        m_rx.append(bytes);
        emit rxChar(int(m_rx.size()));
    }
    // The adapter went away: the port closes itself and says so.
    void unplug() {
        m_open = false;
        m_error = "device removed";
        emit deviceLost();
    }

    QList<QByteArray> written;
    QStringList openedDevices;
    QList<int> baudHistory;
    int opens = 0;
    int closes = 0;
    bool openSucceeds = true;
    bool writeInProgress = false; // simulates a write still on the line: the next write is dropped
    QString failReason = "no such device";

private:
    QString m_device = "COM2";
    int m_baud = 9600;
    bool m_open = false;
    QString m_error;
    QByteArray m_rx;
};

} // namespace kt::test
