/*
 * Reacts to edits and clicks on the form model. EditingRules subscribes to FormModel's changed and
 * clicked signals and drops change notifications whose edit state did not change. It then routes
 * each control name to one rule, which may enable dependents, relabel recipient lists, convert
 * output times, warn about accents or keep own-memory rights in step with the grid. File-scope
 * tables map a driving control to the controls it drives. settingsRulesRead reads those tables in
 * reverse, and inputHint checks typed text against per-field rules. m_shownPage remembers each
 * page control's current sheet, so leave and enter rules run in that order when the index moves.
 */
#include "module/config/Rules.h"

#include "form/Dialogs.h"
#include "form/Settings.h"
#include "module/config/ImageTables.h"
#include "module/config/ModuleData.h"

#include <QFile>
#include <algorithm>

namespace kt {

namespace {

const QString kAccentWarning =
    QStringLiteral("Kérem, ne használjon ékezetes karaktereket, mert rosszul jelenhetnek meg a telefonon!");
const QString kBadSecurityCode = QStringLiteral("Biztonsági kód nem megfelelő");
const QString kBadVoiceFile = QStringLiteral("Rossz formátum");
const QString kCloseWhileBusy = QStringLiteral("Művelet van folyamatban, biztosan ki akar lépni?!");
const QString kCloseQuestion = QStringLiteral("Biztosan ki akar lépni?");

// Letters the warning is about ("í" and "Í" show well on the phones and are left out).
const QString kAccented = QStringLiteral("éáűőúöüóÉÁŰŐÚÖÜÓ");

const QString kMainPages = QStringLiteral("PageControl1");
const QString kOtherTab = QStringLiteral("TabSheet14");       // "Egyéb"
const QString kVoiceTab = QStringLiteral("TabSheet22");       // "Hangok"
const QString kIncomingTab = QStringLiteral("TabSheet34");    // "Bejövő telefoszámok"
const QString kOwnMemoryGrid = QStringLiteral("StringGrid4"); // "Saját memóriás"

// The recipient lists each alarm tab labels after the phone numbers.
const QHash<QString, QStringList>& recipientTabs() {
    // Items 0–7 of each listed list take the labels of phone numbers 1–8. The "Egyéb" tab has an
    // empty list but must still be found here, so that recipientRule runs its ComboBox11 and
    // CheckBox12 part.
    static const QHash<QString, QStringList> tabs{
        {"TabSheet2", {"SMSst1", "VOICEst1"}},
        {"TabSheet3", {"SMSst2", "VOICEst2"}},
        {"TabSheet4", {"SMSst3", "VOICEst3"}},
        {"TabSheet5", {"SMSst4", "VOICEst4"}},
        {"TabSheet11", {"SMSst9", "VOICEst9"}},
        {"TabSheet12", {"SMSst10", "VOICEst10"}},
        {"TabSheet13", {"SMSst11"}},
        {"TabSheet16", {"SMSst13", "VOICEst13"}},
        {"TabSheet18", {"SMSst5", "VOICEst5"}},
        {"TabSheet19", {"SMSst6", "VOICEst6"}},
        {"TabSheet23", {"SMSst15", "VOICEst15"}},
        {"TabSheet24", {"SMSst16", "SMSst17"}},
        {"TabSheet21", {"SMSst7"}},
        {"TabSheet14", {}},
    };
    return tabs;
}

// Type list of a channel -> the controls its "00/ Nem használt" item disables.
const QHash<QString, QStringList>& channelTypeLists() {
    // Index 0 disables the controls in the list. Any other index, including -1 for no selection,
    // enables them.
    static const QHash<QString, QStringList> lists{
        {"ComboBox1", {"SMSst1", "VOICEst1"}},
        {"ComboBox2", {"SMSst2", "VOICEst2"}},
        {"ComboBox3", {"SMSst3", "VOICEst3"}},
        {"ComboBox4", {"SMSst4", "VOICEst4"}},
        {"ComboBox5", {"SMSst5", "VOICEst5"}},
        {"ComboBox6", {"SMSst6", "VOICEst6"}},
        {"ComboBox9", {"SMSst9", "VOICEst9"}},
        {"ComboBox10", {"SMSst10", "VOICEst10"}},
        {"ComboBox13", {"SpinEdit6", "SpinEdit7", "hkompmax", "hkompmin"}},
    };
    return lists;
}

// Check box -> the controls enabled only while it is checked.
const QHash<QString, QStringList>& checkDependents() {
    // Some keys here, such as hkompmax and hkompmin, are themselves controls that a channel type
    // list enables.
    static const QHash<QString, QStringList> deps{
        {"CheckBox11", {"SpinEdit1", "SpinEdit2", "SpinEdit3"}},
        {"CheckEgyeb2", {"ComboBox11"}},
        {"hkompmax", {"SpinEdit6"}},
        {"hkompmin", {"SpinEdit7"}},
        {"AUTOOPEN", {"SpinEdit19"}},
        {"AUTOCLOSE", {"SpinEdit20"}},
        {"CheckBox1KI1", {"CheckBox3KI1"}},
        {"CheckBox1KI2", {"CheckBox3KI2"}},
        {"CheckBox1KI3", {"CheckBox3KI3"}},
        {"CheckBox1KI4", {"CheckBox3KI4"}},
    };
    return deps;
}

// Bit i of a row's rights byte is kRights[i]. rightsClicked treats the first five as output rights
// and gives CONTR6 and CONTR7 their own rules.
const QStringList kRights{"CONTR1", "CONTR2", "CONTR3", "CONTR4", "CONTR5", "CONTR6", "CONTR7"};

constexpr int kOwnMemoryNumberLength = 14;
constexpr int kRightsFirmware = 87; // rights exist from firmware 8.7 on

QString phoneNumber(const FormModel& form, int k) {
    return form.text(QStringLiteral("MaskEdit%1").arg(k));
}

// Empty text, and text that starts with a space, both count as no number.
bool hasNumber(const QString& number) {
    return !number.isEmpty() && number.at(0) != QLatin1Char(' ');
}

// Returns 0 for no match, so the result can be tested directly. Examples: "KI3SECMIN" with "KI"
// and "SECMIN" gives 3, "SpinKI5" gives 0 because 5 is out of range, and "ComboKiX" gives 0
// because the middle is not a number.
int outputOf(const QString& name, const QString& prefix, const QString& suffix = {}) {
    if (!name.startsWith(prefix) || !name.endsWith(suffix)) return 0;
    bool ok = false;
    const int n = name.mid(prefix.size(), name.size() - prefix.size() - suffix.size()).toInt(&ok);
    return ok && n >= 1 && n <= 4 ? n : 0;
}

// The state of a control that its rules react to; other changes (enabled, visible, items) are no edit.
QVariant editState(const Control& c) {
    switch (c.kind) {
    case Kind::CheckBox:
    case Kind::MenuItem:
        return c.checked;
    case Kind::ComboBox:
    case Kind::RadioGroup:
        return c.index;
    case Kind::SpinEdit:
        return c.value;
    case Kind::Edit:
    case Kind::MaskEdit:
        return c.text;
    default:
        return {};
    }
}

} // namespace

namespace {

// Characters a Contact ID code, zone or customer code can hold (one digit nibble each).
bool nibbleChar(QChar c) {
    // Only uppercase A–F are accepted, so "a" fails the check.
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F')) || c == QLatin1Char('R') || c == QLatin1Char('?');
}

struct HintRule {
    int length; // exact length the field needs (0: any)
    enum { Any, Nibbles, Phone, Port } chars;
};

const QHash<QString, HintRule>& hintRules() {
    // The table is built once, on the first call, by the static initializer.
    static const QHash<QString, HintRule> rules = [] {
        QHash<QString, HintRule> r{{"Edit1", {4, HintRule::Any}},
                                   {"CIDUGYFEL", {4, HintRule::Nibbles}},
                                   {"TAV1", {0, HintRule::Phone}},
                                   {"TAV2", {0, HintRule::Phone}}};
        for (const char* c :
             {"CIDbe1", "CIDbe2", "CIDbe3", "CIDbe4", "CIDtamper", "CIDtap", "GPRSelet", "CIDelet", "CIDnyit",
              "ZONAbe1", "ZONAbe2", "ZONAbe3", "ZONAbe4", "ZONAtamper", "ZONAtap"})
            r.insert(QString::fromLatin1(c), {3, HintRule::Nibbles});
        for (int k = 1; k <= 4; ++k)
            r.insert(QStringLiteral("IPPORT%1").arg(k), {0, HintRule::Port});
        return r;
    }();
    return rules;
}

} // namespace

// Lists the controls whose state decides the given control's enabled state. For example,
// "SpinEdit6" gives ComboBox13 and hkompmax, and "SpinKI2" gives ComboKi2. A recipient list gets
// all eight phone edits, because each of its items depends on one of them.
QStringList settingsRulesRead(const QString& control) {
    QStringList out;
    const auto addKeysHolding = [&](const QHash<QString, QStringList>& table) {
        for (auto it = table.cbegin(); it != table.cend(); ++it)
            if (it.value().contains(control) && !out.contains(it.key())) out << it.key();
    };
    addKeysHolding(channelTypeLists());
    addKeysHolding(checkDependents());
    if (control == QLatin1String("CheckBox12")) out << QStringLiteral("ComboBox15");
    for (int n = 1; n <= 4; ++n)
        if (control == QStringLiteral("SpinKI%1").arg(n) || control == QStringLiteral("KI%1SECMIN").arg(n))
            out << QStringLiteral("ComboKi%1").arg(n);
    // A recipient list's item k is enabled only while phone number k holds a number.
    if (control.startsWith(QLatin1String("SMSst")) || control.startsWith(QLatin1String("VOICEst")))
        for (int k = 1; k <= 8; ++k)
            out << QStringLiteral("MaskEdit%1").arg(k);
    return out;
}

QStringList inputHintControls() {
    return hintRules().keys();
}

// Controls without a rule get no hint. The character test runs before the length test. For
// "CIDbe1", "12G" gets the character message and "12" gets the 3-character message. An empty text
// returns the message only when a length is required.
QString inputHint(const QString& control, const QString& text) {
    const auto it = hintRules().constFind(control);
    if (it == hintRules().cend()) return {};
    const HintRule& rule = *it;
    switch (rule.chars) {
    case HintRule::Nibbles:
        if (!std::all_of(text.cbegin(), text.cend(), nibbleChar))
            return QStringLiteral("Csak 0-9, A-F, R és ? használható; más karakter helyén \"x\" tárolódik.");
        break;
    case HintRule::Phone:
        if (!std::all_of(text.cbegin(), text.cend(),
                         [](QChar c) { return c.isDigit() || c == QLatin1Char('+'); }))
            return QStringLiteral("Csak számjegyek és + használhatók.");
        break;
    case HintRule::Port: {
        bool ok = false;
        const int port = text.toInt(&ok);
        // An empty port is accepted. The leading '+' test rejects "+80", which toInt would
        // otherwise read as 80.
        if (!text.isEmpty() && (!ok || port < 1 || port > 65535 || text.startsWith(QLatin1Char('+'))))
            return QStringLiteral("A port 1 és 65535 közötti szám.");
        break;
    }
    case HintRule::Any:
        break;
    }
    if (rule.length > 0 && text.size() != rule.length)
        return control == QLatin1String("Edit1")
                   ? QStringLiteral("Pontosan 4 karakter; más hosszúságú kód nem kerül a modulba.")
                   : QStringLiteral("Pontosan %1 karakter; a hiányzó helyek \"x\"-ként tárolódnak.")
                         .arg(rule.length);
    return {};
}

// Sheets are returned in names() order. The page control's index i is taken to mean the i-th sheet
// in that order.
QStringList tabSheetsOf(const FormModel& form, const QString& pageControl) {
    QStringList out;
    for (const QString& n : form.names()) {
        const Control& c = form.control(n);
        if (c.kind == Kind::TabSheet && c.parent == pageControl) out << n;
    }
    return out;
}

QString currentPage(const FormModel& form, const QString& pageControl) {
    const QStringList sheets = tabSheetsOf(form, pageControl);
    const int i = form.index(pageControl);
    // An index of -1 or one past the sheet list gives an empty name, which pageChanged treats as
    // no page.
    return i >= 0 && i < sheets.size() ? sheets[i] : QString();
}

void showPage(FormModel& form, const QString& tabSheet) {
    const QString pc = form.control(tabSheet).parent;
    if (pc.isEmpty()) return;
    // Outer pages first, so the rules see the pages entered in the order a user would.
    const QString outer = form.control(pc).parent;
    // If the page control itself sits on a tab sheet, that outer sheet is selected first,
    // recursively up to the top.
    if (!outer.isEmpty() && form.control(outer).kind == Kind::TabSheet) showPage(form, outer);
    form.setIndex(pc, static_cast<int>(tabSheetsOf(form, pc).indexOf(tabSheet)));
}

const QStringList& EditingRules::accentCheckedEdits() {
    static const QStringList edits{"riasztas",    "riasztas2",  "riasztas3",  "riasztas4",  "riasztas5",
                                   "riasztas6",   "riasztas9",  "riasztas10", "riasztas11", "riasztas13",
                                   "riasztas13b", "riasztas15", "Edit8",      "Edit17",     "Edit18"};
    return edits;
}

const QStringList& EditingRules::voiceSlotEdits() {
    static const QStringList edits{"Edit16", "Edit9", "Edit13", "Edit14", "Edit15", "Edit20", "Edit19"};
    return edits;
}

// Each control's current edit state and each page control's current sheet are recorded before the
// signals are connected. The first notification is therefore compared with the real earlier state,
// and the first page change leaves the page that was actually shown.
EditingRules::EditingRules(ModuleData& data, Dialogs& dialogs, SettingsStore* settings, QObject* parent)
    : QObject(parent), m_data(data), m_form(data.form), m_dialogs(dialogs), m_settings(settings) {
    for (const QString& n : m_form.names()) {
        const Control& c = m_form.control(n);
        if (c.kind == Kind::PageControl) m_shownPage.insert(n, currentPage(m_form, n));
        if (const QVariant state = editState(c); state.isValid()) m_seen.insert(n, state);
    }
    connect(&m_form, &FormModel::changed, this, &EditingRules::onChanged);
    connect(&m_form, &FormModel::clicked, this, &EditingRules::onClicked);
}

// Tabs not in recipientTabs are ignored. Phone number k labels item k-1, trimmed, and the item is
// enabled only while that number is filled in. Otherwise the item shows "Phone k" and is disabled.
void EditingRules::recipientRule(const QString& tabSheet) {
    const auto it = recipientTabs().constFind(tabSheet);
    if (it == recipientTabs().cend()) return;
    for (int k = 1; k <= 8; ++k) {
        const QString number = phoneNumber(m_form, k);
        const bool on = hasNumber(number);
        const QString label = on ? number.trimmed() : QStringLiteral("Phone%1").arg(k);
        for (const QString& list : *it) {
            m_form.setItem(list, k - 1, label);
            m_form.setItemEnabled(list, k - 1, on);
        }
        // "Egyéb": the SMS forwarding list only takes the labels; its selection stays.
        if (tabSheet == kOtherTab) m_form.setItem(QStringLiteral("ComboBox11"), k - 1, label);
    }
    if (tabSheet == kOtherTab) m_form.setEnabled("CheckBox12", m_form.index("ComboBox15") == 1);
    // Re-arms the accent warning, so it can appear once more after a page entry or a write.
    accentWarningShown = false;
}

// Relabels only the listed tabs before a write, whichever page is shown.
void EditingRules::rulesBeforeWrite() {
    for (const char* tab : {"TabSheet2", "TabSheet3", "TabSheet4", "TabSheet5", "TabSheet11", "TabSheet12",
                            "TabSheet13", "TabSheet14", "TabSheet16", "TabSheet18"})
        recipientRule(QString::fromLatin1(tab));
}

// Recomputes the table-driven enabling, the Edit12 counter and the output modes from the current
// form state. Page rules and the settings writes of dependentRule are not run here.
void EditingRules::applyAll() {
    for (auto it = channelTypeLists().cbegin(); it != channelTypeLists().cend(); ++it)
        channelTypeRule(it.key());
    for (auto it = checkDependents().cbegin(); it != checkDependents().cend(); ++it)
        dependentRule(it.key());
    dependentRule(QStringLiteral("ComboBox15"));
    dependentRule(QStringLiteral("Edit12"));
    for (int n = 1; n <= 4; ++n)
        outputModeRule(n);
}

void EditingRules::channelTypeRule(const QString& typeList) {
    const bool used = m_form.index(typeList) != 0;
    for (const QString& c : channelTypeLists().value(typeList))
        m_form.setEnabled(c, used);
}

// The fallback for names no other rule takes. A name with no branch here changes nothing.
void EditingRules::dependentRule(const QString& name) {
    if (const auto it = checkDependents().constFind(name); it != checkDependents().cend()) {
        for (const QString& c : *it)
            m_form.setEnabled(c, m_form.checked(name));
    } else if (name == QLatin1String("ComboBox15")) {
        m_form.setEnabled("CheckBox12", m_form.index(name) == 1);
    } else if (name == QLatin1String("Edit12")) {
        // Characters left out of 120. For example, 100 characters typed shows "20".
        m_form.setCaption("Label181", QString::number(120 - m_form.text(name).size()));
    } else if (name == QLatin1String("ComboBox14")) {
        // Index 1 selects the built-in service and fills in its values.
        if (m_form.index(name) == 1) {
            m_form.setText("Edit10", m_data.builtInApnName);
            m_form.setText("Edit11", m_data.builtInServerAddress);
        } else if (m_form.text("Edit10") == m_data.builtInApnName &&
                   m_form.text("Edit11") == m_data.builtInServerAddress) {
            // Leaving the built-in service clears its values; texts of another service are kept.
            m_form.setText("Edit10", QString());
            m_form.setText("Edit11", QString());
        }
    } else if (name == QLatin1String("CheckBox14")) {
        // Written only when a store was given, as "1" or "0", which the activation reads back.
        if (m_settings) m_settings->write(QStringLiteral("ContactIdSend"), m_form.checked(name) ? "1" : "0");
    } else if (name == QLatin1String("Megerstkrdsektiltva1")) {
        m_data.confirmationsOff = m_form.checked(name);
        if (m_settings) m_settings->write(QStringLiteral("Confirm"), m_data.confirmationsOff ? "1" : "0");
    }
}

void EditingRules::outputModeRule(int n) {
    // Index -1, with nothing selected, counts as timed.
    const int mode = m_form.index(QStringLiteral("ComboKi%1").arg(n));
    // "Kétállapotú (BI)" and "Élesítés állapotával megegyezik" have no time.
    const bool timed = mode != 1 && mode != 2;
    m_form.setEnabled(QStringLiteral("SpinKI%1").arg(n), timed);
    m_form.setEnabled(QStringLiteral("KI%1SECMIN").arg(n), timed);
}

// Example: 150 stored seconds shown in minutes gives 150 / 60 = 2, while outputSeconds keeps 150.
// The range is set before the value so the value fits the unit, and the 1092-minute maximum stays
// within 65535 seconds.
void EditingRules::outputUnitRule(int n) {
    const QString spin = QStringLiteral("SpinKI%1").arg(n);
    const int seconds = m_data.outputSeconds[n - 1];
    // Showing the time in another unit must not change the stored seconds.
    m_updatingOutput = true;
    if (m_form.index(QStringLiteral("KI%1SECMIN").arg(n)) == 1) {
        m_form.setRange(spin, 1, 1092);
        m_form.setValue(spin, seconds / 60);
    } else {
        m_form.setRange(spin, 1, 65535);
        m_form.setValue(spin, seconds);
    }
    m_updatingOutput = false;
}

void EditingRules::storeOutputTime(int n) {
    if (m_updatingOutput) return;
    const int v = m_form.value(QStringLiteral("SpinKI%1").arg(n));
    const bool minutes = m_form.index(QStringLiteral("KI%1SECMIN").arg(n)) == 1;
    // Example: 5 in minutes stores 300.
    m_data.outputSeconds[n - 1] = minutes ? v * 60 : v;
}

void EditingRules::accentCheck(const QString& edit) {
    const QString t = m_form.text(edit);
    // Only the last character is tested, as each keystroke arrives. The warning shows at most once
    // until recipientRule re-arms it, and never while imageLoading is set.
    if (t.isEmpty() || imageLoading || accentWarningShown || !kAccented.contains(t.back())) return;
    accentWarningShown = true;
    m_dialogs.message(text("msgNoAccents", kAccentWarning));
}

void EditingRules::pageChanged(const QString& pageControl) {
    const QString now = currentPage(m_form, pageControl);
    const QString before = m_shownPage.value(pageControl);
    // The earlier page is left before the new one is entered, and nothing runs when the sheet did
    // not change.
    if (now == before) return;
    m_shownPage.insert(pageControl, now);
    if (!before.isEmpty()) leavePage(before);
    if (!now.isEmpty()) enterPage(now);
}

void EditingRules::leavePage(const QString& page) {
    if (page == kOtherTab) {
        // Only warns. The page change itself still goes ahead.
        if (m_form.text("Edit1").size() != 4)
            m_dialogs.message(text("msgSecurityCodeMismatch", kBadSecurityCode));
    } else if (page == kVoiceTab) {
        const int cmd = activeCommand ? activeCommand() : 0;
        // Commands 1000 and 1001 are stopped when the voice tab is left.
        if (cmd == 1000 || cmd == 1001) {
            if (stopCommand) stopCommand();
            m_form.setVisible("Gauge1", false);
        }
    } else if (page == kIncomingTab) {
        m_form.setVisible("BitBtn1", true);
        m_form.setVisible("BitBtn2", true);
    }
}

void EditingRules::enterPage(const QString& page) {
    recipientRule(page);
    if (page == kIncomingTab) {
        // The phone lists have transfer buttons of their own.
        m_form.setVisible("BitBtn1", false);
        m_form.setVisible("BitBtn2", false);
    }
}

void EditingRules::ownMemoryEdited() {
    // Numbers in column 1 are cut to 14 characters. The loop stays within both kOwnMemoryRows and
    // the grid's real row count.
    for (int r = 1; r <= kOwnMemoryRows && r < m_form.rowCount(kOwnMemoryGrid); ++r) {
        const QString number = m_form.cell(kOwnMemoryGrid, r, 1);
        if (number.size() > kOwnMemoryNumberLength)
            m_form.setCell(kOwnMemoryGrid, r, 1, number.left(kOwnMemoryNumberLength));
    }
    const int row = m_form.index(kOwnMemoryGrid);
    // If the boxes differ from the row's stored rights, the row is reloaded instead of its caption
    // just being refreshed.
    if (row != m_ownMemoryRow || (row >= 1 && shownRights() != expectedRights(row))) {
        // Another row, or the list was read from the module: show the row's stored rights, so a
        // click does not store stale boxes over them.
        selectOwnMemoryRow(row);
    } else if (row >= 1) {
        m_form.setCaption("Label193", m_form.cell(kOwnMemoryGrid, row, 1));
    }
}

// Example: CONTR1 and CONTR3 checked gives binary 101 = 5.
int EditingRules::shownRights() const {
    int rights = 0;
    for (int bit = 0; bit < kRights.size(); ++bit)
        if (m_form.checked(kRights[bit])) rights |= 1 << bit;
    return rights;
}

// Below firmware 87 every row counts as having no rights.
int EditingRules::expectedRights(int row) const {
    return m_data.firmwareVersion < kRightsFirmware ? 0 : ownMemoryRights(m_data, row);
}

void EditingRules::selectOwnMemoryRow(int row) {
    // The row is remembered even when it is out of range, so ownMemoryEdited does not reselect it
    // on every edit.
    m_ownMemoryRow = row;
    if (row < 1 || row > kOwnMemoryRows) return;
    if (m_form.index(kOwnMemoryGrid) != row) m_form.setIndex(kOwnMemoryGrid, row);
    m_form.setCaption("Label193", m_form.cell(kOwnMemoryGrid, row, 1));
    const int rights = expectedRights(row);
    // With rightsLoading set, rightsClicked applies its enabling rules but stores nothing, so the
    // loaded byte is not written back to the row.
    rightsLoading = true;
    for (int bit = 0; bit < kRights.size(); ++bit)
        m_form.setChecked(kRights[bit], rights & (1 << bit));
    rightsClicked();
    rightsLoading = false;
}

// Example: only CONTR6 checked. No output right is set, so CONTR7 is cleared and disabled,
// voiceOnly becomes true, and CONTR1–5 are cleared and disabled. The byte stored is then 32.
void EditingRules::rightsClicked() {
    bool anyOutput = false;
    for (int i = 0; i < 5; ++i)
        anyOutput = anyOutput || m_form.checked(kRights[i]);
    m_form.setEnabled("CONTR7", anyOutput);
    if (!anyOutput) m_form.setChecked("CONTR7", false);
    // "Voice menu / no code" without direct DTMF control leaves no room for output rights.
    const bool voiceOnly = m_form.checked("CONTR6") && !m_form.checked("CONTR7");
    for (int i = 0; i < 5; ++i) {
        if (voiceOnly) m_form.setChecked(kRights[i], false);
        m_form.setEnabled(kRights[i], !voiceOnly);
    }
    if (rightsLoading) return;
    const int row = m_form.index(kOwnMemoryGrid);
    if (row < 1 || row > kOwnMemoryRows) return;
    // The seven bits fit the byte.
    setOwnMemoryRights(m_data, row, static_cast<std::uint8_t>(shownRights())); // 0 before firmware 8.7
}

void EditingRules::searchOwnMemory() {
    const QString wanted = m_form.text("Edit21");
    if (wanted.isEmpty()) return;
    for (int r = 1; r <= kOwnMemoryRows && r < m_form.rowCount(kOwnMemoryGrid); ++r) {
        // Selects the first row whose number contains the text. With no match the selection stays
        // where it was.
        if (m_form.cell(kOwnMemoryGrid, r, 1).contains(wanted)) {
            selectOwnMemoryRow(r);
            return;
        }
    }
}

void EditingRules::chooseVoiceFile(const QString& edit) {
    const QString path =
        m_dialogs.openFileName(QStringLiteral("Voice Files (*.wav);;All Files (*)"), QStringLiteral("wav"));
    // A cancelled dialog leaves the edit unchanged, and so does a file that cannot be opened.
    if (path.isEmpty()) return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        m_dialogs.message(f.errorString());
        return;
    }
    // The file is accepted when "data" appears in its first 256 bytes. Otherwise the edit is
    // cleared.
    if (f.read(256).contains("data")) {
        m_form.setText(edit, path);
    } else {
        m_dialogs.message(kBadVoiceFile);
        m_form.setText(edit, QString());
    }
}

QString EditingRules::text(i18n::MessageKey key, const QString& hungarian) const {
    return messageText(translate, key, hungarian);
}

bool EditingRules::confirmClose() {
    // The busy question is asked even with confirmations off. Only an idle close honours
    // confirmationsOff. Without an activeCommand callback the engine counts as idle.
    if (activeCommand && activeCommand() != 0)
        return m_dialogs.question(text("msgConfirmQuitBusy", kCloseWhileBusy));
    if (m_data.confirmationsOff) return true;
    return m_dialogs.question(text("msgConfirmExit", kCloseQuestion));
}

void EditingRules::onChanged(const QString& name) {
    const Control& c = m_form.control(name);
    if (const QVariant state = editState(c); state.isValid()) {
        auto seen = m_seen.find(name);
        // A repeated value, or a change to enabled, visible or items, runs no rule.
        if (seen != m_seen.end() && *seen == state) return;
        m_seen.insert(name, state);
    }
    // The order of the branches matters. Page controls come first, and the channel type lists are
    // tested before the ComboKi names. Anything unclaimed goes to dependentRule.
    if (c.kind == Kind::PageControl) {
        pageChanged(name);
    } else if (channelTypeLists().contains(name)) {
        channelTypeRule(name);
    } else if (int n = outputOf(name, "ComboKi")) {
        outputModeRule(n);
    } else if (int u = outputOf(name, "KI", "SECMIN")) {
        outputUnitRule(u);
    } else if (int s = outputOf(name, "SpinKI")) {
        storeOutputTime(s);
    } else if (accentCheckedEdits().contains(name)) {
        accentCheck(name);
    } else if (name == kOwnMemoryGrid) {
        ownMemoryEdited();
    } else {
        dependentRule(name);
    }
}

void EditingRules::onClicked(const QString& name) {
    if (kRights.contains(name)) {
        rightsClicked();
    } else if (name == QLatin1String("BitBtn20")) {
        searchOwnMemory();
    } else if (voiceSlotEdits().contains(name)) {
        chooseVoiceFile(name);
    } else if (name == QLatin1String("Delete1") || name == QLatin1String("N36301") ||
               name == QLatin1String("N36201")) {
        // The popup target must name an existing control. Delete1 clears its text, and the other
        // two items replace the text with their prefix.
        if (!m_form.has(m_popupTarget)) return;
        const QString prefix = name == QLatin1String("N36301")   ? QStringLiteral("+3630")
                               : name == QLatin1String("N36201") ? QStringLiteral("+3620")
                                                                 : QString();
        m_form.setText(m_popupTarget, prefix);
    }
}

} // namespace kt
