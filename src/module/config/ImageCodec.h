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
