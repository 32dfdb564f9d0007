// Monitor mode: 80 switches it on, 82 passes everything the module then sends to the monitor window.
// 81 switches it off and leaves pass-through with [0x02, 0x02, 0x00, 0x00]; it ends every pass-through
// function and is a maintenance command (Maintenance.cpp). The monitor window with AT input reaches 82
// through the GSM pass-through set-up (20, 21) as its follow-up command.

#include "module/engine/Engine.h"

namespace kt {

namespace {

void step80(Engine& e) {
    e.sendCommandFrame(0x00, 0xFB, 0x01, 0x00);
}

void reply80(Engine& e) {
    if (!e.replyFrame()) return;
    if (e.rx(0) != 0xAB || e.rx(1) != 0xAC) {
        e.resetReceive();
        return;
    }
    e.rxCount = 0;
    e.currentCommand = 82;
}

// Monitoring sends nothing; every chunk received is the module's text.
void replyMonitoring(Engine& e) {
    const QByteArray bytes = e.rxBuffer.left(e.rxCount);
    e.rxCount = 0;
    if (!bytes.isEmpty()) emit e.monitorTextReceived(bytes);
}

} // namespace

void registerMonitorCommands(CommandTable& t) {
    t.add(80, {.step = step80, .reply = reply80});
    t.add(82, {.step = [](Engine&) {}, .reply = replyMonitoring});
}

} // namespace kt
