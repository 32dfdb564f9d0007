/*
 * Parses --late and --strict-rate and, in strict mode, follows the simulated module's line rate.
 * RealLine starts at the module's fixed rate (onlyBaud) or at 9600. Each received() call scans
 * only the frames the module has appended since the previous call: the switch frame moves the rate
 * to 256000, and the block that ends an upload moves it back, but only after the answer's rate has
 * been taken. A one-second idle timer, restarted by every received(), also restores the normal
 * rate. Every rate change is written into the module's onlyBaud, and arriving() garbles bytes
 * whose send rate and port rate differ.
 */
#include "RealLine.h"

#include "SimModule.h"

#include <QCommandLineParser>

namespace kt::sim {

namespace {
constexpr int kHighBaud = 256000;
constexpr int kLastFirmwarePage = 0x3EFF;
constexpr int kFirstFirmwarePage = 0x3E00;
// The payload starts 6 bytes into a block frame, so this is the offset of payload byte 247 within
// the frame.
constexpr int kEndMarkAt = 6 + 247; // payload bytes 247..249 of a block frame
const QCommandLineOption kLate("late",
                               "Send an answer late with probability P, by SECONDS (default 3); the line "
                               "stays first in, first out, the answers queued behind it follow at once.",
                               "P[:SECONDS]");
const QCommandLineOption kStrictRate("strict-rate",
                                     "Listen and answer at the module's own rate only (normal, 256000 after "
                                     "the switch frame); anything at another rate is noise.");
} // namespace

QList<QCommandLineOption> realLineOptions() {
    return {kLate, kStrictRate};
}

bool parseRealLineOptions(const QCommandLineParser& parser, RealLineOptions* options, QString* error) {
    // strictRate is always taken from the command line, while the late options change only when
    // --late is given.
    options->strictRate = parser.isSet(kStrictRate);
    if (parser.isSet(kLate) && !parseLate(parser.value(kLate), options)) {
        *error = QStringLiteral("--late takes P[:SECONDS]: a probability 0..1 and a delay above 0 s");
        return false;
    }
    return true;
}

// For example, "0.2:1.5" gives probability 0.2 and 1500 ms, and "0.2" keeps the current lateMs. An
// empty text, more than one colon, a P outside 0..1, or SECONDS of 0 or more than 600 all return
// false and leave options unchanged.
bool parseLate(const QString& text, RealLineOptions* options) {
    const QStringList parts = text.split(':');
    if (parts.size() > 2) return false;
    bool ok = false;
    const double p = parts[0].toDouble(&ok);
    if (!ok || p < 0 || p > 1) return false;
    int ms = options->lateMs;
    if (parts.size() == 2) {
        const double seconds = parts[1].toDouble(&ok);
        if (!ok || seconds <= 0 || seconds > 600) return false;
        ms = int(seconds * 1000 + 0.5);
    }
    options->lateProbability = p;
    options->lateMs = ms;
    return true;
}

RealLine::RealLine(SimModule& module, const RealLineOptions& options) : m_module(module), m_options(options) {
    // The normal rate is onlyBaud when the module has one, otherwise 9600.
    m_normalBaud = module.onlyBaud != 0 ? module.onlyBaud : 9600;
    m_baud = m_normalBaud;
    // Frames received before this object existed are never examined.
    m_seenFrames = module.frames.size();
    // In strict mode this object owns onlyBaud from now on.
    if (m_options.strictRate) m_module.onlyBaud = m_baud;
    m_idle.setSingleShot(true);
    m_idle.setInterval(1000);
    QObject::connect(&m_idle, &QTimer::timeout, [this] { setBaud(m_normalBaud); });
}

void RealLine::setBaud(int baud) {
    m_baud = baud;
    if (m_options.strictRate) m_module.onlyBaud = baud;
}

int RealLine::received() {
    // Outside strict mode the rate is never followed and the idle timer never starts.
    if (!m_options.strictRate) return 0;
    m_idle.start();
    bool backAfterAnswer = false;
    const QList<QByteArray>& frames = m_module.frames;
    for (; m_seenFrames < frames.size(); ++m_seenFrames) {
        const QByteArray& f = frames[m_seenFrames];
        // A switch frame also cancels a return to the normal rate seen earlier in the same batch.
        if (f.size() == 6 && std::uint8_t(f[1]) == 0xF5) {
            setBaud(kHighBaud);
            backAfterAnswer = false;
        } else if (m_baud == kHighBaud && f.size() == SimModule::kBlockFrameSize &&
                   std::uint8_t(f[1]) == 0xF6) {
            // The page number is big-endian: bytes 0x3E and 0xFF give page 0x3EFF.
            const int page = std::uint8_t(f[2]) << 8 | std::uint8_t(f[3]);
            const bool endMark = f.mid(kEndMarkAt, 3) == QByteArray(3, char(0xFF));
            // Page 0x3EFF always ends an upload, pages 0x3E00..0x3EFE never do, and lower pages
            // end it only with 0xFF 0xFF 0xFF at the end mark.
            if (page == kLastFirmwarePage || (page < kFirstFirmwarePage && endMark)) backAfterAnswer = true;
        }
    }
    // The rate is taken before switching back, so the acknowledgement of the last block still goes
    // out at 256000.
    const int answerBaud = m_baud;
    if (backAfterAnswer) setBaud(m_normalBaud);
    return answerBaud;
}

QByteArray RealLine::arriving(const QByteArray& bytes, int sentBaud, int portBaud) const {
    // Bytes pass unchanged when not in strict mode, when either rate is unknown (0), or when the
    // two rates agree.
    if (!m_options.strictRate || sentBaud == 0 || portBaud == 0 || sentBaud == portBaud) return bytes;
    // Sampled at the wrong rate: every byte comes out as something else.
    QByteArray garbled = bytes;
    // Each byte is inverted, so 0x55 arrives as 0xAA.
    for (char& c : garbled)
        c = char(~std::uint8_t(c));
    return garbled;
}

} // namespace kt::sim
