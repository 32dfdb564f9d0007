/*
 * Runs the main window's logic on a FormModel, driven by three timers. activate() reads the
 * settings, opens the port and starts adas and Kereso. Each adas tick advances a link-state
 * machine that polls for identification, alternates the line rate, reopens the port or scans ports
 * 1 to 64. Bytes arriving through onRxChar pass the FrameAccumulator into validReply, which
 * records the product code and enables the start buttons. Start and demo clicks arm ablakSTART,
 * whose tick builds a HandOver, closes the port and emits handOver. m_updating marks the
 * launcher's own form changes so onControlChanged ignores them.
 */
#include "app/Launcher.h"

#include "app/MainWindowForm.h"
#include "form/Dialogs.h"
#include "form/Settings.h"
#include "link/CommPort.h"
#include "link/PortNames.h"

#include <QDir>
#include <QRegularExpression>

namespace kt {

namespace {

// Steady adas interval. After a valid reply, kHoldOffTicks ticks (3 × 150 = 450 ms with
// Clock::Real) pass without polling.
constexpr int kTickMs = 150;
constexpr int kHoldOffTicks = 3;
// When the counter reaches 5, that tick becomes a RateChange instead of a request. Counting from
// 0, four requests go out per polling round.
constexpr int kPollsPerRate = 5;
// After port 64 the scan wraps back to port 1.
constexpr int kScanPorts = 64;
const QString kOtherModule = QStringLiteral("Other module!");

} // namespace

Launcher::Launcher(CommPort& port, SettingsStore& settings, Dialogs* dialogs, Clock clock, QObject* parent)
    : QObject(parent), m_port(port), m_settings(settings), m_dialogs(dialogs), m_clock(clock) {
    declareMainWindow(m_form);
    m_startDir = QDir::currentPath();
    refreshPortList();
    m_adas.setObjectName("adas");
    m_kereso.setObjectName("Kereso");
    m_ablakStart.setObjectName("ablakSTART");
    connect(&m_adas, &QTimer::timeout, this, &Launcher::adasTimer);
    connect(&m_kereso, &QTimer::timeout, this, &Launcher::KeresoTimer);
    connect(&m_ablakStart, &QTimer::timeout, this, &Launcher::ablakSTARTTimer);
    connect(&m_form, &FormModel::changed, this, &Launcher::onControlChanged);
    connect(&m_form, &FormModel::clicked, this, &Launcher::onClicked);
    connect(&m_port, &CommPort::rxChar, this, &Launcher::onRxChar);
    connect(&m_port, &CommPort::deviceLost, this, &Launcher::onDeviceLost);
    // Nothing runs before activation.
    stopTimer("adas");
    stopTimer("Kereso");
}

void Launcher::refreshPortList() {
    // Each entry is "COMn"; entries mapped to a device show it beside the name.
    const PortMap map = PortMap::system(m_settings.read("portmap"));
    QStringList items = m_form.items("ComboBox3");
    for (int n = 1; n <= items.size(); ++n) {
        const QString dev = map.device(n);
        items[n - 1] =
            dev.isEmpty() ? QStringLiteral("COM%1").arg(n) : QStringLiteral("COM%1  %2").arg(n).arg(dev);
    }
    // The flag makes onControlChanged ignore the list change this causes.
    m_updating = true;
    m_form.setItems("ComboBox3", items);
    m_updating = false;
}

bool Launcher::wholeNumberIn(const QString& text, int min, int max, int* out) {
    bool ok = false;
    const int v = text.toInt(&ok);
    // The round-trip comparison rejects texts toInt accepts but that are not written as
    // QString::number would write them: " 1", "+1" and "01" fail, so only "0" or "1" pass for
    // 0..1.
    if (!ok || v < min || v > max || text != QString::number(v)) return false;
    *out = v;
    return true;
}

void Launcher::activate() {
    // m_updating stays true through the whole settings phase, so the index and text changes below
    // are not handled as user choices.
    m_updating = true;
    // Service mode shows the GPS check box.
    m_modeValue = m_settings.read("mode");
    if (m_modeValue == QLatin1String(KT_SERVICE_MODE_CODE)) m_form.setVisible("CheckBox21", true);
    m_pendingAction = 0;
    m_form.setText("Label6", QStringLiteral("version: ") + QLatin1String(KT_VERSION_STRING));
    m_form.setText("Label5", m_title);
    // The demonstration rows list product names 1, 3, 2, 4.
    const QStringList rows{"Label8", "Label9", "Label11", "Label15"};
    const int order[] = {0, 2, 1, 3};
    for (int i = 0; i < 4; ++i)
        m_form.setText(rows[i], m_modelNames.value(order[i]));
    m_form.setVisible("Image1", true);

    m_deviceSetting = m_settings.read("Device");
    // A missing Device setting becomes "0", and is written back only when not headless.
    if (m_deviceSetting.isEmpty()) {
        m_deviceSetting = QStringLiteral("0");
        if (!m_headless) m_settings.write("Device", m_deviceSetting);
    }

    // Only an empty or non-numeric value is replaced by the default: another number (e.g. "9") stays
    // stored, selects nothing here and gives English in the module window.
    const QString storedLanguage = m_settings.read("Language");
    // At most nine digits keeps any match within int, so toInt cannot fail on a text that matches.
    static const QRegularExpression wholeNumber(QStringLiteral("^-?[0-9]{1,9}$"));
    const bool numeric = wholeNumber.match(storedLanguage).hasMatch();
    int language = storedLanguage.toInt();
    if (!numeric) {
        language = 0;
        if (!m_headless) m_settings.write("Language", QStringLiteral("0"));
    }
    m_form.setIndex("ComboBox4", language);

    // The port: the stored name, or COM1. A value that is neither a COM name nor a device path counts
    // as empty.
    QString portName = m_portOverride.isEmpty() ? m_settings.read("comport") : m_portOverride;
    // For example, a stored "abc" falls back to COM1, while "/dev/ttyUSB0" is kept as a device
    // path.
    if (comNumber(portName) == 0 && !portName.startsWith('/')) portName.clear();
    if (portName.isEmpty()) portName = QStringLiteral("COM1");
    m_port.setDeviceName(portName);
    // The combo is reset to the prompt first. An entry is selected only for a COM name or a mapped
    // device path, at index COM number minus one.
    m_form.setIndex("ComboBox3", -1);
    m_form.setText("ComboBox3", kPortListPrompt);
    int entry = comNumber(portName);
    if (entry == 0) {
        // A device path selects the COM entry it is mapped to, if any.
        const PortMap map = PortMap::system(m_settings.read("portmap"));
        // If several COM numbers map to the same path, the last one in the map's iteration order
        // is selected.
        for (auto it = map.entries().cbegin(); it != map.entries().cend(); ++it)
            if (it.value() == portName) entry = it.key();
    }
    if (entry > 0) selectPortEntry(entry - 1);

    // That mode value sets 4800 before the port opens; any other mode leaves the rate alone here.
    if (m_modeValue == QLatin1String("WHXJT")) m_port.setBaudRate(4800);

    int link = 0;
    // Any stored value other than exactly "0" or "1" selects 0 without rewriting the setting.
    if (!wholeNumberIn(m_settings.read("USB_BLUE"), 0, 1, &link)) link = 0;
    m_form.setIndex("RadioGroup1", link);
    m_updating = false;

    // The port opens after m_updating is cleared and before the timers start, so the first adas
    // tick finds it either open or with its error shown.
    openPort();
    if (!m_headless) m_settings.write("StartDir", m_startDir);
    m_linkState = Polling;
    m_pollCounter = 0;
    // adas starts with the first-tick delay, which its own first tick replaces with kTickMs.
    // Kereso runs with whatever interval its control holds.
    startTimer("adas", m_firstTickDelay);
    startTimer("Kereso");
    emit languageTimerRequested();
}

void Launcher::openPort() {
    m_port.open();
    // A failed open stays silent to the protocol (no reply will come), but the user sees why, and
    // where to find the full diagnosis with the command that fixes it.
    const QString error = m_port.lastError();
    // On success lastError is empty, so the status line is cleared and no hint is added.
    m_form.setText("PortStatus", error.isEmpty() ? error : error + kPortDoctorHint);
}

void Launcher::sendIdentification() {
    m_acc.send(m_port, identificationRequest());
}

// Port release is handled before the hold-off and the state switch. While HandedOver with the port
// released, every tick returns at once. Once the state leaves HandedOver, the next tick reopens
// the port.
void Launcher::adasTimer() {
    if (m_linkState == HandedOver) {
        if (m_portReleased) return;
        m_portReleased = true;
        m_port.close();
    } else if (m_portReleased) {
        m_portReleased = false;
        openPort();
    }
    // This turns the long first delay into the steady 150 ms. startTimer leaves a QTimer already
    // running at that interval alone.
    if (m_form.value("adas") != kTickMs) startTimer("adas", kTickMs);
    // A reply sets the hold-off to 3, so the next three ticks only count down and polling resumes
    // on the fourth.
    if (m_holdOff > 0) {
        --m_holdOff;
        return;
    }
    switch (m_linkState) {
    case Polling:
        if (++m_pollCounter == kPollsPerRate) {
            m_pollCounter = 0;
            m_linkState = RateChange;
        } else {
            sendIdentification();
        }
        break;
    case RateChange:
        // While no product has answered, the GPS box is toggled and gpsClicked reopens the port at
        // the other rate, so the rate flips between 9600 and 4800 once per polling round.
        if (m_productCode == 0) {
            m_updating = true;
            m_form.setChecked("CheckBox21", !m_form.checked("CheckBox21"));
            m_updating = false;
            gpsClicked();
        } else if (!m_port.isOpen() && !m_form.enabled("ablakSTART")) {
            // The device went away after a product had answered: keep trying to get it back (unless
            // a start closed it for the product window).
            openPort();
        }
        m_pollCounter = 0;
        m_linkState = Polling;
        break;
    // PortChange closes the port and PortReopen opens it on the following tick, one adas interval
    // later.
    case PortChange:
        m_port.close();
        m_linkState = PortReopen;
        break;
    case PortReopen: {
        // The setting is read here, not m_portOverride, so a port chosen from the list or found by
        // the scan replaces the override.
        QString name = m_settings.read("comport");
        if (comNumber(name) == 0 && !name.startsWith('/')) name.clear();
        m_port.setDeviceName(name.isEmpty() ? QStringLiteral("COM1") : name);
        openPort();
        m_linkState = Polling;
        m_pollCounter = 0;
        break;
    }
    // The scan opens, sends and closes on successive ticks, so each port takes three ticks plus
    // any hold-off a reply starts.
    case ScanOpen:
        m_linkState = ScanSend;
        m_port.setDeviceName(comName(m_scanPort));
        openPort();
        break;
    case ScanSend:
        m_linkState = ScanClose;
        sendIdentification();
        break;
    case ScanClose:
        m_linkState = ScanOpen;
        m_port.close();
        // A hit seen during ScanSend or ScanClose is acted on here. The entry is selected without
        // a change event, stored as comport, and PortChange then leads through PortReopen to open
        // it.
        if (m_scanFound) {
            m_linkState = PortChange;
            selectPortEntry(m_scanPort - 1);
            m_settings.write("comport", comName(m_scanPort));
            m_form.setEnabled("Button2", true);
        } else {
            // For example, after port 64 with no hit the scan starts again at port 1. It does not
            // stop until a port answers or the state is changed from outside.
            m_scanPort = m_scanPort >= kScanPorts ? 1 : m_scanPort + 1;
        }
        break;
    default:
        break;
    }
}

void Launcher::onRxChar(int count) {
    // Only a frame the accumulator reports as Valid reaches validReply; every other outcome is
    // ignored here.
    if (m_acc.receive(m_port, count) == FrameAccumulator::Outcome::Valid) validReply(m_acc.payload());
}

void Launcher::validReply(const Payload& p) {
    m_holdOff = kHoldOffTicks;
    // Byte 3 is read as a product code only while Polling. In the scan states, a value from 11 to
    // 253 marks a hit.
    const int b3 = p[3];
    if (m_linkState == Polling) {
        m_productCode = b3;
        const bool all = m_deviceSetting == QLatin1String("ALL");
        // With Device set to "ALL", code 71 is handled as 72 and labelled as another module, and
        // the check under case 72 keeps that label from being overwritten.
        if (all && m_productCode == 71) {
            m_productCode = 72;
            m_form.setText("Label10", kOtherModule);
        }
        if (isProduct(m_productCode)) {
            switch (m_productCode) {
            case 72:
                if (!all || m_form.text("Label10") != kOtherModule)
                    m_form.setText("Label10", m_modelNames.value(0));
                break;
            case 76:
                m_form.setText("Label10", QStringLiteral("Tarmigo"));
                break;
            default:
                // Codes 73, 74 and 75 take names 1, 2 and 3. For example, 74 shows
                // m_modelNames[2], "KT-PARVINUS" by default.
                m_form.setText("Label10", m_modelNames.value(m_productCode - 72));
                break;
            }
            // Stopping Kereso freezes the search animation so the product name stays in Label10.
            // The start buttons are enabled and the demonstration buttons disabled.
            stopTimer("Kereso");
            m_form.setEnabled("Button5", true);
            m_form.setEnabled("Button9", true);
            for (const char* b : {"Button4", "Button6", "Button7", "Button8"})
                m_form.setEnabled(b, false);
        }
    }
    if ((m_linkState == ScanSend || m_linkState == ScanClose) && b3 > 10 && b3 < 254) m_scanFound = true;
    // Emitted for every valid reply in any link state, including replies that set no product code.
    emit replyReceived(b3);
}

void Launcher::onDeviceLost() {
    m_form.setText("PortStatus", m_port.lastError());
}

void Launcher::onControlChanged(const QString& name) {
    // Changes made while m_updating is set come from the launcher itself and are ignored.
    if (m_updating) return;
    if (name == QLatin1String("ComboBox3"))
        portListChanged();
    else if (name == QLatin1String("ComboBox4"))
        languageChanged();
    else if (name == QLatin1String("CheckBox21"))
        gpsClicked();
    else if (name == QLatin1String("RadioGroup1") && m_form.index("RadioGroup1") >= 0)
        m_settings.write("USB_BLUE", QString::number(m_form.index("RadioGroup1")));
}

void Launcher::onClicked(const QString& name) {
    if (name == QLatin1String("Button2"))
        scanClicked();
    else if (name == QLatin1String("Button5"))
        startClicked(false);
    else if (name == QLatin1String("Button9"))
        startClicked(true);
    else if (name == QLatin1String("Button4"))
        demoClicked(72);
    else if (name == QLatin1String("Button6"))
        demoClicked(74);
    else if (name == QLatin1String("Button7"))
        demoClicked(73);
    else if (name == QLatin1String("Button8"))
        demoClicked(75);
    else if (name == QLatin1String("ComboBox3")) // the selected entry picked again
        portListChanged();
    else if (name == QLatin1String("Button3")) {
        m_port.close();
        emit closeRequested();
    }
}

void Launcher::portListChanged() {
    const QString text = m_form.currentText("ComboBox3");
    // A text not starting with "COM" shows the message only when a Dialogs object was given; the
    // setting stays unchanged either way.
    if (!text.startsWith(QLatin1String("COM"))) {
        if (m_dialogs) m_dialogs->message(QStringLiteral("ERROR"));
        return;
    }
    // A typed "COM..." text that selects no entry stores nothing.
    const int p = m_form.index("ComboBox3");
    if (p < 0) return;
    m_settings.write("comport", comName(p + 1));
    // The next adas ticks close and reopen the port, and Kereso restarts so the search animation
    // shows again.
    m_linkState = PortChange;
    startTimer("Kereso");
    m_form.setEnabled("Button2", true);
}

void Launcher::languageChanged() {
    // Clearing Label10 and resetting the phase makes KeresoTimer wait for the text in the new
    // language and take it as its new base.
    m_form.setText("Label10", QString());
    m_phase = 0;
    const int index = m_form.index("ComboBox4");
    if (index >= 0) m_settings.write("Language", QString::number(index));
    emit languageTimerRequested();
}

void Launcher::gpsClicked() {
    m_port.close();
    // A checked box gives 4800 and an unchecked one 9600; the port is closed, given the new rate
    // and opened again.
    m_port.setBaudRate(m_form.checked("CheckBox21") ? 4800 : 9600);
    openPort();
}

void Launcher::scanClicked() {
    // Button2 stays disabled until a scan finds a port or a port is chosen from the list.
    m_form.setEnabled("Button2", false);
    m_linkState = ScanOpen;
    startTimer("Kereso");
    // The first port is opened on the next adas tick, from ScanOpen.
    m_scanPort = 1;
    m_scanFound = false;
}

void Launcher::startClicked(bool writeDefaults) {
    // Only a start that happens asks for the write: a press that does nothing must not turn a later
    // plain "Indít" into a write of the defaults over the module's configuration.
    if (!isProduct(m_productCode)) return;
    if (writeDefaults) m_pendingAction = 1;
    startTimer("ablakSTART");
    m_form.setEnabled("Button5", false);
    m_form.setEnabled("Button9", false);
    // Once the port is closed and ablakSTART is enabled, the RateChange branch of adasTimer does
    // not reopen the port.
    m_port.close();
}

void Launcher::demoClicked(int code) {
    // The code is set without any reply and without the isProduct check. Once set, m_demoMode
    // stays true.
    m_productCode = code;
    startTimer("ablakSTART");
    m_demoMode = true;
}

void Launcher::KeresoTimer() {
    if (m_phase == 0) {
        const QString text = m_form.text("Label10");
        if (text.isEmpty() || text == QLatin1String("???")) return; // no language applied yet
        m_searchBase = text;
    }
    m_form.setText("Label10", QString());
    if (m_phase >= 1) {
        // Phases 1 to 5 add 1 to 5 dots, and during a scan the port number goes before the dots.
        // For example, with base "Searching", phase 3 on port 7 shows "Searching 7...".
        const QString dots(m_phase, QChar('.'));
        const bool scanning = m_linkState == ScanOpen || m_linkState == ScanSend || m_linkState == ScanClose;
        m_form.setText("Label10", scanning
                                      ? QStringLiteral("%1 %2%3").arg(m_searchBase).arg(m_scanPort).arg(dots)
                                      : m_searchBase + dots);
    }
    // After phase 5 the cycle returns to 1, not 0, so the base is captured only once per reset.
    m_phase = m_phase >= 5 ? 1 : m_phase + 1;
}

void Launcher::ablakSTARTTimer() {
    stopTimer("ablakSTART");
    // The tick is one-shot, so it stops itself first and hands over only for a product code from
    // 72 to 76.
    if (!isProduct(m_productCode)) return;
    const int code = m_productCode;
    m_acc.reset();
    HandOver info;
    info.productCode = code;
    const auto name = [this](int i) { return m_modelNames.value(i); };
    // Product 75 shows name 3 but uses name 0 as its status text. Code 76 (the default branch)
    // shows "Tarmigo" with name 1 as its status text.
    switch (code) {
    case 72:
        info.productName = name(0), info.statusText = name(0);
        break;
    case 73:
        info.productName = name(1), info.statusText = name(1);
        break;
    case 74:
        info.productName = name(2), info.statusText = name(2);
        break;
    case 75:
        info.productName = name(3), info.statusText = name(0);
        break;
    default:
        info.productName = QStringLiteral("Tarmigo"), info.statusText = name(1);
        break;
    }
    m_form.setText("Label3", info.productName);
    m_linkState = HandedOver;
    // Release the port now rather than at the next tick, so the product window can open the device.
    m_port.close();
    // Setting the flag here makes later adas ticks return at once instead of closing the port a
    // second time.
    m_portReleased = true;
    info.pendingAction = m_pendingAction;
    info.demoMode = m_demoMode;
    info.doorPhoneWindow = code == 75;
    emit handOver(info);
}

void Launcher::startTimer(const QString& name, int intervalMs) {
    // A negative interval keeps the one already stored in the control.
    if (intervalMs >= 0) m_form.setValue(name, intervalMs);
    m_form.setEnabled(name, true);
    // With Clock::Manual only the control changes, and a test calls the handlers itself.
    if (m_clock != Clock::Real) return;
    // Any name other than "adas" and "Kereso" maps to m_ablakStart.
    QTimer& t = name == QLatin1String("adas")     ? m_adas
                : name == QLatin1String("Kereso") ? m_kereso
                                                  : m_ablakStart;
    const int interval = m_form.value(name);
    if (t.isActive() && t.interval() == interval) return; // starting a running timer does not restart it
    t.start(interval);
}

void Launcher::stopTimer(const QString& name) {
    m_form.setEnabled(name, false);
    QTimer& t = name == QLatin1String("adas")     ? m_adas
                : name == QLatin1String("Kereso") ? m_kereso
                                                  : m_ablakStart;
    t.stop();
}

void Launcher::selectPortEntry(int index) {
    // The previous flag is restored rather than cleared, so a call made while activate() holds
    // m_updating leaves it set.
    const bool was = m_updating;
    m_updating = true;
    m_form.setIndex("ComboBox3", index);
    m_updating = was;
}

} // namespace kt
