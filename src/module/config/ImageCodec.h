#pragma once
// Conversion between the configuration image and the module window's settings.
//
// EncodeImage reads the controls (and outputSeconds, eventSmsMask, company) and writes imageBuffer;
// DecodeImage reads imageBuffer and sets the controls. Both cover the basic block and the tables and
// server blocks that travel with the configuration.

namespace kt {

struct ModuleData;

void EncodeImage(ModuleData& m);
void DecodeImage(ModuleData& m);

} // namespace kt

namespace kt {

// The recipient rule's effect on storing: item k of every recipient list is enabled when phone number
// k + 1 (MaskEdit1-8) is present (its first character is a digit or "+", so not a blank), otherwise
// disabled. The encoder then
// unchecks disabled items, so a recipient without a number is never stored.
void disableRecipientsWithoutNumber(ModuleData& m);
bool phoneNumberPresent(const ModuleData& m, int number); // number 1-8

// Every address of the image is used by fixed offsets; an image that was replaced by a shorter array
// is padded with zeros to its full size.
void ensureImageSize(ModuleData& m);

// Receive signal level code of ComboBox16 item `index` (-1: no selection) for a product and firmware.
int receiveLevelCode(int productCode, int firmwareVersion, int index);
// Power alarm voltage code of ComboBox20 item `index` (-1: no selection).
int powerAlarmCode(int index);

} // namespace kt
