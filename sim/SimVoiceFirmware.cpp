/*
 * Answers the processor identification and installs the rate-switch, identification, FPGA and
 * raw-block handlers around one shared VoiceFirmwareState. The 0xFA handler switches the module
 * into raw-block mode by setting rawBlock. From then on SimModule::receive hands each 256 bytes to
 * that lambda until flushPartial() clears it. Tests shape the answers through the state
 * (processor, boot, wrongAnswerAt) and read back the counters.
 */
#include "SimVoiceFirmware.h"

#include "link/Frame.h"

namespace kt::sim {

QByteArray identificationAnswer(const SimModule& module, const VoiceFirmwareState& state) {
    const int product = module.productCode;
    // Products 72..75 map to 'H'..'K' (73 gives 'I'); any other product gives '?'.
    const int letter = product >= 72 && product <= 75 ? 'H' + (product - 72) : '?';
    // A processor of -1 means 12 for product 73 and 10 for every other product.
    const int processor = state.processor >= 0 ? state.processor : product == 73 ? 12 : 10;
    return buildFrame(std::uint8_t(processor), std::uint8_t(letter), std::uint8_t(module.firmware),
                      std::uint8_t(state.boot));
}

std::shared_ptr<VoiceFirmwareState> installVoiceFirmwareHandlers(SimModule& module) {
    auto state = std::make_shared<VoiceFirmwareState>();
    // A rate switch is only counted and never answered.
    module.setHandler(0xF5, {6, [state](SimModule&, const QByteArray&) {
                                 ++state->rateSwitches;
                                 return QByteArray();
                             }});
    module.setHandler(
        0xF8, {6, [state](SimModule& m, const QByteArray&) { return identificationAnswer(m, *state); }});
    module.setHandler(0xF9, {6, [state](SimModule&, const QByteArray& f) {
                                 state->fpgaLoads.append(std::uint8_t(f[2]));
                                 return QByteArray();
                             }});
    module.setHandler(0xFA, {6, [state](SimModule& m, const QByteArray& f) {
                                 // The start page is high byte then low byte, the same order as a
                                 // block write.
                                 state->rawPage = std::uint8_t(f[2]) << 8 | std::uint8_t(f[3]);
                                 m.rawBlock = [state](SimModule& mod, const QByteArray& block) {
                                     // Post-increment sends the next block to the following page.
                                     // Example: start 0x3E00 stores the first block at 0x3E0000
                                     // and answers 0x00; the next block goes to page 0x3E01 and
                                     // answers 0x01.
                                     const int page = state->rawPage++;
                                     const int offset = SimModule::pageOffset(page);
                                     // A block beyond memory is not stored but is still answered.
                                     if (offset >= 0) mod.memory().replace(offset, 256, block);
                                     int answer = page & 0xFF;
                                     // The count before the increment is compared, so N is
                                     // 0-based. The default -1 never matches, and XOR with 0x5A
                                     // always changes the byte.
                                     if (state->rawBlocks++ == state->wrongAnswerAt) answer ^= 0x5A;
                                     return QByteArray(1, char(answer));
                                 };
                                 return QByteArray(1, char(0x55)); // go ahead
                             }});
    return state;
}

} // namespace kt::sim
