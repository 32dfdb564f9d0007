// Menu items of the module window that keep configurations safe: the archive and the comparison with a
// file under "Fájlműveletek", and the verify after write beside "Megerősítő kérdések tiltva!".
#include "module/config/ModuleData.h"

namespace kt {

void declareSafetyControls(FormModel& form) {
    auto item = [](const char* name, const char* parent, const char* caption) {
        return ControlDesc{.name = name, .kind = Kind::MenuItem, .parent = parent, .caption = caption};
    };
    form.declare({
        item("Archvum1", "Fjlmveletek1", "Archívum..."),
        item("sszehasonltsfjllal1", "Fjlmveletek1", "Összehasonlítás fájllal..."),
        item("Kldsutniellenrzs1", "Karbantarts1", "Küldés utáni ellenőrzés"),
    });
}

} // namespace kt
