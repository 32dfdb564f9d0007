/*
 * Wires the voice page's form names to handlers through actions() and sends each upload through
 * startVoiceUpload, with a file path taken from a slot's path field or the start folder. "ALL
 * download" is a step machine run by Timer6: each tick starts one transfer and sets the next step,
 * and ticks that find a progress bar visible wait. Recording runs a Timer5 countdown that stops
 * every recorder and saves the recording slot, which writes kInternal into its path field. The
 * engine's reopenPlayers callback is bound here, so after an upload the players are only
 * re-enabled.
 */
#include "windows/VoicePage.h"

#include "form/Dialogs.h"
#include "form/FormModel.h"
#include "module/config/ModuleData.h"
#include "module/config/Rules.h"
#include "module/engine/Engine.h"
#include "module/engine/Voice.h"
#include "windows/AudioDevice.h"

#include <QDir>
#include <QFileInfo>
#include <array>

namespace kt {

namespace {

// The path field text meaning "the slot's own recording in the start folder". saveRecording writes
// it, and uploadSlot and play read it.
const QString kInternal = QStringLiteral("Internal");

// Upload buttons of each slot (some slots have several, on different pages).
const std::array<QStringList, VoicePage::kSlots> kUploadButtons{{
    {"BitBtn9"},
    {"Button8", "Button13", "BitBtn13"},
    {"Button9", "BitBtn12", "Button15"},
    {"Button10", "BitBtn11", "Button16"},
    {"Button11", "BitBtn10", "Button17"},
    {"BitBtn14"},
    {"BitBtn15"},
}};

// Slots count from 1 and the rule list from 0, so slot 1 reads entry 0. An out-of-range slot gets
// an empty name from QList::value.
QString slotEdit(int slot) {
    return EditingRules::voiceSlotEdits().value(slot - 1);
}

} // namespace

VoicePage::VoicePage(ModuleData& data, Engine& engine, Dialogs& dialogs, AudioDevice& audio, QString startDir,
                     std::function<QString()> languageCode, QObject* parent)
    : QObject(parent), m_data(data), m_form(data.form), m_engine(engine), m_dialogs(dialogs), m_audio(audio),
      m_startDir(std::move(startDir)), m_language(std::move(languageCode)) {
    m_timer5.setInterval(1000);
    m_timer6.setInterval(1000);
    connect(&m_timer5, &QTimer::timeout, this, &VoicePage::countdownTick);
    connect(&m_timer6, &QTimer::timeout, this, &VoicePage::allDownloadTick);
    m_engine.voice.reopenPlayers = [this] { reopenPlayers(); };
    // A player's stop and record buttons show and hide with it (the product hides some slots).
    connect(&m_form, &FormModel::changed, this, [this](const QString& name) {
        // "MediaPlayer" has 11 characters, so only "MediaPlayerN" with a single digit passes. The
        // visibility changes made below on "…Stop" and "…Record" fail this test and do not
        // re-enter the handler.
        if (!name.startsWith(QLatin1String("MediaPlayer")) || name.size() != 12) return;
        for (const char* part : {"Stop", "Record"})
            if (m_form.has(name + part)) m_form.setVisible(name + part, m_form.visible(name));
    });
}

QString VoicePage::playerName(int slot) {
    return QStringLiteral("MediaPlayer%1").arg(slot);
}

QList<std::pair<QString, std::function<void()>>> VoicePage::actions() {
    QList<std::pair<QString, std::function<void()>>> a;
    for (int slot = 1; slot <= kSlots; ++slot) {
        // kUploadButtons is indexed from 0. Every button listed for a slot starts the same upload.
        for (const QString& b : kUploadButtons[size_t(slot - 1)])
            a.append({b, [this, slot] { uploadSlot(slot); }});
        a.append({playerName(slot), [this, slot] { play(slot); }});
        a.append({playerName(slot) + "Stop", [this, slot] { stop(slot); }});
        a.append({playerName(slot) + "Record", [this, slot] { record(slot); }});
    }
    a.append({"Button7", [this] { uploadSiren(); }});
    a.append({"Button18", [this] { uploadDtmf(); }});
    a.append({"HANG_SEND", [this] { uploadMenu(); }});
    a.append({"VoiceMENUdownload1", [this] { uploadMenu(); }});
    a.append({"Button24", [this] { startAllDownload(); }});
    a.append({"VOICEfejlccszerkeszt1", [this] { editHeader(); }});
    return a;
}

void VoicePage::message(const QString& text) {
    m_dialogs.message(text);
}

QString VoicePage::slotFile(int slot) const {
    return QDir(m_startDir).filePath(QStringLiteral("sound%1.wav").arg(slot));
}

QString VoicePage::menuFile() const {
    // Without a language callback the menu file is looked up with code "0".
    return voiceTargetFile(VoiceTarget::Menu, m_startDir, m_language ? m_language() : QStringLiteral("0"));
}

// --- uploads --------------------------------------------------------------------------------------

bool VoicePage::uploadSlot(int slot) {
    if (slot < 1 || slot > kSlots) return false;
    const QString field = m_form.text(slotEdit(slot));
    if (field.isEmpty()) return false;
    m_audio.stop(slot); // the player lets go of its file
    const QString path =
        field == kInternal ? voiceTargetFile(VoiceTarget(slot - 1), m_startDir, QString()) : field;
    // Clears the flag that startAllDownload sets, so a slot upload runs as a single transfer.
    m_engine.voice.allDownload = false;
    return startVoiceUpload(m_engine, path, VoiceTarget(slot - 1));
}

bool VoicePage::uploadSiren() {
    return startVoiceUpload(m_engine, voiceTargetFile(VoiceTarget::Siren, m_startDir, QString()),
                            VoiceTarget::Siren);
}

bool VoicePage::uploadDtmf() {
    return startVoiceUpload(m_engine, voiceTargetFile(VoiceTarget::Dtmf, m_startDir, QString()),
                            VoiceTarget::Dtmf);
}

bool VoicePage::uploadMenu(bool forFirmware) {
    return startVoiceUpload(m_engine, menuFile(), VoiceTarget::Menu, forFirmware);
}

// --- ALL download ---------------------------------------------------------------------------------

void VoicePage::startAllDownload() {
    // Step 1 makes the first tick, one second later, start the configuration write.
    m_allStep = 1;
    m_engine.voice.allDownload = true;
    m_timer6.start();
}

void VoicePage::allDownloadTick() {
    if (m_allStep == 0) {
        m_timer6.stop();
        return;
    }
    // A transfer still running (its progress bar shown) is waited for.
    if (m_form.visible("kijelzo") || m_form.visible("Gauge1")) return;
    // Each step sets the next step before starting its transfer. The following tick then waits
    // until that transfer's progress bar is hidden. With CheckBox1 unchecked, ticks 1 to 3 start
    // the write, DTMF and the siren, and tick 4 falls through to the reset.
    switch (m_allStep) {
    case 1:
        m_form.setCaption("Button24", QStringLiteral("1_main"));
        m_allStep = 2;
        m_engine.startWrite();
        break;
    case 2:
        m_form.setCaption("Button24", QStringLiteral("2_DTMF"));
        m_allStep = 3;
        // Gauge1 is shown first so the next tick waits for the DTMF transfer. If the upload does
        // not start, it is hidden again so the sequence can go on.
        m_form.setVisible("Gauge1", true);
        if (!uploadDtmf()) m_form.setVisible("Gauge1", false);
        break;
    case 3:
        m_form.setCaption("Button24", QStringLiteral("3_Sziréna"));
        m_allStep = 4;
        uploadSiren();
        break;
    case 4:
        m_allStep = 5;
        // When the menu box is unchecked there is nothing to send, so the step ends the run at
        // once.
        if (m_form.checked("CheckBox1")) {
            m_form.setCaption("Button24", QStringLiteral("4_Hangmenü"));
            uploadMenu();
            break;
        }
        [[fallthrough]];
    default:
        m_form.setCaption("Button24", QStringLiteral("ALL download"));
        m_allStep = 0;
        m_engine.voice.allDownload = false;
        m_timer6.stop();
        break;
    }
}

// --- header editor --------------------------------------------------------------------------------

void VoicePage::editHeader() {
    const QString header =
        m_dialogs.openFileName(QStringLiteral("fejléc file (*.csv)"), QStringLiteral("csv"));
    if (header.isEmpty()) return;
    // The header is applied to the menu file for the current language. A non-empty result is an
    // error text and is shown.
    const QString error = applyVoiceHeader(menuFile(), header);
    if (!error.isEmpty()) message(error);
}

// --- media players --------------------------------------------------------------------------------

void VoicePage::setPlayersEnabled(bool enabled, int except) {
    for (int slot = 1; slot <= kSlots; ++slot) {
        // The excepted slot stays enabled so that its stop button can end its own recording.
        const bool on = enabled || slot == except;
        for (const QString& n : {playerName(slot), playerName(slot) + "Stop", playerName(slot) + "Record"})
            if (m_form.has(n)) m_form.setEnabled(n, on);
    }
}

void VoicePage::play(int slot) {
    QString file = slotFile(slot);
    const QString field = m_form.text(slotEdit(slot));
    // Slot 1 plays a chosen file as chosen; the others play their own recording.
    if (slot == 1 && !field.isEmpty() && field != kInternal) file = field;
    if (const QString error = m_audio.play(slot, file); !error.isEmpty()) message(error);
}

void VoicePage::stop(int slot) {
    setPlayersEnabled(false, slot);
    m_form.setVisible("Label166", false);
    // Read before stop(), since stopping ends the recording state.
    const bool wasRecording = m_audio.recording(slot);
    m_audio.stop(slot);
    if (wasRecording) {
        saveRecording(slot);
        m_timer5.stop();
    }
    setPlayersEnabled(true);
}

void VoicePage::record(int slot) {
    setPlayersEnabled(false, slot);
    m_audio.stop(slot);
    // Without a recording of its own the slot starts from the silent template.
    const QString base = QDir(m_startDir).filePath(QStringLiteral("base.wav"));
    // The template is copied only when the slot has no file yet, so an existing recording is never
    // replaced by it.
    if (!QFileInfo::exists(slotFile(slot)) && QFileInfo::exists(base)) QFile::copy(base, slotFile(slot));
    if (const QString error = m_audio.startRecording(slot, slotFile(slot)); !error.isEmpty()) {
        setPlayersEnabled(true);
        message(error);
        return;
    }
    // The seconds shown in Label166. Slot 1 gets 16 and the others get 8.
    m_countdown = slot == 1 ? 16 : 8;
    m_form.setCaption("Label166", QString::number(m_countdown));
    m_form.setVisible("Label166", true);
    m_timer5.start();
}

void VoicePage::countdownTick() {
    // Pre-decrement: from 8 the labels show 7 down to 2, and the seventh tick reaches 1 and ends
    // the recording. Slot 1 ends on the fifteenth tick.
    if (--m_countdown > 1) {
        m_form.setCaption("Label166", QString::number(m_countdown));
        return;
    }
    m_timer5.stop();
    m_form.setVisible("Label166", false);
    for (int slot = 1; slot <= kSlots; ++slot) {
        const bool wasRecording = m_audio.recording(slot);
        m_audio.stop(slot);
        // Only the slot left enabled by record(), the one recording, is saved. Any other recorder
        // is just stopped.
        if (wasRecording && m_form.enabled(playerName(slot))) saveRecording(slot);
    }
    setPlayersEnabled(true);
}

void VoicePage::saveRecording(int slot) {
    // On failure the path field keeps its old text, so the slot does not switch to its own
    // recording.
    if (const QString error = m_audio.finishRecording(slot); !error.isEmpty()) {
        message(error);
        return;
    }
    m_form.setText(slotEdit(slot), kInternal);
}

void VoicePage::reopenPlayers() {
    // The players hold no file between sounds (each play opens its file), so there is nothing to
    // reopen; they only become usable again.
    setPlayersEnabled(true);
}

} // namespace kt
