#include "LineFaults.h"

#include "PtyServer.h"
#include "SimModule.h"

#include <algorithm>
#include <unistd.h>

namespace kt::sim {

LineFaults::LineFaults(PtyServer& server, SimModule& module, const FaultOptions& options, QObject* parent)
    : QObject(parent), m_server(server), m_module(module), m_options(options), m_rng(options.seed),
      m_line(module, options.line) {
    m_answerMs = options.answerMs;
    m_clock.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &LineFaults::flushDue);
    m_server.replySink = [this](const QByteArray& reply, int received) { onReply(reply, received); };
}

void LineFaults::onReply(QByteArray reply, int receivedBytes) {
    if (m_gone) return;
    const int frames = int(m_module.frames.size());
    if (m_options.vanishAfterFrames >= 0 && frames >= m_options.vanishAfterFrames) {
        m_gone = true;
        m_queue.clear();
        m_server.vanish();
        emit vanished();
        return;
    }
    const int answerBaud = m_line.received();
    if (reply.isEmpty()) return;
    if (m_options.silentAfterFrames >= 0 && frames > m_options.silentAfterFrames) return;
    if (chance(m_options.dropProbability)) {
        ++dropped;
        m_module.logUnit("lost", reply);
        return;
    }
    if (chance(m_options.corruptProbability)) {
        ++corrupted;
        reply.back() = char(reply.back() ^ (1 + m_rng.bounded(255)));
    }
    if (chance(m_options.strayProbability)) {
        ++strays;
        QByteArray noise(1 + int(m_rng.bounded(8)), '\0');
        for (char& c : noise)
            c = char(m_rng.bounded(256));
        reply = m_rng.bounded(2) ? noise + reply : reply + noise;
    }

    // Times in nanoseconds, so a short request and the fraction of a millisecond in a block's wire time
    // are not lost: the line's busy time adds up as it does on the wire.
    const qint64 now = m_clock.nsecsElapsed();
    // The module takes its answer time before it starts to answer; the time may rise from answer to
    // answer (a link or memory that gets slower during a transfer).
    const qint64 answerNs = qint64(m_answerMs * 1000000);
    if (m_options.answerRiseMs > 0) {
        m_answerMs += m_options.answerRiseMs;
        if (m_options.answerMaxMs > 0) m_answerMs = std::min<double>(m_answerMs, m_options.answerMaxMs);
    }
    qint64 due = now + answerNs;
    if (m_options.pace) {
        // Ten bit times per byte (start, eight data bits, stop); the line is busy from the end of the
        // request (or of the previous reply) for the reply's own wire time.
        const int baud = std::max(1, m_server.lineBaud() > 0 ? m_server.lineBaud() : m_options.paceBaud);
        const auto wireNs = [baud](qsizetype bytes) { return qint64(bytes) * 10 * 1000000000 / baud; };
        due = std::max(now + wireNs(receivedBytes) + answerNs, m_lineFreeAt) + wireNs(reply.size());
        m_lineFreeAt = due;
    }
    // A module late with one answer answers what queued up meanwhile as soon as it can: those answers
    // come right after the late one, not late once more.
    const bool behind = !m_queue.empty() && m_queue.back().due > due;
    if (!behind && chance(m_options.line.lateProbability)) {
        ++late;
        due += qint64(m_options.line.lateMs) * 1000000;
        m_module.logUnit("late", reply, m_options.line.lateMs);
    }
    if (chance(m_options.piecesProbability)) {
        // As a USB adapter under load delivers: pieces of 1 to 5 bytes, 1 to 12 ms apart.
        ++pieces;
        for (qsizetype at = 0; at < reply.size();) {
            const int n = 1 + int(m_rng.bounded(5));
            enqueue(reply.mid(at, n), due, answerBaud);
            at += n;
            due += qint64(1 + m_rng.bounded(12)) * 1000000;
        }
        return;
    }
    const int chunk = m_options.chunkSize > 0 ? m_options.chunkSize : int(reply.size());
    for (qsizetype at = 0; at < reply.size(); at += chunk) {
        enqueue(reply.mid(at, chunk), due, answerBaud);
        if (m_options.chunkSize > 0) due += 1000000; // a millisecond between chunks: separate notifications
    }
}

void LineFaults::enqueue(const QByteArray& bytes, qint64 dueNs, int baud) {
    // First in, first out: nothing overtakes a late answer.
    if (!m_queue.empty()) dueNs = std::max(dueNs, m_queue.back().due);
    m_queue.push_back({bytes, dueNs, baud});
    if (!m_timer.isActive()) armTimer();
}

void LineFaults::armTimer() {
    // The timer wakes up to a millisecond early (it counts whole milliseconds); flushDue sleeps the rest.
    const qint64 left = m_queue.front().due - m_clock.nsecsElapsed();
    m_timer.start(int(std::max<qint64>(0, left / 1000000)));
}

void LineFaults::flushDue() {
    while (!m_queue.empty()) {
        const qint64 left = m_queue.front().due - m_clock.nsecsElapsed();
        if (left >= 1000000) break;
        if (left > 0) ::usleep(useconds_t((left + 999) / 1000));
        const Pending& p = m_queue.front();
        m_server.writeToLine(m_line.arriving(p.bytes, p.baud, m_server.lineBaud()));
        m_queue.pop_front();
    }
    if (!m_queue.empty()) armTimer();
}

} // namespace kt::sim
