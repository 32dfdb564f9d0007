#pragma once
// What a real line does besides losing and damaging bytes, for LineFaults:
//  - late answers: now and then an answer comes seconds late (a busy module, a Bluetooth link). The
//    line stays first in, first out, so everything after it comes after it, and the program's repeat
//    of the request is answered after the late answer;
//  - strict rates: the module listens and answers at its own rate only. It starts at its normal rate,
//    goes to 256000 baud after the switch frame [0x55, 0xF5, 0, 0], and goes back after acknowledging
//    the block that ends an upload (a voice block with its end mark, the last firmware page 0x3EFF) or
//    after a second without traffic. Bytes sent to it at another rate are noise to it, and its answers
//    are noise to a program whose port is at another rate when they arrive.

#include <QByteArray>
#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QTimer>

class QCommandLineParser;

namespace kt::sim {

class SimModule;

struct RealLineOptions {
    double lateProbability = 0; // an answer comes late
    int lateMs = 3000;          // ... by this much
    bool strictRate = false;
};

// "--late P[:SECONDS]" and "--strict-rate".
QList<QCommandLineOption> realLineOptions();
// Takes both from the parsed command line; false with `error` set for a malformed --late.
bool parseRealLineOptions(const QCommandLineParser& parser, RealLineOptions* options, QString* error);
// "P[:SECONDS]": false when the text is not that form (P 0..1, SECONDS above 0).
bool parseLate(const QString& text, RealLineOptions* options);

class RealLine {
public:
    RealLine(SimModule& module, const RealLineOptions& options);

    // Called for each batch of bytes the module has taken in (before its answer goes out): follows the
    // module's rate through the frames received. Returns the rate the answer goes out at.
    int received();
    // What the program receives of `bytes` sent at `sentBaud` while its port is at `portBaud`.
    QByteArray arriving(const QByteArray& bytes, int sentBaud, int portBaud) const;
    bool strict() const { return m_options.strictRate; }
    int moduleBaud() const { return m_baud; }

private:
    void setBaud(int baud);

    SimModule& m_module;
    RealLineOptions m_options;
    int m_normalBaud = 9600;
    int m_baud = 9600;
    qsizetype m_seenFrames = 0;
    QTimer m_idle; // a second without traffic: back to the normal rate
};

} // namespace kt::sim
