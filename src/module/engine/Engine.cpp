#include "module/engine/Engine.h"

#include "form/Dialogs.h"
#include "form/Settings.h"
#include "link/CommPort.h"
#include "link/Frame.h"
#include "module/config/Gating.h"
#include "module/config/ModuleData.h"
#include "module/engine/FirmwareStore.h"
#include "module/engine/PageMap.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <utility>

namespace kt {

namespace {
constexpr const char* kDevicePrefix = "\\\\.\\"; // the Windows device-namespace prefix \\.\ of COM10 and up
constexpr int kNormalTickMs = 50;
constexpr int kHighTickMs = 5;
constexpr int kMinReadWaitMs = 250;   // a lost read answer is never given up on sooner
constexpr int kDefaultLatencyMs = 50; // the link's latency before the first answer has taught it
constexpr int kSettleCapMs = 5000;    // a line that never goes quiet does not hold the engine longer
constexpr int kQuietGapMs = 40;       // a pause within one answer is shorter (pieces up to ~12 ms apart)
constexpr int kMaxBackoff = 16;       // the read wait grows at most to 16 times (the tick wait bounds it)
} // namespace

Engine::Engine(ModuleData& module, CommPort& port, SettingsStore& settings, Dialogs& dialogs, QObject* parent)
    : QObject(parent), rxBuffer(kRxBufferSize, char(0xFF)), m_module(module), m_port(port),
      m_settings(settings), m_dialogs(dialogs) {
    txFrame.fill('\0', 6);
    declareStatusWindow(m_status);
    declareEventLogWindow(m_eventLog);
    registerAllCommands(m_commands);
    versionGating = [this] { applyFirmwareGating(m_module, deviceSetting, &m_status); };
    // The firmware store is read when asked, so images added while the program runs count.
    newestFirmware = [this](int product) {
        return FirmwareStore(FirmwareStore::folderFrom(m_settings)).versionForProduct(product);
    };
    firmware.storedVersion = [this](int processorCode) -> std::optional<int> {
        const auto stored = FirmwareStore(FirmwareStore::folderFrom(m_settings)).entry(processorCode);
        return stored ? std::optional<int>(stored->version) : std::nullopt;
    };
    connect(&m_port, &CommPort::rxChar, this, &Engine::AsynComm321RxChar);
    connect(&m_port, &CommPort::deviceLost, this, &Engine::onDeviceLost);
    m_adas.setInterval(kNormalTickMs);
    m_secondTimers.setInterval(250); // Timer1..Timer4: four ticks a second
    connect(&m_adas, &QTimer::timeout, this, &Engine::adasTimer);
    connect(&m_secondTimers, &QTimer::timeout, this, &Engine::adasTimer);
    m_lineClock.start();
    lineClockMs = [this] { return m_lineClock.elapsed(); };
    m_lineTimer.setSingleShot(true);
    m_lineTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_lineTimer, &QTimer::timeout, this, &Engine::checkLineTimers);
}

// The port belongs to the window and closes itself when it goes; it may already be gone here.
Engine::~Engine() {
    stopTimers();
}

void Engine::startTimers(int adasIntervalMs) {
    m_normalTickMs = adasIntervalMs;
    m_adas.setInterval(highRate() ? kHighTickMs : m_normalTickMs);
    m_adas.start();
    m_secondTimers.start();
}

void Engine::stopTimers() {
    m_adas.stop();
    m_secondTimers.stop();
}

QString Engine::msg(i18n::MessageKey key, const QString& hungarian) const {
    return messageText(translate, key, hungarian);
}

// ---------------------------------------------------------------------------------------------------
// Tick

void Engine::adasTimer() {
    FormModel& f = m_module.form;
    // Blink of the "new firmware" notice.
    if (blinkCounter > 0) --blinkCounter;
    if (blinkCounter == 0) {
        blinkCounter = 5;
        if (newFirmwareAvailable) {
            f.setVisible("Label195", !f.visible("Label195"));
            f.setVisible("Button29", true);
        } else {
            f.setVisible("Label195", false);
            f.setVisible("Button29", false);
        }
    }
    f.setCaption("Label99", QTime::currentTime().toString("hh:mm:ss"));
    f.setCaption("Label120", msg("msgCustomerPrefix", QStringLiteral("Ügyfél:")) + " " + f.text("Edit2"));

    if (!portReleased) return;

    if (versionMessagePending) {
        versionMessagePending = false;
        m_dialogs.message(versionText());
    }

    checkLineTimers();
    // While the line settles nothing is sent and no wait runs: the next request waits for the quiet.
    if (m_settling) return;

    if (currentCommand != 0) {
        if (!portActive) openPort();
        const int interval = highRate() ? kHighTickMs : m_normalTickMs;
        if (m_adas.interval() != interval) m_adas.setInterval(interval);
        if (m_readDeadline >= 0 && nowMs() >= m_readDeadline) waitTicks = 0;
        if (waitTicks > 0) {
            --waitTicks;
        } else if (answerArriving()) {
            // The wait ran out while an answer is arriving: no repeat goes out over it.
            if (m_holdSince < 0) m_holdSince = nowMs();
        } else {
            m_holdSince = -1;
            if (currentCommand != 130) rxCount = 0;
            m_stepByTick = true;
            runCommandStep();
            m_stepByTick = false;
            ++sendCounter;
            f.setCaption("Label185", QStringLiteral("TX_re_semd: %1").arg(sendCounter));
        }
    } else if (portActive) {
        if (waitTicks > 0) {
            --waitTicks;
        } else {
            portActive = false;
            m_repeated = false;
            setNormalRate();
            m_port.close();
        }
    }
}

void Engine::openPort() {
    portActive = true;
    QString name = portOverride;
    if (name.isEmpty()) name = m_settings.read("comport");
    if (name.isEmpty()) name = QStringLiteral("COM1");
    m_port.setDeviceName(name);
    m_port.open();
    QString shown = name;
    if (shown.startsWith(QLatin1String(kDevicePrefix))) shown = shown.mid(4);
    setPanel(0, shown);
    if (!m_port.isOpen() && !m_port.lastError().isEmpty()) setPanel(3, m_port.errorText(lookup()));
}

void Engine::onDeviceLost() {
    // The adapter went away: whatever was running ends; the next command opens the port again.
    portActive = false;
    m_settling = false;
    m_held.clear();
    m_heldBaud = 0;
    m_repeated = false;
    m_readDeadline = m_earlyResendAt = m_confirmAt = m_holdSince = -1;
    m_backoff = 1;
    if (currentCommand == 0) return;
    if (currentCommand == 1000 || currentCommand == 1001)
        stopVoiceUpload(*this); // file closed, flags cleared
    currentCommand = 0;
    waitTicks = 0;
    errorCount = 0;
    finishTransfer(false, msg("msgPortLost", QStringLiteral("ERROR Communication: a soros port megszűnt")));
}

bool Engine::highRate() const {
    if (m_settling && m_heldBaud != 0) return m_heldBaud == kHighBaud;
    return m_port.baudRate() == kHighBaud;
}

void Engine::setNormalRate() {
    applyRate(gpsRate ? kGpsBaud : kNormalBaud);
}

void Engine::setHighRate() {
    applyRate(kHighBaud);
}

// A rate change waits behind the frames that wait for a quiet line. The port itself lets every byte
// already written leave before it changes the rate (CommPort::setBaudRate).
void Engine::applyRate(int baud) {
    if (m_settling) {
        m_held.append({{}, baud});
        m_heldBaud = baud;
        return;
    }
    if (m_port.baudRate() != baud) m_port.setBaudRate(baud);
}

void Engine::sendRateSwitch() {
    setNormalRate();
    sendCommandFrame(0x55, 0xF5, 0x00, 0x00);
    waitTicks = 5;
}

bool Engine::highRateAllowed(int minVersion) const {
    return usbConnection && m_module.firmwareVersion >= minVersion;
}

bool Engine::rawBlocks() const {
    return m_module.firmwareVersion < kBlockFrameVersion;
}

// ---------------------------------------------------------------------------------------------------
// Step

void Engine::runCommandStep() {
    waitTicks = highRate() ? 3 : 50;
    if (m_module.demoMode) {
        currentCommand = 0;
        return;
    }
    if (const CommandEntry* e = m_commands.find(currentCommand); e && e->step) e->step(*this);
}

void Engine::send(const QByteArray& frame) {
    // The same frame again is the same request repeated; when its wait ran out first, its first answer
    // may still be on the way. A new request after such a repeat waits for a quiet line (a repeat goes
    // out only when no answer is arriving, and copies of one answer count once). The read wait doubles
    // with each repeat (kept for the next request until a request sent once is answered).
    const bool repeat = frame == txFrame;
    const bool mustSettle = m_repeated && !m_settling && !repeat;
    if (repeat) {
        ++m_sendsOfRequest;
        if (m_stepByTick) {
            m_repeated = true;
            m_backoff = std::min(kMaxBackoff, m_backoff * 2);
        }
    } else {
        m_repeated = false;
        m_sendsOfRequest = 1;
    }
    if (mustSettle) startSettling();
    txFrame = frame;
    rxCount = 0;
    m_readAnswerBytes = 0;
    m_readDeadline = -1;
    m_earlyResendAt = -1;
    m_confirmAt = -1;
    m_holdSince = -1;
    if (m_settling) {
        m_held.append({frame, 0});
        return;
    }
    writeFrame(frame);
}

void Engine::writeFrame(const QByteArray& frame) {
    m_sentAt = nowMs();
    m_sentBytes = int(frame.size());
    m_rxSinceSend = 0;
    m_port.write(frame);
}

// ---------------------------------------------------------------------------------------------------
// Line timing

double Engine::wireMs(int bytes) const {
    const int baud = (m_settling && m_heldBaud != 0) ? m_heldBaud : std::max(1, m_port.baudRate());
    return bytes * 10000.0 / baud;
}

int Engine::marginMs() const {
    if (m_latencySamples == 0) return kDefaultLatencyMs;
    return int(std::ceil(m_latencyAvg + 4 * m_latencyDev)) + 10;
}

void Engine::startSettling() {
    // One more answer: the repeated request's own wire time, an answer as long as the one just taken,
    // and the link's latency.
    m_settling = true;
    m_settleCapped = false;
    m_settleMs = int(std::ceil(wireMs(m_sentBytes) + wireMs(std::max(1, m_rxSinceSend)))) + marginMs();
    const qint64 now = nowMs();
    m_settleUntil = now + m_settleMs;
    m_settleLimit = now + std::max(kSettleCapMs, 10 * m_settleMs);
    m_heldBaud = 0;
    checkLineTimers();
}

void Engine::endSettling() {
    m_settling = false;
    rxCount = 0;
    const QList<Held> held = std::exchange(m_held, {});
    m_heldBaud = 0;
    for (const Held& h : held) {
        if (h.baud != 0)
            applyRate(h.baud);
        else
            writeFrame(h.frame);
    }
    if (m_readAnswerBytes > 0) expectReadAnswer(m_readAnswerBytes);
}

void Engine::checkLineTimers() {
    qint64 now = nowMs();
    if (m_settling && (now >= m_settleUntil || now >= m_settleLimit)) {
        m_settleCapped = now < m_settleUntil;
        endSettling();
    }
    if (m_earlyResendAt >= 0 && now >= m_earlyResendAt) earlyResend();
    if (m_confirmAt >= 0 && nowMs() >= m_confirmAt) {
        // The answer that waited for a quiet line had no byte after it: handled again, believed now.
        m_confirmAt = -1;
        if (const CommandEntry* e = m_commands.find(currentCommand); e && e->reply && !m_settling) {
            m_quietConfirmed = true;
            e->reply(*this);
            m_quietConfirmed = false;
        }
    }
    now = nowMs();
    qint64 next = -1;
    const auto sooner = [&next](qint64 at) {
        if (at >= 0) next = next < 0 ? at : std::min(next, at);
    };
    if (m_settling) sooner(std::min(m_settleUntil, m_settleLimit));
    sooner(m_earlyResendAt);
    sooner(m_confirmAt);
    if (next >= 0)
        m_lineTimer.start(int(std::clamp<qint64>(next - now, 0, kSettleCapMs)));
    else
        m_lineTimer.stop();
}

void Engine::expectReadAnswer(int answerBytes) {
    m_readAnswerBytes = answerBytes;
    m_readDeadline = -1;
    // Until an answer has taught the margin, the command's own wait decides.
    if (m_settling || m_latencySamples == 0) return;
    const double wait = wireMs(m_sentBytes) + wireMs(answerBytes) + marginMs();
    m_readDeadline = m_sentAt + std::max<qint64>(kMinReadWaitMs, qint64(std::ceil(wait))) * m_backoff;
}

int Engine::quietGapMs() const {
    return kQuietGapMs + int(std::ceil(wireMs(2)));
}

bool Engine::answerArriving() const {
    if (rxCount <= 0 || m_rxSinceSend <= 0 || m_lastRxAt < 0) return false;
    const qint64 now = nowMs();
    if (m_holdSince >= 0 && now - m_holdSince >= kSettleCapMs) return false; // a line that never stops
    return now - m_lastRxAt < quietGapMs();
}

bool Engine::answerAlone(bool needQuiet) {
    // The first of copies queued behind each other (takeFirstCopy) holds for data, never for an end.
    if (rxCount < m_rxSinceSend && !needQuiet) return true;
    if (rxCount != m_rxSinceSend) {
        // More came since the send than this answer: not alone.
        answerFailedCheck();
        return false;
    }
    if (!needQuiet && m_sendsOfRequest == 1) return true;
    if (m_quietConfirmed) return true;
    m_confirmAt = (m_lastRxAt >= 0 ? m_lastRxAt : nowMs()) + quietGapMs();
    checkLineTimers();
    return false;
}

bool Engine::flushLine(int boundMs) {
    bool quiet = true;
    if (m_settling) {
        QDeadlineTimer deadline(boundMs);
        QEventLoop loop;
        QTimer poll;
        connect(&poll, &QTimer::timeout, &loop, [&] {
            checkLineTimers();
            if (!m_settling || deadline.hasExpired()) loop.quit();
        });
        poll.start(5);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (m_settling) {
            // The bound passed: what waited goes out all the same (a leave or restart frame on a busy
            // line has a chance; one never sent has none).
            m_settleCapped = true;
            endSettling();
        }
        quiet = !m_settleCapped;
    }
    if (m_port.isOpen()) m_port.drain();
    return quiet;
}

void Engine::answerFailedCheck() {
    m_confirmAt = -1;
    if (currentCommand == 0 || m_settling || m_earlyResendAt >= 0) return;
    // A few byte times of quiet first: bytes still coming mean the answer was not what it seemed.
    m_earlyResendAt = nowMs() + std::max<qint64>(15, qint64(std::ceil(wireMs(3))) + 10);
    checkLineTimers();
}

void Engine::earlyResend() {
    m_earlyResendAt = -1;
    if (currentCommand == 0 || m_settling) return;
    if (currentCommand != 130) rxCount = 0;
    runCommandStep();
    ++sendCounter;
}

void Engine::answerTaken() {
    m_readDeadline = -1;
    m_earlyResendAt = -1;
    m_confirmAt = -1;
    // Only an answer to a request sent once tells how long the module takes (Karn's rule): a repeated
    // request's answer may belong to any of its sends. Until then the backed-off wait stays.
    if (m_sendsOfRequest != 1) return;
    m_backoff = 1;
    const double sample =
        std::max(0.0, double(nowMs() - m_sentAt) - wireMs(m_sentBytes) - wireMs(m_rxSinceSend));
    if (m_latencySamples == 0) {
        m_latencyAvg = sample;
        m_latencyDev = sample / 2;
    } else {
        m_latencyDev = 0.75 * m_latencyDev + 0.25 * std::abs(sample - m_latencyAvg);
        m_latencyAvg = 0.875 * m_latencyAvg + 0.125 * sample;
    }
    ++m_latencySamples;
}

void Engine::sendCommandFrame(int b0, int b1, int b2, int b3) {
    send(buildFrame(std::uint8_t(b0), std::uint8_t(b1), std::uint8_t(b2), std::uint8_t(b3)));
}

void Engine::sendBlock(int pageHigh, int pageLow, const QByteArray& payload) {
    int sum = 0;
    for (char c : payload)
        sum += std::uint8_t(c);
    QByteArray frame =
        buildFrame(std::uint8_t(sum & 0xFF), 0xF6, std::uint8_t(pageHigh), std::uint8_t(pageLow));
    frame.append(payload.left(kPageSize));
    frame.resize(kBlockFrameSize, '\0');
    savedBlockFrame = frame;
    send(frame);
}

void Engine::sendPageRead(int page) {
    sendCommandFrame(0x00, 0xF7, page & 0xFF, (page >> 8) & 0xFF);
    expectReadAnswer(kPageAnswerSize);
}

void Engine::sendReadByte() {
    sendCommandFrame((byteAddress >> 8) & 0xFF, readBank, byteAddress & 0xFF, 0x00);
    expectReadAnswer(6);
}

void Engine::sendWriteByte() {
    // Bytes the module keeps for itself are never written byte-wise: 75, 254, 255, and the brand
    // text 384..399 unless the maker's brand permission is set.
    const bool reserved = blockIndex == 75 || blockIndex == 254 || blockIndex == 255 ||
                          (blockIndex >= 384 && blockIndex <= 399 && !m_module.brandWriteAllowed);
    if (reserved) {
        ++blockIndex;
        ++byteAddress;
        --bytesRemaining;
        resetReceive();
        waitTicks = 0;
        return;
    }
    sendCommandFrame((byteAddress >> 8) & 0xFF, 0x01, byteAddress & 0xFF, m_module.byte(blockIndex));
}

void Engine::resetReceive() {
    std::fill(rxBuffer.begin(), rxBuffer.begin() + 256, char(0xFF));
    rxCount = 0;
}

bool Engine::countSend() {
    if (errorCount >= kErrorLimit) {
        failCommunication();
        return false;
    }
    ++errorCount;
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Receive

void Engine::AsynComm321RxChar(int count) {
    if (count <= 0) return;
    if (m_settling) {
        // The line is to be quiet: what comes now answers a request already answered. The quiet
        // starts again from here.
        QByteArray scratch(count, '\0');
        m_port.read(scratch.data(), count);
        m_lastRxAt = nowMs();
        m_settleUntil = m_lastRxAt + m_settleMs;
        checkLineTimers();
        return;
    }
    m_rxSinceSend += count;
    m_lastRxAt = nowMs();
    if (m_earlyResendAt >= 0) m_earlyResendAt = -1; // more bytes: the answer was not complete
    m_confirmAt = -1;                               // ... or not alone
    if (m_readDeadline >= 0) {
        // The wait counts from the last byte: an answer still arriving is not cut.
        const int rest = std::max(0, m_readAnswerBytes - m_rxSinceSend);
        m_readDeadline =
            std::max(m_readDeadline, m_lastRxAt + quietGapMs() + qint64(std::ceil(wireMs(rest))));
    }
    if (count > kRxLimit || rxCount > kRxLimit) {
        // Oversized input: read it and throw it away, so the queue empties and the engine recovers.
        QByteArray scratch(count, '\0');
        m_port.read(scratch.data(), count);
        rxCount = 0;
        return;
    }
    int n = m_port.read(rxBuffer.data() + rxCount, count);
    n = std::clamp(n, 0, count);
    rxCount += n;

    if (const CommandEntry* e = m_commands.find(currentCommand); e && e->reply)
        e->reply(*this);
    else
        defaultReply();
}

void Engine::defaultReply() {
    if (replyFrame()) resetReceive();
}

bool Engine::acceptByteReply(std::uint8_t* target, int targetSize) {
    if (rxCount > 6 ||
        (rxCount == 6 && !frameValid(reinterpret_cast<const std::uint8_t*>(rxBuffer.constData()))))
        answerFailedCheck();
    if (!replyFrame()) return false;
    if (rx(0) != 0xAB || rx(2) != (byteAddress & 0xFF)) {
        resetReceive();
        return false;
    }
    if (blockIndex >= 0 && blockIndex < targetSize) target[blockIndex] = rx(3);
    answerTaken();
    ++blockIndex;
    ++byteAddress;
    --bytesRemaining;
    resetReceive();
    return true;
}

bool Engine::queuedCopies(int size, bool* complete) const {
    if (m_sendsOfRequest < 2 || rxCount <= size || rxCount != m_rxSinceSend) return false;
    for (int i = size; i < rxCount; ++i)
        if (rxBuffer[i] != rxBuffer[i % size]) return false;
    *complete = rxCount % size == 0;
    return true;
}

bool Engine::replyFrame() {
    if (rxCount > 6) {
        bool complete = false;
        if (!queuedCopies(6, &complete)) {
            resetReceive();
            return false;
        }
        if (!complete) return false;
        rxCount = 6; // the first copy; the others are drained before the next send
    }
    if (rxCount < 6) return false;
    if (!frameValid(reinterpret_cast<const std::uint8_t*>(rxBuffer.constData()))) {
        rxCount = 0;
        return false;
    }
    waitTicks = 5;
    return true;
}

bool Engine::pageAnswer() {
    if (rxCount < kPageAnswerSize) return false;
    if (rxCount > kPageAnswerSize && !takeFirstCopy(kPageAnswerSize)) return false;
    int sum = 0;
    for (int i = 0; i < kPageSize; ++i)
        sum += rx(i);
    if ((sum & 0xFF) != rx(kPageSize)) {
        answerFailedCheck();
        return false;
    }
    errorCount = 0;
    answerTaken();
    return true;
}

bool Engine::takeFirstCopy(int size) {
    bool complete = false;
    if (!queuedCopies(size, &complete)) {
        answerFailedCheck();
        return false;
    }
    if (!complete) return false;
    rxCount = size; // the first copy; the others are drained before the next send
    return true;
}

bool Engine::acknowledgement() {
    if (rxCount < 1) return false;
    if (rxCount > 1 && !takeFirstCopy(1)) return false;
    if (rxCount != 1 || txFrame.isEmpty() || rxBuffer[0] != txFrame[0]) {
        answerFailedCheck();
        return false;
    }
    errorCount = 0;
    answerTaken();
    return true;
}

QByteArray Engine::imagePage(int page, int area) const {
    return m_module.imageBuffer.mid(imageOffsetOfPage(page, PageArea(area)), kPageSize);
}

void Engine::storePage(int page, int area) {
    const int offset = imageOffsetOfPage(page, PageArea(area));
    if (offset < 0 || offset + kPageSize > m_module.imageBuffer.size()) return;
    std::copy(rxBuffer.cbegin(), rxBuffer.cbegin() + kPageSize, m_module.imageBuffer.begin() + offset);
}

// ---------------------------------------------------------------------------------------------------
// Window state

void Engine::setPanel(int panel, const QString& text) {
    FormModel& f = m_module.form;
    while (f.items("StatusBar1").size() <= panel)
        f.setItems("StatusBar1", f.items("StatusBar1") << QString());
    f.setItem("StatusBar1", panel, text);
}

QString Engine::panel(int panel) const {
    return m_module.form.items("StatusBar1").value(panel);
}

void Engine::showProgress(int maximum, int position, bool showDoorPhoneGauge) {
    for (FormModel* f : {&m_module.form, &m_module.dphone}) {
        if (!f->has("kijelzo")) continue;
        f->setRange("kijelzo", 0, maximum);
        f->setValue("kijelzo", position);
        if (f == &m_module.form || showDoorPhoneGauge) f->setVisible("kijelzo", true);
    }
}

void Engine::advanceProgress(bool doorPhoneToo) {
    for (FormModel* f : {&m_module.form, &m_module.dphone}) {
        if (!f->has("kijelzo") || (f == &m_module.dphone && !doorPhoneToo)) continue;
        f->setValue("kijelzo", f->value("kijelzo") + 1);
    }
}

void Engine::hideProgress() {
    for (FormModel* f : {&m_module.form, &m_module.dphone})
        if (f->has("kijelzo")) f->setVisible("kijelzo", false);
}

void Engine::setTransferButtonsEnabled(bool enabled) {
    for (FormModel* f : {&m_module.form, &m_module.dphone})
        for (const char* b : {"BitBtn1", "BitBtn2"})
            if (f->has(b)) f->setEnabled(b, enabled);
}

void Engine::finishTransfer(bool ok, const QString& statusText) {
    setTransferButtonsEnabled(true);
    hideProgress();
    setPanel(3, statusText);
    emit transferFinished(ok, statusText);
}

void Engine::failCommunication() {
    currentCommand = 0;
    errorCount = 0;
    if (portActive) setNormalRate();
    setTransferButtonsEnabled(true);
    hideProgress();
    setPanel(3, QStringLiteral("ERROR"));
    const QString text = msg("msgCommError", QStringLiteral("ERROR Communication"));
    m_dialogs.message(text);
    emit transferFinished(false, text);
}

bool Engine::confirmClose() {
    if (currentCommand != 0)
        return m_dialogs.question(
            msg("msgConfirmQuitBusy", QStringLiteral("Művelet van folyamatban, biztosan ki akar lépni?!")));
    if (m_module.confirmationsOff) return true;
    return m_dialogs.question(msg("msgConfirmExit", QStringLiteral("Biztosan ki akar lépni?")));
}

QString Engine::versionText() const {
    const int v = m_module.firmwareVersion;
    return msg("msgModuleFirmwareVersion", QStringLiteral("Modul firmware verzió: ")) +
           QStringLiteral("%1.%2").arg(v / 10).arg(v % 10);
}

} // namespace kt
