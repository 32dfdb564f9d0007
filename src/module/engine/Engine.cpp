#include "module/engine/Engine.h"

#include "form/Dialogs.h"
#include "form/Settings.h"
#include "link/CommPort.h"
#include "link/Frame.h"
#include "module/config/Gating.h"
#include "module/config/ModuleData.h"
#include "module/engine/FirmwareStore.h"
#include "module/engine/PageMap.h"

#include <QTime>
#include <algorithm>

namespace kt {

namespace {
constexpr const char* kDevicePrefix = "\\\\.\\"; // the Windows device-namespace prefix \\.\ of COM10 and up
constexpr int kNormalTickMs = 50;
constexpr int kHighTickMs = 5;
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
    return translate ? translate(key, hungarian) : hungarian;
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

    if (currentCommand != 0) {
        if (!portActive) openPort();
        const int interval = highRate() ? kHighTickMs : m_normalTickMs;
        if (m_adas.interval() != interval) m_adas.setInterval(interval);
        if (waitTicks > 0) {
            --waitTicks;
        } else {
            if (currentCommand != 130) rxCount = 0;
            runCommandStep();
            ++sendCounter;
            f.setCaption("Label185", QStringLiteral("TX_re_semd: %1").arg(sendCounter));
        }
    } else if (portActive) {
        if (waitTicks > 0) {
            --waitTicks;
        } else {
            portActive = false;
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
    if (!m_port.isOpen() && !m_port.lastError().isEmpty()) setPanel(3, m_port.lastError());
}

void Engine::onDeviceLost() {
    // The adapter went away: whatever was running ends; the next command opens the port again.
    portActive = false;
    if (currentCommand == 0) return;
    currentCommand = 0;
    waitTicks = 0;
    errorCount = 0;
    finishTransfer(false, msg("msgPortLost", QStringLiteral("ERROR Communication: a soros port megszűnt")));
}

bool Engine::highRate() const {
    return m_port.baudRate() == kHighBaud;
}

void Engine::setNormalRate() {
    m_port.setBaudRate(gpsRate ? kGpsBaud : kNormalBaud);
}

void Engine::setHighRate() {
    m_port.setBaudRate(kHighBaud);
}

void Engine::sendRateSwitch() {
    setNormalRate();
    sendCommandFrame(0x55, 0xF5, 0x00, 0x00);
    waitTicks = 5;
}

bool Engine::highRateAllowed(int minVersion) const {
    return usbConnection && m_module.firmwareVersion >= minVersion;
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
    txFrame = frame;
    rxCount = 0;
    m_port.write(frame);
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
}

void Engine::sendReadByte() {
    sendCommandFrame((byteAddress >> 8) & 0xFF, readBank, byteAddress & 0xFF, 0x00);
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
    if (!replyFrame()) return false;
    if (rx(0) != 0xAB || rx(2) != (byteAddress & 0xFF)) {
        resetReceive();
        return false;
    }
    if (blockIndex >= 0 && blockIndex < targetSize) target[blockIndex] = rx(3);
    ++blockIndex;
    ++byteAddress;
    --bytesRemaining;
    resetReceive();
    return true;
}

bool Engine::replyFrame() {
    if (rxCount > 6) {
        resetReceive();
        return false;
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
    if (rxCount != kPageAnswerSize) return false;
    int sum = 0;
    for (int i = 0; i < kPageSize; ++i)
        sum += rx(i);
    if ((sum & 0xFF) != rx(kPageSize)) return false;
    errorCount = 0;
    return true;
}

bool Engine::acknowledgement() {
    if (rxCount != 1 || txFrame.isEmpty() || rxBuffer[0] != txFrame[0]) return false;
    errorCount = 0;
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
