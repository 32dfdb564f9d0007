// Live transfers: a list of pages or single bytes read from the module, or written to it and read back
// (commands 150 read, 151 write, 152 read-back). What moves is chosen in the configuration data
// (LiveChange.h); here each unit goes with the frames the full transfers use: a page read
// [0x00, 0xF7, low, high] or a block frame for a page, a byte read or a byte write (function 1) for a
// byte. A write never sends anything but the listed units; the read-back lands in readBackImage,
// never in imageBuffer, and compares every written byte but those the module keeps for itself.

#include "module/config/ImageCodec.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"
#include "module/engine/VerifyEnd.h"

#include <algorithm>

namespace kt {

namespace {

constexpr int kReadCommand = 150;
constexpr int kWriteCommand = 151;
constexpr int kReadBackCommand = 152;

// The unit on the line and where its bytes go.
const MemoryUnit& current(const Engine& e) {
    return e.liveUnits.first();
}

void startUnit(Engine& e) {
    e.errorCount = 0;
    e.resetReceive();
    e.runCommandStep();
}

// --- 150 / 152: read ---------------------------------------------------------------------------------

QByteArray& readTarget(Engine& e) {
    return e.currentCommand == kReadBackCommand ? e.readBackImage : e.module().imageBuffer;
}

void stepRead(Engine& e) {
    if (e.liveUnits.isEmpty()) return;
    const MemoryUnit& u = current(e);
    if (!e.countSend()) return;
    if (u.isPage()) {
        e.sendPageRead(u.number);
    } else {
        e.byteAddress = e.blockIndex = u.number;
        e.bytesRemaining = 1;
        e.sendReadByte();
    }
}

void finishVerify(Engine& e);

void unitRead(Engine& e) {
    e.liveUnits.removeFirst();
    e.advanceProgress();
    if (!e.liveUnits.isEmpty()) {
        startUnit(e);
        return;
    }
    if (e.currentCommand == kReadBackCommand) {
        finishVerify(e);
        return;
    }
    e.currentCommand = 0;
    e.finishTransfer(true, e.msg("msgLiveReadDone", QStringLiteral("Beállítások kiolvasva.")));
}

void replyRead(Engine& e) {
    if (e.liveUnits.isEmpty()) return;
    const MemoryUnit u = current(e);
    QByteArray& target = readTarget(e);
    if (u.isPage()) {
        if (!e.pageAnswer()) return;
        if (u.offset + u.size <= target.size())
            std::copy(e.rxBuffer.cbegin(), e.rxBuffer.cbegin() + u.size, target.begin() + u.offset);
    } else if (!e.acceptByteReply(reinterpret_cast<std::uint8_t*>(target.data()), int(target.size()))) {
        return;
    }
    unitRead(e);
}

// --- 151: write ----------------------------------------------------------------------------------------

void stepWrite(Engine& e) {
    if (e.liveUnits.isEmpty()) return;
    const MemoryUnit& u = current(e);
    if (!e.countSend()) return;
    if (u.isPage()) {
        e.sendBlock(u.number >> 8, u.number & 0xFF, e.module().imageBuffer.mid(u.offset, u.size));
    } else {
        e.waitTicks = 15; // as the byte-wise write waits
        e.byteAddress = e.blockIndex = u.number;
        e.sendCommandFrame((u.number >> 8) & 0xFF, 0x01, u.number & 0xFF, e.module().byte(u.number));
    }
}

void startReadBack(Engine& e);

void replyWrite(Engine& e) {
    if (e.liveUnits.isEmpty()) return;
    const MemoryUnit u = current(e);
    if (u.isPage()) {
        if (!e.acknowledgement()) return;
    } else {
        if (!e.replyFrame()) return;
        if (e.rx(0) != 0xAB || e.rx(2) != (u.number & 0xFF) || e.rx(3) != e.module().byte(u.number)) {
            e.resetReceive();
            return;
        }
        e.answerTaken();
    }
    e.liveWritten << u;
    e.liveUnits.removeFirst();
    e.advanceProgress();
    if (!e.liveUnits.isEmpty()) {
        startUnit(e);
    } else if (e.liveReadBack) {
        startReadBack(e);
    } else {
        e.currentCommand = 0;
        e.finishTransfer(true, e.liveDoneText());
        emit e.liveWriteDone();
    }
}

// Firmware that moves its basic block byte by byte cannot read pages back: only its bytes are
// compared, as after a full write.
void startReadBack(Engine& e) {
    const bool bytesOnly = e.module().firmwareVersion < 73;
    e.liveUnits.clear();
    for (const MemoryUnit& u : e.liveWritten)
        if (!(bytesOnly && u.isPage())) e.liveUnits << u;
    e.readBackImage = e.sentImage;
    e.verifyMismatches.clear();
    e.setPanel(
        3, e.msg("msgVerifyRunning", QStringLiteral("Elküldött adatok visszaolvasása és ellenőrzése...")));
    e.showProgress(int(e.liveUnits.size()));
    e.currentCommand = kReadBackCommand;
    if (e.liveUnits.isEmpty()) {
        finishVerify(e);
        return;
    }
    startUnit(e);
}

void finishVerify(Engine& e) {
    const ModuleData& m = e.module();
    e.currentCommand = 0;
    e.verifyMismatches.clear();
    for (const MemoryUnit& u : e.liveWritten)
        for (int a = u.offset; a < u.offset + u.size && a < e.readBackImage.size(); ++a) {
            if (e.readBackImage[a] == e.sentImage[a]) continue;
            if (a < 0x700 && moduleKeepsByte(a, m.brandWriteAllowed)) {
                e.readBackImage[a] = e.sentImage[a];
                continue;
            }
            e.verifyMismatches << a;
        }
    if (e.verifyMismatches.isEmpty()) {
        e.finishTransfer(true, e.liveDoneText());
        emit e.liveWriteDone();
        return;
    }
    finishVerifyMismatch(e);
}

} // namespace

void registerLiveTransferCommands(CommandTable& t) {
    t.add(kReadCommand, {.step = stepRead, .reply = replyRead});
    t.add(kWriteCommand, {.step = stepWrite, .reply = replyWrite});
    t.add(kReadBackCommand, {.step = stepRead, .reply = replyRead});
}

QString Engine::liveDoneText() const {
    const int pages = int(std::count_if(liveWritten.cbegin(), liveWritten.cend(),
                                        [](const MemoryUnit& u) { return u.isPage(); }));
    const int bytes = int(liveWritten.size()) - pages;
    if (bytes == 0)
        return msg("msgLivePagesWritten", QStringLiteral("Változások elküldve: %1 lap írva.")).arg(pages);
    return msg("msgLiveBytesWritten", QStringLiteral("Változások elküldve: %1 lap és %2 bájt írva."))
        .arg(pages)
        .arg(bytes);
}

void Engine::startLiveRead(const QList<MemoryUnit>& units) {
    ModuleData& m = module();
    ensureImageSize(m);
    liveUnits = units;
    liveWritten.clear();
    readBank = 0;
    busyAtStart = currentCommand != 0;
    currentCommand = kReadCommand;
    setPanel(3, msg("msgLiveReadRunning", QStringLiteral("Beállítások olvasása...")));
    setTransferButtonsEnabled(false);
    showProgress(int(units.size()), 0, false);
    errorCount = 0;
    resetReceive();
    waitTicks = 0;
    if (units.isEmpty()) {
        currentCommand = 0;
        finishTransfer(true, msg("msgLiveReadDone", QStringLiteral("Beállítások kiolvasva.")));
        return;
    }
    if (portActive) runCommandStep(); // at once on an open line, else the next tick opens it and sends
}

void Engine::startLiveWrite(const QList<MemoryUnit>& units, bool readBack) {
    ModuleData& m = module();
    liveReadBack = readBack;
    verifyMismatches.clear();
    ensureImageSize(m);
    liveUnits = units;
    liveWritten.clear();
    sentImage = m.imageBuffer;
    readBank = 0;
    fullWrite = false;
    busyAtStart = currentCommand != 0;
    currentCommand = kWriteCommand;
    setPanel(3, msg("msgLiveWriteRunning", QStringLiteral("Változások küldése...")));
    setTransferButtonsEnabled(false);
    showProgress(int(units.size()));
    errorCount = 0;
    resetReceive();
    waitTicks = 0;
    if (units.isEmpty()) {
        currentCommand = 0;
        finishTransfer(true, liveDoneText());
        emit liveWriteDone();
        return;
    }
    if (portActive) runCommandStep(); // at once on an open line, else the next tick opens it and sends
}

} // namespace kt
