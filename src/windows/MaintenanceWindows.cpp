/*
 * Implements the GSM information, SMS centre and message windows on form models held in the
 * engine's maint member, plus menu actions that ask the user before starting a maintenance
 * command. The windows only fill or clear their controls and call start functions. Each close
 * sends monitor-off, but the GSM window's close does so only after a query it started. The actions
 * check the dialog input and do nothing when a dialog is cancelled.
 */
#include "windows/MaintenanceWindows.h"

#include "form/Dialogs.h"
#include "form/FormModel.h"
#include "form/Settings.h"
#include "module/config/AtText.h"
#include "module/engine/Engine.h"
#include "module/engine/Maintenance.h"

namespace kt {

namespace {

// Pairs a preset button's form name with the number that preset() writes into Edit1.
struct Preset {
    const char* button;
    const char* number;
};
// SMS centres of the Hungarian networks.
constexpr Preset kPresets[] = {
    {"Button1", "+36309888000"}, // T-Mobile
    {"Button2", "+36209300099"}, // Telenor
    {"Button3", "+36709996500"}, // Vodafone
};

} // namespace

// --- GSM information ---------------------------------------------------------------------------------

FormModel& GsmInfoWindow::form() {
    return m_engine.maint.gsmInfo;
}

void GsmInfoWindow::activate() {
    FormModel& f = form();
    // Empties Edit1 to Edit8 so that values from an earlier query do not stay on screen.
    for (int i = 1; i <= 8; ++i)
        f.setText(QStringLiteral("Edit%1").arg(i), QString());
}

void GsmInfoWindow::reread() {
    activate();
    // Records that a query ran, so close sends monitor-off once per query and not when the window
    // was merely opened.
    m_queried = true;
    startGsmInfo(m_engine);
}

void GsmInfoWindow::close() {
    if (!m_queried) return;
    m_queried = false;
    startMonitorOff(m_engine);
}

// --- SMS centre --------------------------------------------------------------------------------------

FormModel& SmsCentreWindow::form() {
    return m_engine.maint.smsCentre;
}

void SmsCentreWindow::activate() {
    FormModel& f = form();
    f.setCaption("Label2", QString());
    const QString lang = m_settings.read("Language");
    // An unset language or the value "0" counts as Hungarian, and the three preset buttons are
    // shown only then.
    const bool hungarian = lang.isEmpty() || lang == QLatin1String("0");
    for (const Preset& p : kPresets)
        f.setVisible(p.button, hungarian);
}

void SmsCentreWindow::preset(int button) {
    // Buttons 1 to 3 map to kPresets entries 0 to 2; any other number is ignored.
    if (button < 1 || button > 3) return;
    form().setText("Edit1", QString::fromLatin1(kPresets[button - 1].number));
}

void SmsCentreWindow::set() {
    // The number is trimmed first, so one made only of spaces counts as missing.
    const QString number = form().text("Edit1").trimmed();
    if (number.isEmpty()) {
        m_dialogs.message(
            m_engine.msg("msgNoPhoneNumber", QStringLiteral("Hiba, nincs megadva a telefonszám")));
        return;
    }
    startSmsCentre(m_engine, number);
}

void SmsCentreWindow::close() {
    startMonitorOff(m_engine);
}

// --- message window ----------------------------------------------------------------------------------

FormModel& MessageWindow::form() {
    return m_engine.maint.message;
}

bool MessageWindow::open() {
    // When the start is refused the port is left untouched and false is returned.
    if (!startBalance(m_engine)) return false;
    // The step runs at once, also when the port is not open yet.
    if (!m_engine.portActive) {
        m_engine.openPortNow();
        m_engine.runCommandStep();
    }
    return true;
}

void MessageWindow::close() {
    startMonitorOff(m_engine);
}

// --- menu items that ask first -----------------------------------------------------------------------

QString MaintenanceActions::msg(i18n::MessageKey key, const QString& hungarian) const {
    return m_engine.msg(key, hungarian);
}

void MaintenanceActions::restart() {
    // Nothing is sent unless the user confirms.
    if (!m_dialogs.question(
            msg("msgConfirmRestart", QStringLiteral("Biztosan újra akarja indítani a modult?"))))
        return;
    startRestart(m_engine);
}

void MaintenanceActions::pinOff() {
    const auto pin =
        m_dialogs.secretBox(msg("msgPinOffCaption", QStringLiteral("PIN kód kikapcsolás")),
                            msg("msgEnterSimPin", QStringLiteral("Adja meg a SIM kártya PIN kódját:")));
    // A cancelled box ends silently; an entered PIN that fails isSimPin is reported and not sent.
    if (!pin) return;
    if (!isSimPin(*pin)) {
        m_dialogs.message(msg("msgInvalidPin", QStringLiteral("Helytelen a PIN kód")));
        return;
    }
    startPinOff(m_engine, *pin);
}

namespace {

// Asks for a telephone number; a given one starts the test with it.
void askNumberAndStart(Dialogs& dialogs, Engine& engine, const QString& caption, const QString& prompt,
                       bool (*start)(Engine&, const QString&)) {
    const auto number = dialogs.inputBox(caption, prompt, QString());
    // A cancelled box or an all-space number starts nothing, and a given number is passed on
    // trimmed.
    if (!number || number->trimmed().isEmpty()) return;
    start(engine, number->trimmed());
}

} // namespace

void MaintenanceActions::dataCall() {
    askNumberAndStart(
        m_dialogs, m_engine, msg("msgDataCallCaption", QStringLiteral("Adathívás")),
        msg("msgCallNumberPrompt", QStringLiteral("Kérjük adja meg a telefonszámot, amit felhívjunk")),
        startDataCall);
}

void MaintenanceActions::voiceCall() {
    askNumberAndStart(
        m_dialogs, m_engine, msg("msgVoiceCallCaption", QStringLiteral("Hanghívás")),
        msg("msgCallNumberPrompt", QStringLiteral("Kérjük adja meg a telefonszámot, amit felhívjunk")),
        startVoiceCall);
}

void MaintenanceActions::smsTest(const QString& caption) {
    askNumberAndStart(m_dialogs, m_engine, caption,
                      msg("msgEnterSmsNumber",
                          QStringLiteral("Adja meg azt a telefonszámot, amire SMS-t szeretne küldeni:")),
                      startSmsTest);
}

void MaintenanceActions::testCall() {
    const auto text =
        m_dialogs.inputBox(QStringLiteral("Test call number"), QStringLiteral("NUMBER:"), QString());
    if (!text) return;
    bool ok = false;
    // The text is parsed after trimming and accepted only from 0 to 65535, so "70000" or "abc" is
    // rejected; the message quotes the untrimmed input.
    const int n = text->trimmed().toInt(&ok);
    if (!ok || n < 0 || n > 65535) {
        m_dialogs.message(QStringLiteral("'%1' is not a valid integer value").arg(*text));
        return;
    }
    startTestCall(m_engine, n);
}

void MaintenanceActions::pcCode() {
    const QString caption = QStringLiteral("Security PC Code");
    const auto oldCode = m_dialogs.secretBox(caption, QStringLiteral("Please give me Security PC OLD code"));
    // Cancelling any of the three boxes ends the action before anything is sent.
    if (!oldCode) return;
    const auto newCode = m_dialogs.secretBox(caption, QStringLiteral("Please give me Security PC NEW code"));
    if (!newCode) return;
    const auto repeat = m_dialogs.secretBox(caption, QStringLiteral("Repeat security CODE"));
    if (!repeat) return;
    // Only the repeat's length is checked, but because the new code must equal it, a new code over
    // 30 characters is rejected too.
    if (repeat->size() > 30) {
        m_dialogs.message(QStringLiteral("Code is to Long"));
        return;
    }
    if (*newCode != *repeat) {
        m_dialogs.message(QStringLiteral("BAD repeat Code"));
        return;
    }
    startPcCode(m_engine, *oldCode, *newCode);
}

} // namespace kt
