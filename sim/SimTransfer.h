#pragma once
// The module side of the configuration transfer beyond plain memory access: the status memory that
// the status window polls (function byte 2, addresses 512..527), and the clock frame that sets the
// module clock from the PC (function byte 0xFC: the six-byte header, then "yyMMdd" and "hhmmss").

#include "SimModule.h"

#include <QByteArray>
#include <QList>
#include <array>
#include <cstdint>
#include <memory>

namespace kt::sim {

struct TransferState {
    std::array<std::uint8_t, 16> status{}; // the status record at status addresses 512..527
    QList<QByteArray> clockDigits;         // the twelve digits of every clock frame received
};

// Adds the status-read and clock handlers to `module`; the returned state is what they read and record.
std::shared_ptr<TransferState> installTransferHandlers(SimModule& module);

} // namespace kt::sim
