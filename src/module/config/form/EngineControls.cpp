// Controls of the module window that the command engine, the receive handling and the opening and
// firmware gating own: the transfer buttons, the progress bar, the status bar, the transmit counter,
// the firmware notice, the clock and customer labels, the Contact ID switch and the tick timers.
#include "module/config/ModuleData.h"

namespace kt {

void declareEngineControls(FormModel& form) {
    form.declare(std::vector<ControlDesc>{
        {.name = "BitBtn1", .kind = Kind::Button, .caption = "Elküldés"},
        {.name = "BitBtn2", .kind = Kind::Button, .caption = "Olvasás"},
        // "Send changes": only the pages that differ from the window's last read or write
        // (windows/SendChanges.h); enabled once the window knows what the module holds.
        {.name = "BitBtn21", .kind = Kind::Button, .caption = "Változások küldése", .enabled = false},
        {.name = "kijelzo", .kind = Kind::ProgressBar, .max = 10, .visible = false},
        // Panels: 0 port, 1 product, 2 firmware, 3 status text, 4 program and version.
        {.name = "StatusBar1", .kind = Kind::StatusBar, .items = {"", "", "", "", ""}},
        {.name = "Label185", .kind = Kind::Label, .parent = "TabSheet37", .caption = "TX_re_semd: 0"},
        {.name = "Label195", .kind = Kind::Label, .caption = "Van új elérhető firmware!", .visible = false},
        {.name = "Label120", .kind = Kind::Label, .caption = "Ügyfél:"},
        {.name = "CheckBox14",
         .kind = Kind::CheckBox,
         .parent = "TabSheet37",
         .caption = "Contact ID tábla küldése/olvasása",
         .def = true,
         .visible = false},
        {.name = "Button5", .kind = Kind::Button, .parent = "TabSheet25", .caption = "PSTN send"},
        {.name = "adas", .kind = Kind::Timer, .def = 50},
        {.name = "Timer1", .kind = Kind::Timer, .def = 1000},
        {.name = "Timer2", .kind = Kind::Timer, .def = 1000},
        {.name = "Timer3", .kind = Kind::Timer, .def = 1000},
        {.name = "Timer4", .kind = Kind::Timer, .def = 1000},
    });
}

} // namespace kt
