#include "SimGsm.h"

#include "link/Frame.h"
#include "module/config/Encodings.h"

#include <QRegularExpression>
#include <QTimer>

namespace kt::sim {

namespace {

const QByteArray kCrLf = "\r\n";
const QByteArray kOk = "\r\nOK\r\n";
const QByteArray kError = "\r\nERROR\r\n";

QByteArray result(const QByteArray& text) {
    return kCrLf + text + kCrLf + kOk;
}

bool isFrame(const QByteArray& b, int at, std::uint8_t b0, std::uint8_t b1) {
    if (at + 6 > b.size()) return false;
    const auto* p = reinterpret_cast<const std::uint8_t*>(b.constData() + at);
    return p[0] == b0 && p[1] == b1 && p[2] == 0 && p[3] == 0 && frameValid(p);
}

} // namespace

SimGsm::SimGsm(SimModule& module, GsmOptions options, std::function<void(const QByteArray&)> writeLater,
               QObject* parent)
    : QObject(parent), m_module(module), m_options(std::move(options)), m_writeLater(std::move(writeLater)) {}

void SimGsm::enter() {
    m_active = true;
    m_pending.clear();
    m_smsText = false;
    m_module.passThrough = [this](const QByteArray& b) { return passThrough(b); };
}

void SimGsm::leave() {
    m_active = false;
    m_pending.clear();
    m_module.passThrough = nullptr;
}

QByteArray SimGsm::passThrough(const QByteArray& bytes) {
    QByteArray out;
    QByteArray in = bytes;
    // The module still watches the line for its own frames. The leave frame ends pass-through; monitor
    // off and a new stop of the GSM program are confirmed [0xAB, 0xAC, ...]; any other command frame
    // of its protocol (status, version) is answered as usual, and the line stays with the chip.
    for (int i = 0; i + 6 <= in.size(); ++i) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(in.constData() + i);
        if (!frameValid(p)) continue;
        const bool leaving = isFrame(in, i, 0x02, 0x02);
        const bool confirmed = p[1] == 0xFB || p[1] == 0xFD;
        const SimModule::FrameHandler known = m_module.handler(p[1]);
        // Block frames (and unknown functions) are not picked out of the chip's stream.
        if (!leaving && !confirmed && (!known.answer || known.length != 6)) continue;
        out += passThrough(in.left(i));
        const QByteArray frame = in.mid(i, 6);
        m_module.frames.append(frame);
        m_module.logUnit("frame", frame);
        if (leaving) {
            leave();
            return out + m_module.receive(in.mid(i + 6), m_module.lineBaud());
        }
        // A stop while stopped is only confirmed; monitor off goes to the monitor's own handler.
        out += p[1] == 0xFD || !known.answer ? replyFrame(0xAC, 0x00, 0x00) : known.answer(m_module, frame);
        in = in.mid(i + 6);
        i = -1;
    }
    if (m_options.silent) return out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (m_smsText) {
            out += c;
            if (c == 0x1A) {
                m_smsText = false;
                smsTexts.append(m_pending);
                m_module.logUnit("sms", m_pending);
                m_pending.clear();
                out += result("+CMGS: 1");
            } else {
                m_pending += c;
            }
            continue;
        }
        out += c; // echo
        if (c == '\n' && m_pending.isEmpty()) continue;
        if (c != '\r') {
            m_pending += c;
            continue;
        }
        // A line feed right after the CR is echoed with it, before the answer.
        if (i + 1 < in.size() && in[i + 1] == '\n') out += in[++i];
        const QByteArray line = m_pending;
        m_pending.clear();
        lines.append(line);
        m_module.logUnit("at", line);
        out += answer(line);
    }
    return out;
}

QByteArray SimGsm::toNetworkBytes(const QString& text) const {
    QByteArray b = toAnsi(text);
    for (char& c : b) {
        switch (std::uint8_t(c)) {
        case 0xE1:
            c = char(0xE0);
            break;
        case 0xE9:
            c = char(0xE8);
            break;
        case 0xF3:
            c = char(0xF2);
            break;
        case 0xED:
            c = char(0xEC);
            break;
        default:
            break;
        }
    }
    return b;
}

QByteArray SimGsm::answer(const QByteArray& line) {
    const QByteArray up = line.toUpper();
    static const QRegularExpression cpbr(QStringLiteral("^AT\\+CPBR=(\\d+)$"));
    static const QRegularExpression cpbw(
        QStringLiteral("^AT\\+CPBW=(\\d+),\"([^\"]*)\",(\\d+),\"([^\"]*)\"$"));
    static const QRegularExpression csca(QStringLiteral("^AT\\+CSCA=\"([^\"]*)\",(\\d+)$"));
    static const QRegularExpression cpin(QStringLiteral("^AT\\+CPIN=\"([^\"]*)\"$"));
    static const QRegularExpression clck(QStringLiteral("^AT\\+CLCK=\"SC\",0,\"([^\"]*)\"$"));
    static const QRegularExpression cmgs(QStringLiteral("^AT\\+CMGS=\"([^\"]*)\"$"));
    const QString l = fromAnsi(line);

    if (!m_options.refusePrefix.isEmpty() && up.startsWith(m_options.refusePrefix.toUpper()))
        return kCrLf + m_options.refusal + kCrLf;
    if (up == "AT" || up == "ATZ" || up == "AT+COLP=0" || up == "AT+CPBS=\"SM\"") return kOk;
    if (up == "AT+CGSN") return result(m_options.imei.toLatin1());
    if (up == "AT+CGMR") return result("Revision:1418B05SIM900M32");
    if (up == "AT+SJDR?") return result("+SJDR: 1,1,255,0");
    if (up == "AT+CIMI") return result(m_options.imsi.toLatin1());
    if (up == "AT+CSCA?") return result("+CSCA: \"" + m_options.smsCentre.toLatin1() + "\",145");
    if (up == "AT+CBAND?") return result("+CBAND: EGSM_DCS_MODE");
    // What a service technician types first in the monitor: signal quality and registration.
    if (up == "AT+CSQ") return result("+CSQ: 21,0");
    if (up == "AT+CREG?") return result("+CREG: 0,1");
    if (up == "AT+COPS?") return result("+COPS: 0,0,\"" + toAnsi(m_options.network) + "\"");
    if (auto m = csca.match(l); m.hasMatch()) {
        m_options.smsCentre = m.captured(1);
        return kOk;
    }
    if (auto m = cpbr.match(l); m.hasMatch()) {
        const int index = m.captured(1).toInt();
        if (index < 1 || index > 250) return kError;
        const auto it = m_options.phonebook.constFind(index);
        if (it == m_options.phonebook.cend()) return kOk;
        const int type = it->first.startsWith('+') ? 145 : 129;
        return result("+CPBR: " + QByteArray::number(index) + ",\"" + toAnsi(it->first) + "\"," +
                      QByteArray::number(type) + ",\"" + toAnsi(it->second) + "\"");
    }
    if (auto m = cpbw.match(l); m.hasMatch()) {
        const int index = m.captured(1).toInt();
        if (index < 1 || index > 250 || m.captured(4).size() > 16) return kError;
        m_options.phonebook.insert(index, {m.captured(2), m.captured(4)});
        return kOk;
    }
    if (auto m = cpin.match(l); m.hasMatch()) {
        if (m.captured(1) != m_options.pin) return "\r\n+CME ERROR: 16\r\n";
        return kOk;
    }
    if (auto m = clck.match(l); m.hasMatch()) {
        if (m.captured(1) != m_options.pin) return "\r\n+CME ERROR: 16\r\n";
        pinLocked = false;
        return kOk;
    }
    if (auto m = cmgs.match(l); m.hasMatch()) {
        m_smsText = true;
        return "\r\n> ";
    }
    if (up.startsWith("ATD")) {
        const QByteArray number = line.mid(3);
        if (number.startsWith('*') && number.endsWith("#;")) {
            // A USSD code: the network answers a while later.
            const QByteArray later = "\r\n+CUSD: 0,\"" + toNetworkBytes(m_options.balance) + "\",15\r\n";
            QTimer::singleShot(m_options.balanceDelayMs, this, [this, later] {
                if (m_active && m_writeLater) m_writeLater(later);
            });
            return kOk;
        }
        return number.endsWith(';') ? kOk : QByteArray("\r\nNO CARRIER\r\n");
    }
    return kError;
}

std::shared_ptr<SimGsm> installGsm(SimModule& module, const GsmOptions& options,
                                   std::function<void(const QByteArray&)> writeLater) {
    auto gsm = std::make_shared<SimGsm>(module, options, std::move(writeLater));
    // [0x00, 0xFD, x, x]: the module stops its GSM program and passes the line through.
    module.setHandler(0xFD, {6, [gsm](SimModule&, const QByteArray&) {
                                 gsm->enter();
                                 return replyFrame(0xAC, 0x00, 0x00);
                             }});
    // [0, 0xFB, on/off, 0]: monitor on or off, confirmed [0xAB, 0xAC, ...] (kept when the monitor's own
    // simulation is installed first).
    if (!module.hasHandler(0xFB))
        module.setHandler(0xFB,
                          {6, [](SimModule&, const QByteArray&) { return replyFrame(0xAC, 0x00, 0x00); }});
    // [n, 0xF3, 0, 0]: output n switches for its test time; confirmed [0xAB, 0xAC, ...].
    module.setHandler(0xF3, {6, [](SimModule&, const QByteArray&) { return replyFrame(0xAC, 0x00, 0x00); }});
    return gsm;
}

} // namespace kt::sim
