// Verify after write: once the clock command has ended a full write, the pages just written are read
// back and compared with what was sent. Commands 140 (page read-back, page firmware) and 141 (byte
// read-back of the basic block, firmware before 7.3). The read-back lands in a copy of the sent image,
// never in imageBuffer, so the settings on screen stay as they were sent.
//
// What is read back is what the write sent: the seven configuration pages (or the 1024 bytes of the
// byte-wise write), the Contact ID table of product 74 when it travelled, and the server pages
// 0x3500..0x3504. Older firmware is only read byte by byte, as its own read does, so there only the
// basic block is compared.

#include "form/Settings.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"
#include "module/engine/PageMap.h"
#include "module/engine/VerifyEnd.h"

#include <algorithm>

namespace kt {

namespace {

constexpr int kByteWiseVersion = 73;
constexpr int kBasicBlockBytes = 1024;
constexpr int kContactIdFirstPage = 0x3400;
constexpr int kContactIdPages = 128;
constexpr int kServerFirstPage = 0x3500;
constexpr int kServerWritePages = 5;

// Configuration pages are numbered 0x00..0x60; every other page the write sends lies far above.
int offsetOf(int page) {
    return page <= configPageNumber(kConfigPageCount - 1) ? imageOffsetOfPage(page, PageArea::Configuration)
                                                          : imageOffsetOfPage(page, PageArea::Memory);
}

// Bytes the module keeps for itself: never compared.
bool moduleOwned(const ModuleData& m, int address) {
    return address == 75 || address == 254 || address == 255 ||
           (address >= 384 && address <= 399 && !m.brandWriteAllowed);
}

QList<int> pagesWritten(Engine& e) {
    const ModuleData& m = e.module();
    QList<int> pages;
    if (m.firmwareVersion < kByteWiseVersion) return pages;
    for (int block = 0; block < kConfigPageCount; ++block)
        pages << configPageNumber(block);
    const int p = m.productCode;
    if (p == 74 && m.form.checked("CheckBox14"))
        for (int i = 0; i < kContactIdPages; ++i)
            pages << kContactIdFirstPage + i;
    if (p >= 72 && p <= 76)
        for (int i = 0; i < kServerWritePages; ++i)
            pages << kServerFirstPage + i;
    return pages;
}

void finishVerify(Engine& e) {
    ModuleData& m = e.module();
    e.currentCommand = 0;
    e.verifyMismatches.clear();
    const qsizetype size = std::min(e.sentImage.size(), e.readBackImage.size());
    for (int a = 0; a < size; ++a) {
        if (e.readBackImage[a] == e.sentImage[a]) continue;
        if (moduleOwned(m, a)) {
            e.readBackImage[a] = e.sentImage[a];
            continue;
        }
        e.verifyMismatches << a;
    }
    e.fullWrite = false;
    if (e.verifyMismatches.isEmpty()) {
        e.finishTransfer(true, e.msg("msgVerifyDone",
                                     QStringLiteral("Adatküldés sikeres, visszaolvasva és ellenőrizve!")));
        emit e.fullWriteDone();
        return;
    }
    finishVerifyMismatch(e);
}

// --- 140: pages read back --------------------------------------------------------------------------

void stepVerifyPage(Engine& e) {
    if (e.verifyPages.isEmpty()) {
        finishVerify(e);
        return;
    }
    if (!e.countSend()) return;
    e.sendPageRead(e.verifyPages.first());
}

void replyVerifyPage(Engine& e) {
    if (!e.pageAnswer() || e.verifyPages.isEmpty()) return;
    const int offset = offsetOf(e.verifyPages.takeFirst());
    if (offset >= 0 && offset + kPageSize <= e.readBackImage.size())
        std::copy(e.rxBuffer.cbegin(), e.rxBuffer.cbegin() + kPageSize, e.readBackImage.begin() + offset);
    e.advanceProgress();
    if (e.verifyPages.isEmpty())
        finishVerify(e);
    else
        e.runCommandStep();
}

// --- 141: basic block read back byte by byte --------------------------------------------------------

void stepVerifyByte(Engine& e) {
    e.sendReadByte();
}

void replyVerifyByte(Engine& e) {
    auto* target = reinterpret_cast<std::uint8_t*>(e.readBackImage.data());
    if (!e.acceptByteReply(target, int(e.readBackImage.size()))) return;
    e.advanceProgress();
    if (e.bytesRemaining > 0) {
        e.runCommandStep();
    } else if (e.verifyPages.isEmpty()) {
        finishVerify(e);
    } else {
        e.currentCommand = 140;
        e.errorCount = 0;
        e.runCommandStep();
    }
}

} // namespace

void registerWriteVerifyCommands(CommandTable& t) {
    t.add(140, {.step = stepVerifyPage, .reply = replyVerifyPage});
    t.add(141, {.step = stepVerifyByte, .reply = replyVerifyByte});
}

void finishVerifyMismatch(Engine& e) {
    e.finishTransfer(false, e.msg("msgVerifyFailed",
                                  QStringLiteral("HIBA: a modul nem azt tárolta, amit elküldtünk! Eltérő "
                                                 "bájtok: %1"))
                                .arg(e.verifyMismatches.size()));
    emit e.verifyFailed();
}

void Engine::writeComplete() {
    const QString done = msg("msgSendDone", QStringLiteral("Adatküldés sikeres!"));
    if (!fullWrite) {
        finishTransfer(true, done);
        return;
    }
    if (verifyAfterWrite && !sentImage.isEmpty()) {
        startVerify();
        return;
    }
    fullWrite = false;
    finishTransfer(true, done);
    emit fullWriteDone();
}

void Engine::startVerify() {
    ModuleData& m = module();
    readBackImage = sentImage;
    verifyMismatches.clear();
    verifyPages = pagesWritten(*this);
    readBank = 0;
    errorCount = 0;
    resetReceive();
    setPanel(3, msg("msgVerifyRunning", QStringLiteral("Elküldött adatok visszaolvasása és ellenőrzése...")));
    setTransferButtonsEnabled(false);
    if (m.firmwareVersion < kByteWiseVersion) {
        currentCommand = 141;
        byteAddress = 0;
        blockIndex = 0;
        bytesRemaining = kBasicBlockBytes;
        showProgress(kBasicBlockBytes);
    } else {
        currentCommand = 140;
        showProgress(int(verifyPages.size()));
    }
    runCommandStep();
}

} // namespace kt
