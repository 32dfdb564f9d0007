#pragma once
// The module's GSM chip behind pass-through. The module's frame [0x00, 0xFD, ...] stops its GSM
// program and answers [0xAB, 0xAC, ...]; from then on every byte goes to the chip, which echoes it and
// answers each AT line ending in CR as the chip does: OK/ERROR, +CGSN, +CGMR, +SJDR?, +CIMI,
// +CSCA?/+CSCA=, +CBAND?, +COPS?, +CSQ, +CREG?, +CPBS, +CPBR (a phone book with gaps), +CPBW, +CPIN/+CLCK
// with a PIN, ATD (data and voice calls; a USSD code gets the balance answer after a delay), ATZ, +COLP,
// +CMGS with the text up to Ctrl-Z. The module keeps watching the line for frames of its own protocol, as a
// module does: only the frame [0x02, 0x02, 0x00, 0x00] leaves pass-through; monitor off
// [0x00, 0xFB, ...] and another stop [0x00, 0xFD, ...] are answered [0xAB, 0xAC, ...]; any other
// command frame it knows (status, version) is answered as usual and the line stays in pass-through.
//
// passThrough() is the chip's entry for any line that talks to it directly (the monitor window's AT
// input uses the same path).

#include "SimModule.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace kt::sim {

struct GsmOptions {
    QString imei = QStringLiteral("861234567890123");
    QString pin = QStringLiteral("1234");
    QString imsi = QStringLiteral("216301234567890");
    QString smsCentre = QStringLiteral("+36309888000");
    QString network = QStringLiteral("Telekom HU");
    // The network's answer to the balance code, as UTF-8 text; the network sends its accented vowels
    // with a grave accent (as the real networks do), which the program maps back.
    QString balance = QStringLiteral("Egyenleg: 1520 Ft. Érvényes: 2027.03.01. Köszönjük!");
    int balanceDelayMs = 1500;
    bool silent = false; // the chip never answers
    // Lines starting with this text (case-insensitive) are answered with `refusal` ("" = none).
    QByteArray refusePrefix;
    QByteArray refusal = "ERROR";
    // Phone book entries by index: number and name.
    QMap<int, std::pair<QString, QString>> phonebook{
        {1, {"+36301111111", "Anna"}},
        {2, {"+36302222222", "Béla"}},
        {3, {"0612345678", "Iroda"}},
        {5, {"+36209999999", "Szerviz"}},
    };
};

class SimGsm : public QObject {
    Q_OBJECT
public:
    // `writeLater` puts bytes on the line outside an answer (the delayed balance answer).
    SimGsm(SimModule& module, GsmOptions options, std::function<void(const QByteArray&)> writeLater,
           QObject* parent = nullptr);

    // Bytes from the line while in pass-through; returns what the chip (or the module) answers.
    QByteArray passThrough(const QByteArray& bytes);
    bool active() const { return m_active; }
    void enter();
    void leave();

    GsmOptions& options() { return m_options; }
    QList<QByteArray> lines;    // every AT line the chip received, without its CR
    QList<QByteArray> smsTexts; // the texts of the SMS sent
    bool pinLocked = true;      // the SIM asks for its PIN (switched off by AT+CLCK)

private:
    QByteArray answer(const QByteArray& line);
    QByteArray toNetworkBytes(const QString& text) const;

    SimModule& m_module;
    GsmOptions m_options;
    std::function<void(const QByteArray&)> m_writeLater;
    bool m_active = false;
    bool m_smsText = false; // after AT+CMGS: text up to Ctrl-Z
    QByteArray m_pending;   // bytes of a line not yet ended
};

// Installs the chip behind the module's 0xFD frame, and the output test frame (0xF3) the module confirms.
std::shared_ptr<SimGsm> installGsm(SimModule& module, const GsmOptions& options,
                                   std::function<void(const QByteArray&)> writeLater);

} // namespace kt::sim
