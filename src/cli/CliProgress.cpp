// Progress lines on stderr (see Progress in Cli.h).
#include "cli/Cli.h"

#include <QDateTime>
#include <cstdio>
#include <unistd.h>

namespace kt::cli {

// KT_PROGRESS set to "lines" forces one printed line per update. Set to "terminal", it forces a
// single line that is rewritten in place. Any other value leaves the choice to whether stderr is a
// terminal.
bool Progress::onTerminal() {
    const QByteArray forced = qgetenv("KT_PROGRESS");
    if (forced == "lines") return false;
    if (forced == "terminal") return true;
    return ::isatty(STDERR_FILENO) == 1;
}

void Progress::show(const QString& phase, qint64 value, qint64 max, const QString& text) {
    // A new phase name, a new maximum, or the reset left by end() (m_value of -1) starts a new
    // phase. The first value of a new phase is always shown, even when it is lower than the last
    // one.
    const bool newPhase = phase != m_phase || max != m_max || m_value < 0;
    if (!newPhase && value <= m_value) return; // numbers only grow within a phase
    m_phase = phase;
    m_max = max;
    m_value = value;
    const QString count = text.isEmpty() ? QStringLiteral("%1/%2").arg(value).arg(max) : text;
    const QString line = phase.isEmpty() ? count : phase + ' ' + count;
    if (onTerminal()) {
        // The carriage return rewrites the same line, and ESC[K erases what remains of a longer
        // earlier line. The line stays open until end() adds the newline.
        std::fprintf(stderr, "\r%s\033[K", qPrintable(line));
        std::fflush(stderr);
        m_lineOpen = true;
        return;
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // When stderr is not a terminal, updates within a phase print at most once a second, and the
    // skipped line is held for end(). Example: "1/10" prints at 0 ms, "3/10" arrives at 400 ms and
    // is held, then end() prints "3/10".
    if (!newPhase && now - m_printedAt < 1000) {
        m_pending = true;
        m_pendingText = line;
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(line));
    m_printedAt = now;
    m_pending = false;
}

void Progress::end() {
    if (m_lineOpen) {
        std::fputs("\n", stderr);
        m_lineOpen = false;
    } else if (m_pending) {
        // The last count of the phase, held back by the one-second limit.
        std::fprintf(stderr, "%s\n", qPrintable(m_pendingText));
    }
    // Resetting the phase, maximum and value makes the next show() a new phase, so its first value
    // prints at once.
    m_pending = false;
    m_phase.clear();
    m_max = -1;
    m_value = -1;
}

} // namespace kt::cli
