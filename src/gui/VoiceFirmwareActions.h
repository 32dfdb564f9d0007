#pragma once
// The voice and firmware side of the module window: the "Hangok" players and uploads, the "Admin"
// uploads and "ALL download", the header editor, and the firmware window with its menu items.

namespace kt::gui {

class ModuleWindowHost;

void attachVoiceFirmware(ModuleWindowHost& host);

} // namespace kt::gui
