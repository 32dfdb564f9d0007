#include "windows/DoorPhone.h"

#include "form/Dialogs.h"
#include "form/Settings.h"
#include "module/config/ImageCodec.h"
#include "module/config/ModuleData.h"

namespace kt {

namespace {

constexpr int kPhoneNumbers = 8;
constexpr int kInputs = 4;
constexpr int kLanguages = 8; // the list has no entry for the ninth language

QString phoneEdit(int k) {
    return QStringLiteral("MaskEdit%1").arg(k);
}

// A phone number is there when its first character is neither missing nor the blank of the mask.
bool hasNumber(const QString& number) {
    return !number.isEmpty() && number.at(0) != QLatin1Char(' ');
}

} // namespace

DoorPhone::DoorPhone(ModuleData& data, SettingsStore& settings, Dialogs& dialogs, QObject* parent)
    : QObject(parent), m_data(data), m_settings(settings), m_dialogs(dialogs) {
    FormModel& f = m_data.dphone;
    m_languageShown = f.index("ComboBox4");
    f.setEnabled("ComboBox11", f.checked("CheckEgyeb2"));
    connect(&f, &FormModel::clicked, this, &DoorPhone::onClicked);
    connect(&f, &FormModel::changed, this, &DoorPhone::onChanged);
}

QString DoorPhone::text(i18n::MessageKey key, const QString& hungarian) const {
    return translate ? translate(key, hungarian) : hungarian;
}

void DoorPhone::activate() {
    FormModel& f = m_data.dphone;
    // 1. The language list shows what the main window's list shows (Finnish has no entry here).
    m_updating = true;
    const int main = mainLanguageIndex ? mainLanguageIndex() : f.index("ComboBox4");
    f.setIndex("ComboBox4", main >= 0 && main < kLanguages ? main : -1);
    if (f.index("ComboBox4") < 0 && mainLanguageText) f.setText("ComboBox4", mainLanguageText());
    m_languageShown = f.index("ComboBox4");
    m_updating = false;
    // 2. and 3.
    m_hoverColour = QStringLiteral("#c0c0c0");
    const QString caption = m_data.programName + QStringLiteral(" - ") + m_data.modelNames.value(3);
    if (caption != m_caption) {
        m_caption = caption;
        emit captionChanged(m_caption);
    }
    // 4.
    if (activateModuleWindow) activateModuleWindow();
}

void DoorPhone::copyToModuleWindow() {
    const FormModel& d = m_data.dphone;
    FormModel& m = m_data.form;
    for (int k = 1; k <= kPhoneNumbers; ++k)
        m.setText(phoneEdit(k), d.text(phoneEdit(k)));
    for (const char* spin : {"SpinEdit4", "SpinEdit18", "SpinKI1", "SpinKI2"})
        m.setValue(spin, d.value(spin));
    for (const char* box : {"CheckBox1KI1", "CheckBox3KI1", "CheckBox1KI2", "CheckBox3KI2", "CheckEgyeb2"})
        m.setChecked(box, d.checked(box));
    // The configuration stores the forwarding target as the position in the module window's list;
    // its entries may read differently there, so the position is handed over, not the text.
    m.setIndex("ComboBox11", d.index("ComboBox11"));
    m.setText("Edit1", d.text("Edit1"));
}

void DoorPhone::applyFixedSettings() {
    FormModel& m = m_data.form;
    m.setValue("SpinEdit5", 4);        // "Max. hivásismétlések száma:"
    m.setChecked("CheckEgyeb6", true); // "Mikrofon üzemmód bekapcsolva"
    for (int n = 1; n <= kInputs; ++n) {
        m.setChecked(QStringLiteral("best%1").arg(n) + QLatin1Char('3'), false); // "Szirénahang"
        m.setIndex(QStringLiteral("BE%1inv").arg(n), 1);                         // "Alaphelyzetben nyitott"
    }
    m.setIndex("ComboBox12", 1); // input sensitivity "Alacsony"
}

void DoorPhone::setCallLists() {
    FormModel& m = m_data.form;
    for (int n = 1; n <= kInputs; ++n) {
        for (int k = 0; k < kPhoneNumbers; ++k) {
            m.setItemChecked(QStringLiteral("SMSst%1").arg(n), k, false);
            m.setItemChecked(QStringLiteral("VOICEst%1").arg(n), k, false);
        }
    }
    // Input n calls the numbers of apartment n: its main number (2n - 1) and its backup (2n).
    for (int k = 1; k <= kPhoneNumbers; ++k)
        if (hasNumber(m_data.dphone.text(phoneEdit(k))))
            m.setItemChecked(QStringLiteral("VOICEst%1").arg((k + 1) / 2), k - 1, true);
}

void DoorPhone::send() {
    copyToModuleWindow();
    applyFixedSettings();
    setCallLists();
    pressInModuleWindow(kModuleSend);
    showGauge();
}

void DoorPhone::showGauge() {
    // A press that started nothing (a declined confirmation) leaves no gauge standing.
    if (commandActive && !commandActive()) return;
    m_data.dphone.setVisible("kijelzo", true);
}

void DoorPhone::forwardingListFocused() {
    FormModel& f = m_data.dphone;
    const int selected = f.index("ComboBox11");
    m_updating = true;
    for (int k = 1; k <= kPhoneNumbers; ++k) {
        const QString number = f.text(phoneEdit(k));
        f.setItem("ComboBox11", k - 1, hasNumber(number) ? number : QStringLiteral("Phone%1").arg(k));
    }
    f.setIndex("ComboBox11", selected);
    m_updating = false;
}

bool DoorPhone::confirmClose() {
    // Only a read or write of this window (its gauge shows) is worth a question; the version query
    // of a unit that does not answer is not.
    if (!m_data.dphone.visible("kijelzo") || !commandActive || !commandActive()) return true;
    return m_dialogs.question(
        text("msgConfirmQuitBusy", QStringLiteral("Művelet van folyamatban, biztosan ki akar lépni?!")));
}

void DoorPhone::pressInModuleWindow(const char* name) {
    m_data.form.click(QString::fromLatin1(name));
}

void DoorPhone::onClicked(const QString& name) {
    if (name == QLatin1String("BitBtn1")) {
        send();
    } else if (name == QLatin1String("BitBtn2")) {
        pressInModuleWindow(kModuleRead);
        showGauge();
    } else if (name == QLatin1String("BitBtn3")) {
        emit closeRequested();
    } else if (name == QLatin1String("BitBtn4")) {
        pressInModuleWindow(kModuleRestart);
    } else if (name == QLatin1String("Button1")) {
        if (showModuleWindow) showModuleWindow();
    } else if (name == QLatin1String("Button2")) {
        pressInModuleWindow(kModuleStatus);
    } else if (name == QLatin1String("Button3")) {
        pressInModuleWindow(kModuleEventLog);
    } else if (name == QLatin1String("Button4")) {
        pressInModuleWindow(kModuleSignal);
    } else if (name == QLatin1String(kFirmwareItem)) {
        pressInModuleWindow(kModuleFirmware);
    }
}

void DoorPhone::onChanged(const QString& name) {
    if (m_updating) return;
    FormModel& f = m_data.dphone;
    if (name == QLatin1String("CheckEgyeb2")) {
        f.setEnabled("ComboBox11", f.checked("CheckEgyeb2"));
    } else if (name == QLatin1String("ComboBox4")) {
        const int index = f.index("ComboBox4");
        if (index == m_languageShown) return; // new texts of the list, not a choice
        m_languageShown = index;
        if (index < 0) return;
        m_settings.write(QStringLiteral("Language"), QString::number(index));
        if (startLanguageTimer) startLanguageTimer();
    }
}

} // namespace kt
