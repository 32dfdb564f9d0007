/*
 * Registers two handlers that share one TransferState with the caller. Status reads answer from
 * the state's 16-byte record, and clock frames append their digits to its list. Each lambda holds
 * a copy of the shared pointer, so the caller can set the status and inspect clockDigits through
 * the returned pointer.
 */
#include "SimTransfer.h"

namespace kt::sim {

namespace {
constexpr int kStatusAddress = 512;
constexpr int kClockFrameSize = 18;
} // namespace

std::shared_ptr<TransferState> installTransferHandlers(SimModule& module) {
    auto state = std::make_shared<TransferState>();
    // Status memory read: [address high, 2, address low, 0] -> [0xAB, 2, address low, value].
    module.setHandler(0x02, {6, [state](SimModule&, const QByteArray& f) {
                                 const int address = std::uint8_t(f[0]) * 256 + std::uint8_t(f[2]);
                                 const int i = address - kStatusAddress;
                                 // Addresses outside 512..527 read as 0. Example: high byte 2, low
                                 // byte 5 gives 517, which reads status[5].
                                 const std::uint8_t v = i >= 0 && i < 16 ? state->status[size_t(i)] : 0;
                                 return replyFrame(0x02, std::uint8_t(f[2]), v);
                             }});
    // Clock: header [0, 0xFC, 0, 0] and twelve ASCII digits; answered with [0xAB, 0xAA, 0, 0].
    module.setHandler(0xFC, {kClockFrameSize, [state](SimModule&, const QByteArray& f) {
                                 const QByteArray digits = f.mid(6, 12);
                                 // A frame with any byte other than a digit is neither recorded
                                 // nor answered.
                                 for (char c : digits)
                                     if (c < '0' || c > '9') return QByteArray();
                                 state->clockDigits.append(digits);
                                 // The answer uses function byte 0xAA, not 0xFC.
                                 return replyFrame(0xAA, 0x00, 0x00);
                             }});
    return state;
}

} // namespace kt::sim
