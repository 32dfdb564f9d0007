#pragma once
// Firmware gating: which pages and controls of the module window exist for the connected module's
// firmware version and product. Applied each time the version answer arrives.

#include <QString>

namespace kt {

class FormModel;
struct ModuleData;

// Applies the gating for m.firmwareVersion and m.productCode to the module window (and the door-phone
// window's transfer buttons, and the status window when given). A firmware below 7.0 counts as 9.0
// when `deviceSetting` (the "Device" setting) is "ALL"; m.firmwareVersion is updated then.
void applyFirmwareGating(ModuleData& m, const QString& deviceSetting, FormModel* statusWindow);

} // namespace kt
