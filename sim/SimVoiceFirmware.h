#pragma once
// The module side of voice upload and firmware download: the rate-switch announcement (0xF5), the
// processor identification (0xF8), the start of raw blocks (0xFA) and the FPGA load (0xF9). Block
// frames (0xF6) are the module's ordinary block writes. Raw blocks are stored from the start page
// on, page by page, and each is answered with the low byte of the page it went to (the running
// counter of a voice upload, the block number of a firmware download at page 0x3E00).

#include "SimModule.h"

#include <QList>
#include <memory>

namespace kt::sim {

struct VoiceFirmwareState {
    int processor = -1; // -1: from the product (72 -> 10, 73 -> 12, 74 / 75 -> 10)
    int boot = 1;
    int rateSwitches = 0;   // [0x55, 0xF5, 0, 0] announcements received
    QList<int> fpgaLoads;   // third byte of each FPGA frame
    int rawPage = 0;        // page of the next raw block
    int rawBlocks = 0;      // raw blocks received
    int wrongAnswerAt = -1; // fault: answer raw block number N (0-based) with a wrong number
};

std::shared_ptr<VoiceFirmwareState> installVoiceFirmwareHandlers(SimModule& module);

// The identification answer [processor, product letter, firmware, boot] with its check bytes.
QByteArray identificationAnswer(const SimModule& module, const VoiceFirmwareState& state);

} // namespace kt::sim
