#pragma once
// The module's 16-byte status record as the status window TQ7Form2 shows it.

#include "form/FormModel.h"
#include "i18n/MessageKeys.h"

#include <array>
#include <cstdint>
#include <span>

namespace kt {

// The values of a status record (module status memory 512..527) that the status window and the
// command line's status both show.
struct StatusFields {
    std::array<bool, 4> inputs{};  // byte 0, bits 0..3
    int network = 0;               // byte 1: network registration
    int gsmState = 0;              // byte 2: GSM state or error
    int signal = 0;                // byte 3: signal strength
    bool tamper = false;           // byte 4, bit 0
    bool power = false;            // byte 4, bit 1
    std::array<bool, 3> outputs{}; // byte 4, bits 2..4
    QString gsmTime;               // bytes 5..8, "hhmm" as "hh:mm"
    int temperature = 0;           // byte 9: sign bit and magnitude
};
StatusFields decodeStatusRecord(std::span<const std::uint8_t, 16> record);

// Shows one complete status record (module status memory 512..527) in the status window's model.
// Texts of the message table go through `msg` (none: the Hungarian texts).
void showStatusRecord(FormModel& statusWindow, int productCode, int firmwareVersion,
                      const std::array<std::uint8_t, 16>& record, const MessageLookup& msg = {});

// The texts of the network registration (byte 1) and the GSM state (byte 2) of a status record (the
// command line prints these) through `msg` (none: the Hungarian texts).
QString statusNetworkText(int value, const MessageLookup& msg = {});
QString statusGsmStateText(int value, const MessageLookup& msg = {});

} // namespace kt
