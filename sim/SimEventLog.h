#pragma once
// The module side of the event log, the signal history and the monitor text stream.
//
// The log lives in module memory from page 0x1000 on (the page that "Event DELETE" erases), one
// 64-byte record per index, newest first; a record whose first three bytes are 0x00/0xFF ends it. The
// request [0x00, 0x08, n low, n high] is answered by the records n-4 .. n-1 in the order n-1, n-2,
// n-3, n-4 (256 bytes, no checksum), so the program, which takes them from the last to the first,
// lists the newest first. The signal history is one byte per sample from page 0x3000 on, 0xFF ending
// it; it is read with the ordinary page read. Monitor mode ([0x00, 0xFB, 1/0, 0]) makes the module
// write a line of its running diagnostics to the line every `monitorPeriodMs`.

#include "SimModule.h"

#include <QByteArray>
#include <QTimer>
#include <memory>

namespace kt::sim {

class PtyServer;

constexpr int kEventLogOffset = 0x1000 * 256;
constexpr int kEventRecordBytes = 64;
constexpr int kSignalHistoryOffset = 0x3000 * 256;

struct MonitorState {
    bool on = false;
    int linesSent = 0;
    QTimer timer;
};

// Fills the log with `count` believable records (newest first) and the end mark after them. Product 76
// records carry the GPS note layout.
void writeEventRecords(SimModule& module, int count);
// Fills the signal history with `count` samples and the end mark after them.
void writeSignalHistory(SimModule& module, int count);
// The answer to a record request for record number `n`.
QByteArray eventRecordAnswer(const SimModule& module, int n);

// Installs the record request (0x08) and monitor (0xFB) handlers; monitor lines go to `server`.
std::shared_ptr<MonitorState> installEventLogHandlers(SimModule& module, PtyServer& server,
                                                      int monitorPeriodMs = 400);

} // namespace kt::sim
