// The voice controls the media players and the voice menu need beyond the slot fields: each slot's
// stop and record buttons (the play button is the player "MediaPlayerN" itself), the recording
// countdown, "Voice_MENU_download" on "Admin" and the developer item "FPGA download teszt".
#include "module/config/ModuleData.h"

namespace kt {

void declareVoiceControls(FormModel& form) {
    std::vector<ControlDesc> d;
    for (int slot = 1; slot <= 7; ++slot) {
        const QString player = QStringLiteral("MediaPlayer%1").arg(slot);
        d.push_back(
            {.name = player + "Stop", .kind = Kind::Button, .parent = "TabSheet22", .caption = "Stop"});
        d.push_back(
            {.name = player + "Record", .kind = Kind::Button, .parent = "TabSheet22", .caption = "Felvétel"});
    }
    d.push_back(
        {.name = "Label166", .kind = Kind::Label, .parent = "TabSheet22", .caption = "8", .visible = false});
    d.push_back({.name = "HANG_SEND",
                 .kind = Kind::Button,
                 .parent = "TabSheet37",
                 .caption = "Voice_MENU_download"});
    d.push_back({.name = "FPGAdownloadteszt1",
                 .kind = Kind::MenuItem,
                 .parent = "Fejlesztiparancsok1",
                 .caption = "FPGA download teszt"});
    form.declare(d);
}

} // namespace kt
