// Voice message upload, commands 1000 (start) and 1001 (blocks). See Voice.h.

#include "module/engine/Voice.h"

#include "form/Dialogs.h"
#include "module/config/ModuleData.h"
#include "module/config/Rules.h"
#include "module/engine/Engine.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>
#include <QTimer>
#include <array>
#include <utility>

namespace kt {

namespace {

constexpr int kMaxSends = 10; // sends of one block frame before the upload gives up
constexpr int kBlock = 256;
constexpr int kTagWindow = 256; // "data" must begin within the first 256 bytes

// End mark: payload bytes 247..249 of a block frame, bytes 253..255 of a raw block.
constexpr int kFrameEndMark = 247;
constexpr int kRawEndMark = 253;

const std::array<VoiceTargetInfo, 10> kTargets{{
    {0x100, 511}, // message 1, identifier
    {0x300, 255},
    {0x400, 255},
    {0x500, 255},
    {0x600, 255},
    {0x700, 255},
    {0x800, 255},
    {0xF00, 255},   // siren
    {0xFE0, 255},   // DTMF
    {0x2000, 4351}, // voice menu
}};

FormModel& form(Engine& e) {
    return e.module().form;
}

void gaugeStep(Engine& e) {
    FormModel& f = form(e);
    f.setValue("Gauge1", f.value("Gauge1") + 1);
    if (e.voice.progressed) e.voice.progressed();
}

// The outcome: every block sent acknowledged, no wrong counter answer, no give-up.
void report(Engine& e) {
    VoiceUpload& v = e.voice;
    if (!v.finished) return;
    const bool ok = !v.failed && !v.blockOrderError && v.blocksAcknowledged == v.blocksSent;
    QString text;
    if (v.failed)
        text = QStringLiteral("ERROR_WAV_UPload");
    else if (v.blockOrderError)
        text = e.msg("msgBadTransfer", QStringLiteral("Hibás átvitel"));
    else if (!ok)
        text = QStringLiteral("%1 / %2 acknowledged").arg(v.blocksAcknowledged).arg(v.blocksSent);
    v.finished(ok, text);
}

// Common end of an upload: file closed, command idle, players and firmware window follow.
void endUpload(Engine& e, bool hideGauge) {
    VoiceUpload& v = e.voice;
    if (v.file) v.file->close();
    v.file.reset();
    e.currentCommand = 0;
    e.setNormalRate();
    if (hideGauge) form(e).setVisible("Gauge1", false);
    if (v.reopenPlayers) v.reopenPlayers();
    if (v.forFirmware) {
        v.forFirmware = false;
        if (v.firmwareVoiceDone) v.firmwareVoiceDone();
    }
}

// The last block went out as the upload ended: its answer is still to come. Without one within the
// time the port stays open, the upload counts as not acknowledged.
void awaitFinalAck(Engine& e) {
    VoiceUpload& v = e.voice;
    v.finalAckPending = true;
    const int generation = ++v.generation;
    QTimer::singleShot(3000, &e, [&e, generation] {
        if (e.voice.generation != generation || !e.voice.finalAckPending) return;
        e.voice.finalAckPending = false;
        report(e);
    });
}

void showBadTransfer(Engine& e) {
    if (e.voice.blockOrderError)
        e.dialogs().message(e.msg("msgBadTransfer", QStringLiteral("Hibás átvitel")));
}

// --- 1000: start --------------------------------------------------------------------------------

void stepStart(Engine& e) {
    VoiceUpload& v = e.voice;
    if (e.rawBlocks()) {
        e.sendCommandFrame(0x00, 0xFA, (v.voicePage >> 8) & 0xFF, v.voicePage & 0xFF);
        e.waitTicks = 50;
        v.blockOrderError = false;
        return;
    }
    e.setNormalRate();
    v.voiceResends = 0;
    if (e.highRateAllowed(Engine::kBlockHighRateVersion)) e.sendRateSwitch();
    e.waitTicks = 5;
    e.currentCommand = 1001;
}

// Any byte is the module's go-ahead for the raw blocks.
void replyStart(Engine& e) {
    if (e.rxCount < 1) return;
    ++e.currentCommand;
    e.runCommandStep();
}

// --- 1001: block frames (firmware 8.2 and later) -------------------------------------------------

void stepBlockFrame(Engine& e) {
    VoiceUpload& v = e.voice;
    if (e.highRateAllowed(Engine::kBlockHighRateVersion) && !e.highRate()) e.setHighRate();
    const int wait = e.highRate() ? 20 : 50;
    if (v.voiceResends > 0) {
        if (++v.voiceResends > kMaxSends) {
            v.failed = true;
            form(e).setVisible("Gauge1", false);
            e.currentCommand = 0;
            e.setNormalRate();
            QString text = e.msg("msgWavUploadError", QStringLiteral("ERROR_WAV_UPload"));
            if (v.allDownload) text += QStringLiteral(" //") + form(e).caption("Button24");
            if (v.file) v.file->close();
            v.file.reset();
            if (v.reopenPlayers) v.reopenPlayers();
            if (v.forFirmware) {
                v.forFirmware = false;
                if (v.firmwareVoiceDone) v.firmwareVoiceDone();
            }
            e.dialogs().message(text);
            report(e);
            return;
        }
        e.waitTicks = wait;
        e.send(e.savedBlockFrame);
        return;
    }
    v.voiceResends = 1;
    QByteArray payload(kBlock, char(0xFF));
    const qint64 n = v.file ? v.file->read(payload.data(), kBlock) : 0;
    ++v.blocksSent;
    if (n < kBlock) {
        // Short read: the rest of the file, 0xFF after it and in the end mark. It ends the upload once
        // acknowledged: the block and its answer travel at the rate of the other blocks, and only then
        // does the port go back to the normal rate.
        for (int i = kFrameEndMark; i < kFrameEndMark + 3; ++i)
            payload[i] = char(0xFF);
        if (v.file) v.file->close();
        v.finalBlock = true;
        e.sendBlock((v.voicePage >> 8) & 0xFF, v.voicePage & 0xFF, payload);
        e.waitTicks = wait;
        return;
    }
    for (char& c : payload)
        if (c == char(0xFF)) c = char(0xFE);
    e.sendBlock((v.voicePage >> 8) & 0xFF, v.voicePage & 0xFF, payload);
    e.waitTicks = wait;
}

void replyBlockFrame(Engine& e) {
    VoiceUpload& v = e.voice;
    if (!e.acknowledgement()) {
        e.rxCount = 0;
        return;
    }
    v.voiceResends = 0;
    ++v.blocksAcknowledged;
    gaugeStep(e);
    ++v.voicePage;
    if (v.finalBlock) {
        e.rxCount = 0;
        endUpload(e, true);
        showBadTransfer(e);
        report(e);
        return;
    }
    if (--v.voiceBlocksLeft <= 0) {
        form(e).setVisible("Gauge1", false);
        e.rxCount = 0;
        endUpload(e, true);
        e.waitTicks = 10;
        report(e);
        return;
    }
    e.runCommandStep(); // the next block at once
}

// --- 1001: raw blocks (older firmware) ------------------------------------------------------------

void stepRawBlock(Engine& e) {
    VoiceUpload& v = e.voice;
    QByteArray block(kBlock, char(0xFF));
    const qint64 n = v.file ? v.file->read(block.data(), kBlock) : 0;
    ++v.blocksSent;
    if (n < kBlock) {
        for (int i = kRawEndMark; i < kBlock; ++i)
            block[i] = char(0xFF);
        e.send(block);
        e.waitTicks = 120;
        endUpload(e, true);
        showBadTransfer(e);
        awaitFinalAck(e);
        return;
    }
    for (char& c : block)
        if (c == char(0xFF)) c = char(0xFE);
    e.send(block);
    e.waitTicks = 120;
    if (--v.voiceBlocksLeft <= 0) {
        endUpload(e, true);
        e.waitTicks = 10;
        showBadTransfer(e);
        awaitFinalAck(e);
    }
}

// Each raw block is answered with one byte: the running counter from the first page's low byte.
// A wrong number is remembered and reported at the end; the upload goes on.
bool takeRawAnswer(Engine& e) {
    VoiceUpload& v = e.voice;
    if (e.rxCount < 1) return false;
    if (e.rx(0) != v.voiceAckCounter)
        v.blockOrderError = true;
    else
        ++v.blocksAcknowledged;
    v.voiceAckCounter = (v.voiceAckCounter + 1) % 256;
    e.rxCount = 0;
    return true;
}

void replyRawBlock(Engine& e) {
    if (!takeRawAnswer(e)) return;
    gaugeStep(e);
    e.waitTicks = 100;
    e.runCommandStep();
}

void step1001(Engine& e) {
    if (e.rawBlocks())
        stepRawBlock(e);
    else
        stepBlockFrame(e);
}

void reply1001(Engine& e) {
    if (e.rawBlocks())
        replyRawBlock(e);
    else
        replyBlockFrame(e);
}

// Idle: the answer to the block that ended an upload; everything else as any idle answer.
void replyIdle(Engine& e) {
    VoiceUpload& v = e.voice;
    if (v.finalAckPending) {
        const bool answered = e.rawBlocks() ? takeRawAnswer(e) : e.acknowledgement();
        if (answered) {
            if (!e.rawBlocks()) ++v.blocksAcknowledged;
            v.finalAckPending = false;
            e.rxCount = 0;
            report(e);
            return;
        }
        if (e.rxCount >= 1) e.rxCount = 0;
        return;
    }
    if (e.replyFrame()) e.resetReceive();
}

} // namespace

VoiceTargetInfo voiceTargetInfo(VoiceTarget target) {
    return kTargets[size_t(target)];
}

QString voiceSlotFileName(int slot) {
    return QStringLiteral("sound%1.wav").arg(slot);
}

QString voiceMenuFileName(const QString& languageCode) {
    if (languageCode == QLatin1String("0")) return QStringLiteral("MENU_HU.wav");
    if (languageCode == QLatin1String("4")) return QStringLiteral("MENU_IT.wav");
    return QStringLiteral("MENU_EN.wav");
}

QString voiceTargetFile(VoiceTarget target, const QString& startDir, const QString& languageCode) {
    const QDir dir(startDir);
    switch (target) {
    case VoiceTarget::Siren:
        return dir.filePath(QStringLiteral("foszirena.wav"));
    case VoiceTarget::Dtmf:
        return dir.filePath(QStringLiteral("dtmf.wav"));
    case VoiceTarget::Menu:
        return dir.filePath(voiceMenuFileName(languageCode));
    default: {
        // The players record "soundN.wav"; a "SoundN.wav" of the same slot (as the name was also
        // written on case-blind systems) serves when only that exists.
        const int slot = int(target) + 1;
        const QString lower = dir.filePath(voiceSlotFileName(slot));
        const QString upper = dir.filePath(QStringLiteral("Sound%1.wav").arg(slot));
        return !QFileInfo::exists(lower) && QFileInfo::exists(upper) ? upper : lower;
    }
    }
}

int findDataTag(const QByteArray& head) {
    const int k = int(head.left(kTagWindow + 3).indexOf("data"));
    return k >= 0 && k < kTagWindow ? k : -1;
}

std::optional<qint64> voiceAudioBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const int k = findDataTag(file.read(kTagWindow + 3));
    if (k < 0) return std::nullopt;
    return std::max<qint64>(0, file.size() - (k + 8));
}

qint64 voiceSlotBytes(VoiceTarget target) {
    return qint64(voiceTargetInfo(target).blockLimit) * kBlock;
}

QString voiceSlotRefusal(const QString& path, VoiceTarget target, const MessageLookup& msg) {
    const std::optional<qint64> audio = voiceAudioBytes(path);
    const qint64 room = voiceSlotBytes(target);
    if (!audio || *audio <= room) return {};
    const QString hungarian = QStringLiteral(
        "A hangfájl hosszabb a helyénél: %1 bájt hang, a helyen legfeljebb %2 blokk (%3 bájt) fér el");
    const QString text = messageText(msg, "msgVoiceTooLong", hungarian);
    return QStringLiteral("%1: ").arg(path) +
           text.arg(*audio).arg(voiceTargetInfo(target).blockLimit).arg(room);
}

bool startVoiceUpload(Engine& e, const QString& path, VoiceTarget target, bool forFirmware) {
    // A file longer than its place would be cut off at the block limit without a word.
    if (const QString refusal = voiceSlotRefusal(path, target, e.lookup()); !refusal.isEmpty()) {
        e.dialogs().message(refusal);
        return false;
    }
    return beginVoiceUpload(e, path, target, forFirmware);
}

bool beginVoiceUpload(Engine& e, const QString& path, VoiceTarget target, bool forFirmware) {
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        e.dialogs().message(QStringLiteral("%1: %2").arg(path, file->errorString()));
        return false;
    }
    const int k = findDataTag(file->read(kTagWindow + 3));
    if (k < 0) {
        e.dialogs().message(e.msg("msgBadFormat", QStringLiteral("Rossz formátum")));
        return false;
    }
    // The header, the "data" tag and its four-byte length: the audio starts at k + 8.
    if (!file->seek(k + 8)) {
        e.dialogs().message(QStringLiteral("%1: %2").arg(path, file->errorString()));
        return false;
    }
    VoiceUpload& v = e.voice;
    stopVoiceUpload(e);
    const VoiceTargetInfo info = voiceTargetInfo(target);
    v.file = std::move(file);
    v.voicePage = info.firstPage;
    v.voiceBlocksLeft = info.blockLimit;
    v.voiceResends = 0;
    v.blockOrderError = false;
    v.voiceAckCounter = v.voicePage % 256;
    v.forFirmware = forFirmware;
    v.blocksSent = 0;
    v.blocksAcknowledged = 0;
    v.finalAckPending = false;
    v.finalBlock = false;
    v.failed = false;
    ++v.generation;
    FormModel& f = form(e);
    if (target == VoiceTarget::Menu && f.has("PageControl1")) {
        // The "Hangok" page shows the progress.
        const QStringList sheets = tabSheetsOf(f, QStringLiteral("PageControl1"));
        if (const int i = int(sheets.indexOf(QStringLiteral("TabSheet22"))); i >= 0)
            f.setIndex("PageControl1", i);
    }
    f.setRange("Gauge1", 0, int(v.file->size() / kBlock));
    f.setValue("Gauge1", 0);
    f.setVisible("Gauge1", true);
    e.busyAtStart = e.currentCommand != 0;
    e.currentCommand = 1000;
    e.resetReceive();
    if (e.busyAtStart) e.runCommandStep();
    return true;
}

void stopVoiceUpload(Engine& e) {
    // Ends the upload fully: no open file, no flag of it left for the next upload to find.
    VoiceUpload& v = e.voice;
    const bool running = e.currentCommand == 1000 || e.currentCommand == 1001;
    if (v.file) v.file->close();
    v.file.reset();
    v.finalAckPending = false;
    v.voiceResends = 0;
    v.blockOrderError = false;
    ++v.generation;
    const bool firmware = std::exchange(v.forFirmware, false);
    if (!running) return;
    e.currentCommand = 0;
    e.setNormalRate();
    form(e).setVisible("Gauge1", false);
    if (v.reopenPlayers) v.reopenPlayers();
    if (firmware) {
        // The voice menu of a firmware download: the firmware window ends with the failure.
        v.failed = true;
        if (v.firmwareVoiceDone) v.firmwareVoiceDone();
    }
}

QString applyVoiceHeader(const QString& menuFile, const QString& headerFile) {
    QFile menu(menuFile);
    if (!menu.open(QIODevice::ReadOnly)) return QStringLiteral("%1: %2").arg(menuFile, menu.errorString());
    QByteArray wave = menu.readAll();
    menu.close();
    const int k = findDataTag(wave);
    if (k < 0) return QStringLiteral("Rossz formátum");

    QFile header(headerFile);
    if (!header.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("%1: %2").arg(headerFile, header.errorString());
    QTextStream in(&header);
    const QString bad = QStringLiteral("ERROR, hibás file");
    if (!in.readLine().startsWith(QLatin1String("HEX"))) return bad;
    QByteArray table;
    for (int i = 0; i < 128; ++i) {
        if (in.atEnd()) return bad; // a short table would leave part of the old header in place
        const QString field = in.readLine().section(';', 0, 0).left(10).trimmed();
        bool ok = false;
        const qlonglong value = field.toLongLong(&ok);
        if (!ok || value < 0 || value > 0xFFFF) return bad;
        table.append(char((value >> 8) & 0xFF));
        table.append(char(value & 0xFF));
    }
    const qsizetype at = k + 8;
    if (wave.size() < at + table.size()) wave.resize(at + table.size(), char(0x80));
    wave.replace(at, table.size(), table);
    QSaveFile out(menuFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(wave) != wave.size() || !out.commit())
        return QStringLiteral("%1: %2").arg(menuFile, out.errorString());
    return {};
}

void registerVoiceCommands(CommandTable& t) {
    t.add(0, {.step = {}, .reply = replyIdle});
    t.add(1000, {.step = stepStart, .reply = replyStart});
    t.add(1001, {.step = step1001, .reply = reply1001});
}

} // namespace kt
