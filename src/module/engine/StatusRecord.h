#pragma once
// The module's 16-byte status record as the status window TQ7Form2 shows it.

#include "form/FormModel.h"
#include "i18n/MessageKeys.h"

#include <array>
#include <cstdint>
#include <functional>

namespace kt {

// The message table: (key, Hungarian text) -> the text of the current language.

// Shows one complete status record (module status memory 512..527) in the status window's model.
// Texts of the message table go through `msg` (none: the Hungarian texts).
void showStatusRecord(FormModel& statusWindow, int productCode, int firmwareVersion,
                      const std::array<std::uint8_t, 16>& record, const MessageLookup& msg = {});

// The Hungarian texts of the network registration (byte 1) and the GSM state (byte 2) of a status
// record (the command line prints these).
QString statusNetworkText(int value);
QString statusGsmStateText(int value);

} // namespace kt
