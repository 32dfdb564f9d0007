/*
 * Sets up the module window when it is created and brings it back to a known state each time it
 * becomes active. createModuleWindow fills in the fixed program data. activateModuleWindow then
 * runs numbered steps, in order, over the FormModel, the SettingsStore and the optional
 * ActivationEnv callbacks, and stores a default whenever a setting it needs is empty.
 * ActivationState carries three things between activations: which product already has its list
 * defaults, whether the screen scale was chosen, and each voice slot's file. Each file-scope
 * helper covers one step, and silentWave builds the recording that is copied into missing slot
 * files.
 */
#include "module/config/Opening.h"

#include "form/Settings.h"
#include "module/config/ModuleData.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <QtEndian>

namespace kt {

// Entry i here pairs with ActivationState::slotFiles[i] in voiceSlots, so the order of the entries
// decides which file each player and edit belongs to.
const std::array<VoiceSlot, 7> kVoiceSlots{{
    {"sound1.wav", "MediaPlayer1", "Edit16"}, // identifier message ("Azonosító:")
    {"sound2.wav", "MediaPlayer2", "Edit9"},  // input 1
    {"sound3.wav", "MediaPlayer3", "Edit13"}, // input 2
    {"sound4.wav", "MediaPlayer4", "Edit14"}, // input 3
    {"sound5.wav", "MediaPlayer5", "Edit15"}, // input 4
    {"sound6.wav", "MediaPlayer6", "Edit20"}, // power supply ("Tápfesz.:")
    {"sound7.wav", "MediaPlayer7", "Edit19"}, // tamper ("Tamper:")
}};

namespace {

// Compared with the stored "mode" setting in step 7 and in serviceModes. The value comes from a
// build macro.
const QString kServiceMode = QStringLiteral(KT_SERVICE_MODE_CODE);
const QString kMakerMode = QStringLiteral(KT_MAKER_MODE_CODE);
const QString kDefaultBrand = QStringLiteral("GSM");
// At 8000 one-byte samples per second, 800 bytes is 0.1 s of sound. Both size fields that
// silentWave writes are derived from this value.
constexpr int kSilenceBytes = 800;

void setVisible(FormModel& f, std::initializer_list<const char*> names, bool visible) {
    for (const char* n : names)
        f.setVisible(n, visible);
}

// qToLittleEndian fixes the byte order whatever the host is, as the RIFF/WAVE header fields
// require.
void append16(QByteArray& b, quint16 v) {
    char d[2];
    qToLittleEndian(v, d);
    b.append(d, 2);
}
void append32(QByteArray& b, quint32 v) {
    char d[4];
    qToLittleEndian(v, d);
    b.append(d, 4);
}

// "specfunc.txt" in the start folder whose first line is "NPLDEL" opens the special commands.
bool specialFunctionsFile(const QString& startDir) {
    // A file that is missing or cannot be opened counts as no switch.
    QFile file(QDir(startDir).filePath(QStringLiteral("specfunc.txt")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    QTextStream in(&file);
    // Only the first line is read, and whitespace around it is ignored.
    return in.readLine().trimmed() == QLatin1String("NPLDEL");
}

// "0" halves the window, lets it size itself and adds 40 px to PageControl1. "1", "3" and "4" give
// 2/3, 4/3 and 5/3 and move the window to the corner. Any other value, including the default "2",
// yields the default-constructed 1/1 scale with nothing moved.
WindowScale scaleFor(const QString& monitor) {
    if (monitor == QLatin1String("0")) return {1, 2, true, true, 40};
    if (monitor == QLatin1String("1")) return {2, 3, true, false, 0};
    if (monitor == QLatin1String("3")) return {4, 3, true, false, 0};
    if (monitor == QLatin1String("4")) return {5, 3, true, false, 0};
    return {};
}

// Only hides controls and never shows them again, so product codes other than 74 and 73 keep
// whatever visibility the form already has. 73 hides everything 74 hides except CheckEgyeb5, and
// also the tamper Contact ID row and the tamper voice slot.
void productControls(ModuleData& m) {
    FormModel& f = m.form;
    const auto inputs34Cid = {"TAVbe3", "TAVbe4", "CIDbe3", "CIDbe4", "ZONAbe3", "ZONAbe4"};
    const auto inputs34Voice = {"Label94",  "Label95",  "Edit14",       "Edit15",
                                "BitBtn10", "BitBtn11", "MediaPlayer4", "MediaPlayer5"};
    if (m.productCode == 74) {
        setVisible(f, inputs34Cid, false);
        setVisible(f, inputs34Voice, false);
        f.setVisible("CheckEgyeb5", false);
    } else if (m.productCode == 73) {
        setVisible(f, inputs34Cid, false);
        setVisible(f, {"Label136", "CIDtamper", "ZONAtamper"}, false);
        setVisible(f, inputs34Voice, false);
        setVisible(f, {"Edit19", "BitBtn15", "MediaPlayer7", "jammerKI2"}, false);
    }
}

void gridHeaders(ModuleData& m) {
    FormModel& f = m.form;
    f.setCell("StringGrid1", 0, 0, QStringLiteral("SIM"));
    f.setCell("StringGrid1", 0, 1, QStringLiteral("Telefonszám"));
    f.setCell("StringGrid1", 0, 2, QStringLiteral("Név"));
    f.setCell("StringGrid4", 0, 1, QStringLiteral("Telefonszám"));
    // Worked example: row 1 gives (0)/2 = "0", row 2 gives "0b", row 3 gives "1" and row 4 gives
    // "1b". Rows above 500 get an empty label.
    const bool pairs = m.productCode == 75; // the door-phone unit numbers its entries 0, 0b, 1, 1b ...
    // Row 0 holds the headers. The row-count bound keeps a grid with fewer than 1001 rows from
    // being written past its end.
    for (int row = 1; row <= 1000 && row < f.rowCount("StringGrid4"); ++row) {
        QString label = QString::number(row);
        if (pairs)
            label = row <= 500 ? QString::number((row - 1) / 2) + (row % 2 == 0 ? "b" : "") : QString();
        f.setCell("StringGrid4", row, 0, label);
    }
}

// Sets selection indexes only. The caller runs it just once per product opening.
void listDefaults(FormModel& f) {
    for (const char* n : {"ComboKi1", "ComboKi2", "ComboKi3", "ComboKi4"})
        f.setIndex(n, 0);
    for (const char* n : {"ComboBox1", "ComboBox2", "ComboBox3", "ComboBox4", "ComboBox9", "ComboBox10"})
        f.setIndex(n, 1);        // "01/ 24h normál bemenet"
    f.setIndex("ComboBox12", 2); // "Normál"
    f.setIndex("ComboBox13", 0);
    f.setIndex("ComboBox15", 0);
}

void serviceModes(ModuleData& m, ActivationEnv& env) {
    FormModel& f = m.form;
    m.modeValue = env.settings.read("mode");
    // An empty mode is stored as "0", so the setting exists from then on.
    if (m.modeValue.isEmpty()) {
        env.settings.write("mode", "0");
        m.modeValue = "0";
    }
    // The Admin tab is hidden first and shown again only in service mode, so leaving service mode
    // between activations hides it once more.
    f.setVisible("TabSheet37", false); // "Admin"
    const bool service = m.modeValue == kServiceMode;
    f.setVisible("CheckBox14", service);
    if (service) {
        setVisible(f,
                   {"TabSheet37", "Button6", "Button7", "Button18", "Button19", "Button24", "CheckBox1",
                    "Panel38", "Fejlesztiparancsok1", "Specialcommand1"},
                   true);
        if (env.statusWindow) env.statusWindow->setVisible("Button1", true); // "Tesztelés END"
    }
    // Specialcommand1 can be opened three ways: service mode, maker mode or the switch file. No
    // path here hides it.
    if (m.modeValue == kMakerMode) f.setVisible("Specialcommand1", true);
    if (specialFunctionsFile(env.startDir)) f.setVisible("Specialcommand1", true);
}

void voiceSlots(ModuleData& m, ActivationEnv& env, ActivationState& state) {
    // Without a start folder there is nowhere to keep the slot files; never fall back to the
    // current directory.
    if (env.startDir.isEmpty()) return;
    const QDir dir(env.startDir);
    // mkpath creates missing parent folders and succeeds if the folder already exists.
    QDir().mkpath(env.startDir);
    const QString base = dir.filePath(QStringLiteral("base.wav"));
    QFile baseFile(base);
    // base.wav is rewritten on every activation. If it cannot be opened, the file on disk stays as
    // it was.
    if (baseFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) baseFile.write(silentWave());
    baseFile.close();
    for (size_t i = 0; i < kVoiceSlots.size(); ++i) {
        const VoiceSlot& slot = kVoiceSlots[i];
        const QString path = dir.filePath(QString::fromLatin1(slot.file));
        // An existing slot file is kept and its edit shows "Internal". A missing one starts as a
        // copy of the silent base.wav.
        if (QFile::exists(path)) {
            m.form.setText(slot.edit, QStringLiteral("Internal"));
        } else {
            QFile::copy(base, path); // the player opens base.wav and saves it as the slot's file
        }
        // The path is recorded whether the file existed or was just copied.
        state.slotFiles[i] = path;
    }
}

} // namespace

// The 44-byte header plus kSilenceBytes of samples makes 844 bytes. The RIFF size, 36 + 800 = 836,
// counts everything after the "RIFF" tag and the size field itself.
QByteArray silentWave() {
    QByteArray w;
    w.append("RIFF");
    append32(w, 36 + kSilenceBytes);
    w.append("WAVEfmt ");
    append32(w, 16);   // format chunk size
    append16(w, 1);    // PCM
    append16(w, 1);    // one channel
    append32(w, 8000); // samples per second
    // 8000 samples × 1 channel × 1 byte.
    append32(w, 8000); // bytes per second
    append16(w, 1);    // block align
    append16(w, 8);    // bits per sample
    w.append("data");
    append32(w, kSilenceBytes);
    // 0x80 is the midpoint of unsigned 8-bit PCM, so every sample is silence.
    w.append(kSilenceBytes, char(0x80));
    return w;
}

void createModuleWindow(ModuleData& m) {
    m.programName = QStringLiteral("KT-SETUPER");
    m.modelNames = {"KT-LIN", "KT-ROVENS", "KT-PARVINUS", "KT-GATEWIS"};
    // Built from programName, which therefore has to be set first.
    m.registryKey = QStringLiteral("\\software\\GSM\\") + m.programName;
    // The stored seconds of outputs 1–4. outputUnitRule and storeOutputTime in the rules read and
    // write these.
    m.outputSeconds = {3, 3, 3, 3};
    m.form.setIndex("PageControl1", 0);
    for (const char* memo : {"Memo1", "Memo2", "Memo3", "Memo4", "Memo5", "Memo6"})
        m.form.setVisible(memo, true);
}

std::optional<WindowScale> activateModuleWindow(ModuleData& m, ActivationEnv& env, ActivationState& state) {
    FormModel& f = m.form;
    SettingsStore& s = env.settings;

    // 1. Search edit, program and version in status panel 4.
    f.setText("Edit21", QString());
    QStringList panels = f.items("StatusBar1");
    // Pads the list so that index 4 exists even when the status bar has fewer panels.
    while (panels.size() < 5)
        panels << QString();
    panels[4] = m.programName + " " + f.caption("Verzi1") + " " + QStringLiteral(KT_VERSION_STRING);
    f.setItems("StatusBar1", panels);

    // 2. Demonstration.
    if (m.demoMode) {
        f.setVisible("TabSheet20", true);
        f.setEnabled("Hibakeress1", true);
        f.setVisible("FirmwareDownload1", true);
    }

    // 3. Controls the product lacks. The list values are set once per product opening: a later
    // activation (after a dialog) must not overwrite what the user or a read has put there.
    productControls(m);
    // defaultsForProduct starts at 0, so the first activation for any nonzero product code counts
    // as a new opening.
    const bool newOpening = state.defaultsForProduct != m.productCode;
    if (newOpening && m.productCode == 73) f.setIndex("ComboBox16", 5);

    // 4. Demonstration extras.
    if (m.demoMode) {
        const int p = m.productCode;
        if (p == 72 || p == 75 || p == 76)
            setVisible(f, {"CheckEgyeb3", "CheckEgyeb4", "CheckEgyeb5", "CheckEgyeb6"}, true);
        if (p == 73) f.setVisible("CheckEgyeb5", true);
        setVisible(f, {"TabSheet22", "FirmwareDownload1", "Naplkiolvassa1", "rer1"}, true);
    }

    // 5. Grid headers and the numbering of the own-memory list.
    gridHeaders(m);

    // 6. Communicator type and installation date when empty.
    if (f.text("Edit6").isEmpty() && env.mainProductLabel) f.setText("Edit6", env.mainProductLabel());
    if (f.text("Edit7").isEmpty()) {
        // The now callback, when given, replaces the system clock.
        const QDateTime now = env.now ? env.now() : QDateTime::currentDateTime();
        f.setText("Edit7", now.toString(QStringLiteral("yyyy.MM.dd hh:mm:ss")));
    }

    // 7. Confirmation questions and the Contact ID table switch.
    if (s.read("Confirm") == QLatin1String("1")) {
        m.confirmationsOff = true;
        f.setChecked("Megerstkrdsektiltva1", true);
    }
    const QString contactId = s.read("ContactIdSend");
    // Empty or "1" means checked. The next line then forces it checked outside service mode, so a
    // stored "0" only shows in service mode.
    f.setChecked("CheckBox14", contactId.isEmpty() || contactId == QLatin1String("1"));
    if (s.read("mode") != kServiceMode) f.setChecked("CheckBox14", true);

    // 8. Language.
    if (env.applyLanguage) env.applyLanguage();

    // 9. Defaults of the lists.
    if (newOpening) listDefaults(f);
    // Recorded after listDefaults, so the next activation for the same product skips the defaults.
    state.defaultsForProduct = m.productCode;

    // 10. Service and maker modes.
    serviceModes(m, env);

    // 11. Version query when the engine is idle.
    if (env.startVersionQuery && !(env.commandActive && env.commandActive())) env.startVersionQuery();

    // 12. Brand permission.
    const QString company = s.read("company");
    if (company.isEmpty()) {
        s.write("company", kDefaultBrand);
        m.company = kDefaultBrand;
    } else {
        m.company = company;
    }
    // The default brand does not start with '*', so a fresh setting gives no write permission.
    m.brandWriteAllowed = m.company.startsWith('*');

    // 13. Fixed labels and menus.
    if (env.setMainProductLabel) env.setMainProductLabel(QStringLiteral("KT-LIN"));
    setVisible(f, {"Voicehvstest1", "Adathvsellenrzs1", "Help1", "SajtProfil1", "TabSheet16"}, false);
    setVisible(f, {"Contact1", "Label99"}, true);
    if (env.statusWindow) {
        env.statusWindow->setVisible("Label11", false);
        env.statusWindow->setVisible("Edit3", false);
    }

    // 14. Screen scale, once per run.
    std::optional<WindowScale> scaleNow;
    // Only the first activation of a run chooses a scale. Later calls return an empty optional,
    // while state.scale keeps the chosen value.
    if (!state.firstActivationDone) {
        state.firstActivationDone = true;
        QString monitor = s.read("monitor");
        if (monitor.isEmpty()) {
            // The stored default "2" maps to the unit scale in scaleFor.
            monitor = QStringLiteral("2");
            s.write("monitor", monitor);
        }
        state.scale = scaleFor(monitor);
        scaleNow = state.scale;
    }

    // 15. Voice slots.
    voiceSlots(m, env, state);
    return scaleNow;
}

} // namespace kt
