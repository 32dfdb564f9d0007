#pragma once
// Conversion between the configuration image and the module window's settings.
//
// EncodeImage reads the controls (and outputSeconds, eventSmsMask, company) and writes imageBuffer;
// DecodeImage reads imageBuffer and sets the controls. Both cover the basic block and the tables and
// server blocks that travel with the configuration.

#include <QList>
#include <QString>
#include <cstdint>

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

// Bits of the image a setting is stored in: `mask` selects the bits of the byte at `address` (0xFF for a
// whole byte). A setting of a flag byte owns its bit only; a phone number (MaskEdit1-8) also owns its
// recipient bit in every list the encoder clears for a missing number. Empty for controls the image
// does not carry (display units, registry switches, the door-phone window's controls) and for unknown
// names. "eventSmsMask" is the SMS mask byte of every event code record.
struct ImageBits {
    int address;
    std::uint8_t mask;
    friend bool operator==(const ImageBits&, const ImageBits&) = default;
};
QList<ImageBits> settingBits(const QString& control);

// Settings whose stored bits depend on the product: the receive level (its code table) and the two
// controls products other than 74 always store as off. The receive level also depends on the
// firmware for product 73.
bool encodingDependsOnProduct(const QString& control);
bool encodingDependsOnFirmware(const QString& control, int productCode);

// Settings that are encoded but never decoded (the first heartbeat delay): reading a file back shows
// the window's default, not the stored value.
bool settingIsWriteOnly(const QString& control);

} // namespace kt
