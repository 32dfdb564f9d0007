#pragma once
// What can go wrong on the line between the program and a module, made repeatable: replies dropped or
// with a corrupted check byte (each with a probability), replies split into small chunks, a share of the
// replies delivered in random pieces (as a USB adapter under load delivers them), stray bytes around a
// reply, an answer time that rises during a transfer, a module that goes silent or vanishes (closes the
// pseudo-terminal) after N frames.
// It can also pace the replies at the line rate, so a transfer takes the time it takes on a real line.
// The same seed gives the same faults for the same traffic.

#include "RealLine.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QRandomGenerator>
#include <QTimer>
#include <deque>

namespace kt::sim {

class PtyServer;
class SimModule;

struct FaultOptions {
    double dropProbability = 0;    // a reply is not sent
    double corruptProbability = 0; // the last byte of a reply (its check byte or sum) is changed
    double strayProbability = 0;   // 1..8 random bytes before or after a reply
    int chunkSize = 0;             // replies go out in chunks of this many bytes (0: whole)
    double piecesProbability = 0;  // a reply goes out in pieces of 1-5 bytes, 1-12 ms apart
    int answerMs = 0;              // the module's answer time before its first answer
    int answerRiseMs = 0;          // ... grows by this much with every answer
    int answerMaxMs = 0;           // ... up to this (0: no limit)
    int silentAfterFrames = -1;    // no replies once this many frames have arrived (-1: never)
    int vanishAfterFrames = -1;    // close the line once this many frames have arrived (-1: never)
    bool pace = false;             // each reply arrives after the wire time of its request and itself
    int paceBaud = 9600;           // the line rate when the line reports none
    quint32 seed = 1;
    RealLineOptions line; // late answers, strict rates
};

class LineFaults : public QObject {
    Q_OBJECT
public:
    // Installs itself as the server's reply sink.
    LineFaults(PtyServer& server, SimModule& module, const FaultOptions& options, QObject* parent = nullptr);

    int dropped = 0;
    int corrupted = 0;
    int strays = 0;
    int late = 0;
    int pieces = 0;

signals:
    void vanished();

private:
    void onReply(QByteArray reply, int receivedBytes);
    void enqueue(const QByteArray& bytes, qint64 dueNs, int baud = 0);
    void armTimer();
    void flushDue();
    bool chance(double p) { return p > 0 && m_rng.generateDouble() < p; }

    PtyServer& m_server;
    SimModule& m_module;
    FaultOptions m_options;
    QRandomGenerator m_rng;
    QElapsedTimer m_clock;
    qint64 m_lineFreeAt = 0; // nanoseconds on m_clock
    double m_answerMs = 0;   // the module's answer time now
    struct Pending {
        QByteArray bytes;
        qint64 due;   // nanoseconds on m_clock
        int baud = 0; // the rate the module sends it at (strict rates)
    };
    std::deque<Pending> m_queue;
    QTimer m_timer;
    bool m_gone = false;
    RealLine m_line;
};

} // namespace kt::sim
