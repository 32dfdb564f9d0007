// Configuration transfer: the full read ("Olvasás") and write ("Elküldés") of the configuration
// image, in pages (firmware 7.3 and later) or byte by byte (older firmware), with the Contact ID table
// of product 74 and the pages 0x3500.. that travel with the configuration. Commands 98, 100, 101,
// 102, 104, 110, 111, 112 and 114.

#include "form/Dialogs.h"
#include "form/Settings.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"
#include "module/engine/PageMap.h"

namespace kt {

namespace {

constexpr int kByteWiseVersion = 73; // below: byte-wise transfer of the basic block
constexpr int kBasicBlockBytes = 1024;
constexpr int kContactIdFirstPage = 0x3400;
constexpr int kContactIdPages = 128;
constexpr int kServerFirstPage = 0x3500;
constexpr int kServerReadEnd = 0x3504; // pages 0x3500..0x3503 are read
constexpr int kServerWritePages = 5;   // pages 0x3500..0x3504 are written
constexpr int kContactIdProgress = 131;

bool pagedWithServerBlocks(int product) {
    return product == 72 || product == 73 || product == 75 || product == 76;
}

QString clockSyncText(const Engine& e) {
    return e.msg("msgClockSyncInProgress",
                 QStringLiteral("Óra szinkronizálása a PC órájával folyamatban..."));
}

QString contactIdText(const Engine& e) {
    return e.msg("msgSendContactId", QStringLiteral("Send all ContactID code"));
}

// A read names its own step: the Contact ID tables come from the module.
QString readContactIdText(const Engine& e) {
    return e.msg("msgReadContactId", QStringLiteral("ContactID kódok olvasása..."));
}

// Outside the service mode the Contact ID table always travels with the configuration.
void applyContactIdRule(Engine& e) {
    if (e.settings().read("mode") != QLatin1String(KT_SERVICE_MODE_CODE))
        e.module().form.setChecked("CheckBox14", true);
}

bool contactIdChecked(Engine& e) {
    return e.module().form.checked("CheckBox14");
}

// The clock command ends every write.
void goToClock(Engine& e) {
    e.setPanel(3, clockSyncText(e));
    e.currentCommand = 210;
    e.runCommandStep();
}

// --- 98: the action waiting for the version answer -------------------------------------------------

void stepPendingAction(Engine& e) {
    ModuleData& m = e.module();
    if (m.pendingAction == 0) {
        m.pendingAction = 255;
        e.startRead();
    } else if (m.pendingAction == 1) {
        m.pendingAction = 255;
        e.startWrite();
    } else {
        e.currentCommand = 0;
    }
}

// --- 100: byte-wise read ---------------------------------------------------------------------------

void stepByteRead(Engine& e) {
    e.sendReadByte();
}

void replyByteRead(Engine& e) {
    auto* image = reinterpret_cast<std::uint8_t*>(e.module().imageBuffer.data());
    if (!e.acceptByteReply(image, kImageSize)) return;
    e.advanceProgress();
    if (e.bytesRemaining > 0) {
        e.runCommandStep();
    } else {
        e.currentCommand = e.followUpCommand;
        e.readComplete();
    }
}

// --- 101: byte-wise write --------------------------------------------------------------------------

void afterLastByteWritten(Engine& e) {
    ModuleData& m = e.module();
    if (m.productCode == 74 && !e.partialWrite) {
        // The Contact ID table and the server pages follow, whatever CheckBox14 says.
        e.bytesRemaining = 32;
        e.blockIndex = 0;
        e.currentCommand = 102;
        e.showProgress(kContactIdProgress, 3);
        e.setPanel(3, contactIdText(e));
        return;
    }
    e.partialWrite = false;
    goToClock(e);
}

void stepByteWrite(Engine& e) {
    if (e.bytesRemaining <= 0) { // the last bytes were reserved ones and were skipped
        afterLastByteWritten(e);
        return;
    }
    e.waitTicks = 15;
    e.sendWriteByte();
}

void replyByteWrite(Engine& e) {
    if (!e.replyFrame()) return;
    const bool echo =
        e.blockIndex >= 0 && e.blockIndex < kImageSize && e.rx(3) == e.module().byte(e.blockIndex);
    if (e.rx(0) != 0xAB || e.rx(2) != (e.byteAddress & 0xFF) || !echo) {
        e.resetReceive();
        return;
    }
    ++e.blockIndex;
    ++e.byteAddress;
    --e.bytesRemaining;
    e.resetReceive();
    if (e.bytesRemaining <= 0) {
        afterLastByteWritten(e);
        return;
    }
    e.advanceProgress();
    e.runCommandStep();
}

// --- 102 / 104: Contact ID table and server pages, written in blocks -------------------------------

// Block `blockIndex` of the memory area from `firstPage` on: block[first page high, index], the
// image page first page + index.
void stepMemoryBlock(Engine& e, int firstPage) {
    if (!e.countSend()) return;
    e.sendBlock(firstPage >> 8, e.blockIndex & 0xFF,
                e.imagePage(firstPage + e.blockIndex, int(PageArea::Memory)));
}

void stepContactIdWrite(Engine& e) {
    stepMemoryBlock(e, kContactIdFirstPage);
}

void replyContactIdWrite(Engine& e) {
    if (!e.acknowledgement()) return;
    e.advanceProgress();
    if (++e.blockIndex >= kContactIdPages) {
        e.currentCommand = 104;
        e.blockIndex = 0;
    }
    e.runCommandStep();
}

void stepServerWrite(Engine& e) {
    stepMemoryBlock(e, kServerFirstPage);
}

void replyServerWrite(Engine& e) {
    if (!e.acknowledgement()) return;
    e.advanceProgress();
    if (++e.blockIndex >= kServerWritePages) {
        goToClock(e);
        return;
    }
    e.runCommandStep();
}

// --- 110: configuration pages read -----------------------------------------------------------------

void stepPageRead(Engine& e) {
    if (!e.countSend()) return;
    e.sendPageRead(e.blockIndex);
}

void startServerRead(Engine& e) {
    e.currentCommand = 114;
    e.blockIndex = kServerFirstPage;
    e.runCommandStep();
}

void replyPageRead(Engine& e) {
    if (!e.pageAnswer()) return;
    e.storePage(e.blockIndex, int(PageArea::Configuration));
    e.advanceProgress();
    e.blockIndex += kConfigPageStep;
    if (e.blockIndex < configPageNumber(kConfigPageCount)) {
        e.runCommandStep();
        return;
    }
    const int product = e.module().productCode;
    if (pagedWithServerBlocks(product)) {
        startServerRead(e);
    } else if (product == 74) {
        e.bytesRemaining = 0;
        e.blockIndex = 0;
        if (contactIdChecked(e)) {
            e.currentCommand = 112;
            e.blockIndex = kContactIdFirstPage;
            e.showProgress(kContactIdProgress, 3);
            e.setPanel(3, readContactIdText(e));
            e.waitTicks = 0; // the next tick sends
        } else {
            startServerRead(e);
        }
    } else {
        e.readComplete();
    }
}

// --- 112 / 114: Contact ID table and server pages read (the step is 110's page read) ---------------

void replyContactIdRead(Engine& e) {
    if (!e.pageAnswer()) return;
    e.storePage(e.blockIndex, int(PageArea::Memory));
    e.advanceProgress();
    if (++e.blockIndex >= kContactIdFirstPage + kContactIdPages) {
        e.currentCommand = 114;
        e.blockIndex = kServerFirstPage;
    }
    e.runCommandStep();
}

void replyServerRead(Engine& e) {
    if (!e.pageAnswer()) return;
    e.storePage(e.blockIndex, int(PageArea::Memory));
    e.advanceProgress();
    if (++e.blockIndex < kServerReadEnd) {
        e.runCommandStep();
        return;
    }
    e.readComplete();
}

// --- 111: configuration pages write ----------------------------------------------------------------

void stepPageWrite(Engine& e) {
    if (!e.countSend()) return;
    e.sendBlock(0x00, configPageNumber(e.blockIndex),
                e.imagePage(configPageNumber(e.blockIndex), int(PageArea::Configuration)));
}

void replyPageWrite(Engine& e) {
    if (!e.acknowledgement()) return;
    e.advanceProgress();
    if (++e.blockIndex < kConfigPageCount) {
        e.runCommandStep();
        return;
    }
    e.errorCount = 0;
    const int product = e.module().productCode;
    if (pagedWithServerBlocks(product)) {
        e.currentCommand = 104;
        e.blockIndex = 0;
        e.runCommandStep();
    } else if (product == 74) {
        if (e.partialWrite) {
            e.partialWrite = false;
            goToClock(e);
            return;
        }
        e.bytesRemaining = 0;
        e.blockIndex = 0;
        if (contactIdChecked(e)) {
            e.currentCommand = 102;
            e.showProgress(kContactIdProgress, 3);
            e.setPanel(3, contactIdText(e));
            e.waitTicks = 0; // the next tick sends
        } else {
            e.currentCommand = 104;
            e.runCommandStep();
        }
    } else {
        // Other products carry no server pages: the write ends here and the clock is set on its own.
        e.setTransferButtonsEnabled(true);
        e.hideProgress();
        e.currentCommand = 0;
        e.waitTicks = 2;
        e.startClockSync();
    }
}

} // namespace

void registerConfigTransferCommands(CommandTable& t) {
    t.add(98, {.step = stepPendingAction, .reply = {}});
    t.add(100, {.step = stepByteRead, .reply = replyByteRead});
    t.add(101, {.step = stepByteWrite, .reply = replyByteWrite});
    t.add(102, {.step = stepContactIdWrite, .reply = replyContactIdWrite});
    t.add(104, {.step = stepServerWrite, .reply = replyServerWrite});
    t.add(110, {.step = stepPageRead, .reply = replyPageRead});
    t.add(111, {.step = stepPageWrite, .reply = replyPageWrite});
    t.add(112, {.step = stepPageRead, .reply = replyContactIdRead});
    t.add(114, {.step = stepPageRead, .reply = replyServerRead});
}

void Engine::readComplete() {
    ModuleData& m = module();
    currentCommand = 0;
    if (decodeImage) decodeImage(m);
    if (m.form.has("KI2SECMIN")) m.form.setIndex("KI2SECMIN", 0);
    finishTransfer(true, msg("msgReadAllDone", QStringLiteral("Összes adat kiolvasása sikeres!")));
    emit fullReadDone();
}

void Engine::startRead() {
    ModuleData& m = module();
    applyContactIdRule(*this);
    m.imageBuffer.fill('\0');
    setPanel(3, msg("msgReadAllInProgress", QStringLiteral("Összes adat kiolvasása folyamatban...")));
    readBank = 0;
    setTransferButtonsEnabled(false);
    busyAtStart = currentCommand != 0;
    int maximum;
    if (m.firmwareVersion < kByteWiseVersion) {
        currentCommand = 100;
        byteAddress = 0;
        bytesRemaining = kBasicBlockBytes;
        followUpCommand = 0;
        blockIndex = 0;
        resetReceive();
        maximum = kBasicBlockBytes;
    } else {
        currentCommand = 110;
        blockIndex = 0;
        errorCount = 0;
        resetReceive();
        waitTicks = 2;
        maximum = 10;
    }
    showProgress(maximum, 0, false);
    if (busyAtStart && portActive) runCommandStep(); // else the next tick opens the port and sends
}

void Engine::startWrite() {
    ModuleData& m = module();
    applyContactIdRule(*this);
    if (!m.confirmationsOff &&
        !dialogs().question(
            msg("msgConfirmSend", QStringLiteral("Biztosan el akarja küldeni az adatokat?")))) {
        if (currentCommand == 98) currentCommand = 0;
        return;
    }
    setPanel(3, msg("msgSendAllInProgress", QStringLiteral("Összes adat elküldése folyamatban...")));
    clockSyncOnly = false;
    partialWrite = false; // a full write always carries the Contact ID table of product 74
    if (beforeEncode) beforeEncode();
    readBank = 0;
    busyAtStart = currentCommand != 0;
    if (encodeImage) encodeImage(m);
    fullWrite = true;
    sentImage = verifyAfterWrite ? m.imageBuffer : QByteArray();
    followUpCommand = 0;
    int maximum;
    if (m.firmwareVersion < kByteWiseVersion) {
        currentCommand = 101;
        byteAddress = 0;
        bytesRemaining = kBasicBlockBytes;
        maximum = kBasicBlockBytes;
    } else {
        waitTicks = 2;
        currentCommand = 111;
        maximum = 10;
    }
    blockIndex = 0;
    errorCount = 0;
    resetReceive();
    setTransferButtonsEnabled(false);
    showProgress(maximum, 0);
    if (busyAtStart && portActive) runCommandStep(); // else the next tick opens the port and sends
}

void Engine::startPstnSend() {
    ModuleData& m = module();
    if (encodeImage) encodeImage(m);
    partialWrite = true;
    fullWrite = false;
    clockSyncOnly = false;
    readBank = 0;
    busyAtStart = currentCommand != 0;
    currentCommand = 101;
    byteAddress = 94;
    blockIndex = 94;
    bytesRemaining = 2;
    followUpCommand = 0;
    resetReceive();
    showProgress(2, 0);
    if (busyAtStart && portActive) runCommandStep(); // else the next tick opens the port and sends
}

} // namespace kt
