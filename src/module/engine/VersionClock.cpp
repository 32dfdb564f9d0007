// The firmware version query (command 99) with the version answer that opens the window for the
// module, and the clock command (210) that sets the module clock from the PC clock.

#include "form/Dialogs.h"
#include "link/Frame.h"
#include "module/config/ModuleData.h"
#include "module/engine/Engine.h"

namespace kt {

namespace {

// Splits the stored version into tens and units, so 82 becomes "8.2".
QString versionDigits(int v) {
    return QStringLiteral("%1.%2").arg(v / 10).arg(v % 10);
}

// The 0xFE sent here is the byte that replyVersion expects at position 2 of the answer.
void stepVersion(Engine& e) {
    e.setNormalRate();
    e.sendCommandFrame(0x00, 0x00, 0xFE, 0x00);
    e.setPanel(3, e.msg("msgGsmCheck", QStringLiteral("GSM ellenőrzése")));
}

void versionAnswer(Engine& e) {
    ModuleData& m = e.module();
    // A byte 3 of 10 or less leaves the stored firmware version unchanged.
    if (e.rx(3) > 10) m.firmwareVersion = e.rx(3);
    e.rxCount = 0;
    e.currentCommand = 0;
    e.setPanel(3, QString());
    e.setPanel(2, QStringLiteral("Firmware: ") + versionDigits(m.firmwareVersion));
    // The panel already shows the received version; only afterwards does a version below 70 with
    // device setting "ALL" become 90 for the later checks.
    if (m.firmwareVersion < 70 && e.deviceSetting == QLatin1String("ALL")) m.firmwareVersion = 90;
    e.setTransferButtonsEnabled(true);
    if (e.versionFromMenu) {
        e.versionFromMenu = false;
        e.versionMessagePending = true;
    }
    if (e.versionGating) e.versionGating();
    const int p = m.productCode;
    // Stays false when newestFirmware is unset or the product lies outside 72..75.
    e.newFirmwareAvailable =
        p >= 72 && p <= 75 && e.newestFirmware && m.firmwareVersion < e.newestFirmware(p);
    // Only pending actions 0 and 1 go on with command 98; any other value leaves the command idle.
    if (m.pendingAction == 0 || m.pendingAction == 1) e.currentCommand = 98;
    emit e.versionReceived(m.firmwareVersion);
}

// Any frame other than 0xAB at byte 0 and 0xFE at byte 2 is dropped and reception starts over.
void replyVersion(Engine& e) {
    if (!e.replyFrame()) return;
    if (e.rx(0) == 0xAB && e.rx(2) == 0xFE)
        versionAnswer(e);
    else
        e.resetReceive();
}

void stepClock(Engine& e) {
    e.send(Engine::clockFrame(e.clock()));
    e.waitTicks = 20;
}

void replyClock(Engine& e) {
    if (!e.replyFrame()) return;
    // The module confirms the clock with exactly AB AA 00 00.
    if (e.rx(0) != 0xAB || e.rx(1) != 0xAA || e.rx(2) != 0x00 || e.rx(3) != 0x00) {
        e.resetReceive();
        return;
    }
    e.currentCommand = e.followUpCommand;
    if (e.clockSyncOnly) {
        e.clockSyncOnly = false;
        const QString text =
            e.msg("msgClockSyncDone", QStringLiteral("Óra szinkronizálása a PC órájával sikeres!"));
        e.setPanel(3, text);
        emit e.transferFinished(true, text);
    } else {
        // After a write, writeComplete may go on to the read-back verify instead of ending the
        // transfer.
        e.writeComplete();
    }
}

} // namespace

void registerVersionClockCommands(CommandTable& t) {
    t.add(99, {.step = stepVersion, .reply = replyVersion});
    t.add(210, {.step = stepClock, .reply = replyClock});
}

QByteArray Engine::clockFrame(const QDateTime& now) {
    // Appends twelve ASCII digits after the header: yyMMdd, then hhmmss.
    QByteArray f = buildFrame(0x00, 0xFC, 0x00, 0x00);
    f += now.date().toString(QStringLiteral("yyMMdd")).toLatin1();
    f += now.time().toString(QStringLiteral("hhmmss")).toLatin1();
    return f;
}

void Engine::startVersionQuery(bool fromMenu) {
    versionFromMenu = fromMenu;
    // Records whether a command was running before 99 replaces it; only then, with the port
    // active, is the first step run here.
    busyAtStart = currentCommand != 0;
    currentCommand = 99;
    if (busyAtStart && portActive) runCommandStep();
}

void Engine::startClockSync() {
    setPanel(3, msg("msgClockSyncInProgress", QStringLiteral("Óra szinkronizálása a PC órájával folyamatban...")));
    clockSyncOnly = true;
    followUpCommand = 0;
    // Evaluated before currentCommand is overwritten, since the check needs the previous command.
    const bool busy = currentCommand != 0 && portActive;
    currentCommand = 210;
    if (busy) runCommandStep();
}

} // namespace kt
