#pragma once
// The image areas beyond the basic block: the zone name table (0x340000), the event code table
// (0x344000), the four server blocks (0x350000) and the own-memory phone list (0x360000).

#include <QString>
#include <cstdint>

namespace kt {

struct ModuleData;

constexpr int kZoneTableAddress = 0x340000;
constexpr int kEventTableAddress = 0x344000;
constexpr int kServerBlocksAddress = 0x350000;
constexpr int kOwnMemoryAddress = 0x360000;
constexpr int kOwnMemoryEntries = 1024;
constexpr int kOwnMemoryRows = 1000; // rows of StringGrid4; the entries beyond are stored empty

// Zone and event grids (StringGrid2, StringGrid3 with eventSmsMask) and the server block controls.
// Part of EncodeImage / DecodeImage.
void encodeZoneTable(ModuleData& m);
void decodeZoneTable(ModuleData& m);
void encodeEventTable(ModuleData& m);
void decodeEventTable(ModuleData& m);
void encodeServerBlocks(ModuleData& m);
void decodeServerBlocks(ModuleData& m);

// Own-memory phone list. Entry i (0-1023) lies at 0x360000 + 4096*(i div 16) + 16*(i mod 16) and
// holds row i + 1 of StringGrid4.
int ownMemoryEntryAddress(int entry);
// Writes the numbers of StringGrid4 rows 1-1000 into the entries (entries 1000-1023 empty); the
// rights bytes are left as they are. Runs just before the list is sent to the module.
void storeOwnMemoryNumbers(ModuleData& m);
// The number held by an entry: "" when byte 0 is 0xFF, else the bytes up to the first 0xFF, at most 16.
QString ownMemoryNumber(const ModuleData& m, int entry);
// Shows the 16 entries of the sector at `page` (0x3600, 0x3610, ...) in StringGrid4 column 1.
void showOwnMemorySector(ModuleData& m, int page);
// Control rights of a grid row (1-1000): bit 0-3 OUT1-4, bit 4 open/close, bit 5 voice menu, bit 6
// direct DTMF. Stored as 0 while the firmware is below 87.
void setOwnMemoryRights(ModuleData& m, int row, std::uint8_t rights);
std::uint8_t ownMemoryRights(const ModuleData& m, int row);

} // namespace kt
