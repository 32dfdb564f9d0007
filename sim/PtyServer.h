#pragma once
// Serves a SimModule on a pseudo-terminal: the program opens the slave side as its serial device.
//
// The server keeps its own descriptor of the slave open: the line settings (termios) belong to the
// terminal, not to a descriptor, so tcgetattr on it shows the rate the program has set on its side.
// That is how a module told to answer at one rate only (--baud) hears the rate of each batch of bytes.
// Keeping the slave open also keeps the master readable between the program's opens and closes.

#include "SimModule.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class QSocketNotifier;

namespace kt::sim {

class PtyServer : public QObject {
    Q_OBJECT
public:
    explicit PtyServer(SimModule& module, QObject* parent = nullptr);
    ~PtyServer() override;

    // Creates the pseudo-terminal; false with errorString() on failure. `linkPath`, when given, is made a
    // symbolic link to the slave device (replacing an old link), so a fixed name can be mapped.
    bool start(const QString& linkPath = {});
    QString slavePath() const { return m_slavePath; }
    QString errorString() const { return m_error; }
    // The rate currently set on the line (0 when unknown).
    int lineBaud() const;

    // When set, each reply (with the number of bytes received that produced it) goes here instead of
    // straight to the line; the sink writes it with writeToLine (see LineFaults.h).
    std::function<void(const QByteArray& reply, int receivedBytes)> replySink;
    void writeToLine(const QByteArray& bytes);
    // Closes the pseudo-terminal: the module vanishes from the program's side.
    void vanish();
    // While unplugged, what arrives is read and dropped: no module is on the line (the line itself
    // stays, as a workshop adapter does while its module is swapped).
    void setUnplugged(bool unplugged) { m_unplugged = unplugged; }
    bool unplugged() const { return m_unplugged; }

private:
    void onReadable();

    SimModule& m_module;
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QString m_linkPath;
    QString m_error;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_quiet; // a partial frame followed by silence is dropped
    bool m_unplugged = false;
};

} // namespace kt::sim
