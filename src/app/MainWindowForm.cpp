/*
 * Declares every control of the launcher window to a FormModel from one table of ControlDesc
 * entries, each found later by its name. Entries name a parent group box when they sit inside one,
 * and set items, caption, a default value or the visible and enabled flags only where they differ
 * from the defaults. The port list is built first so that the port combo box can take it as its
 * items, with the prompt text as its starting value instead of a port. Timers use the same table:
 * their value is the interval and the enabled flag says whether they run.
 */
#include "app/MainWindowForm.h"

namespace kt {

// The order is the language code: index 0 is Magyar, 1 English and so on up to 8, so inserting a
// name in the middle would shift the code of every language after it.
QStringList mainWindowLanguages() {
    return {"Magyar",       "English", "Deutsch", "Slovenčina SK", "Italiano",
            "Slovenský SI", "Dutch",   "Český",   "Suomi"};
}

void declareMainWindow(FormModel& form) {
    QStringList ports;
    // Reserving the known count avoids reallocations while the 512 names are appended.
    ports.reserve(kPortListEntries);
    // Numbering starts at 1, so the list runs from COM1 to COM512 and has no COM0.
    for (int n = 1; n <= kPortListEntries; ++n)
        ports << QStringLiteral("COM%1").arg(n);

    // The whole table goes over in one call; C++ designated initialisers must follow the
    // declaration order of ControlDesc's members, so each entry lists its fields in that order.
    form.declare(std::vector<ControlDesc>{
        // Title, version and the system logo.
        {.name = "Label5", .kind = Kind::Label, .def = QString("KT-SETUPER")},
        {.name = "Label6", .kind = Kind::Label},
        {.name = "Image1", .kind = Kind::Picture},
        // Selected product name, read by the module window when it opens; never shown.
        {.name = "Label3", .kind = Kind::Label, .visible = false},

        // Language and link type.
        {.name = "Label7", .kind = Kind::Label, .def = QString("Nyelv:")},
        {.name = "ComboBox4", .kind = Kind::ComboBox, .items = mainWindowLanguages(), .def = 0},
        {.name = "RadioGroup1",
         .kind = Kind::RadioGroup,
         .caption = "Kapcsolat",
         .items = {"USB", "Bluetooth"},
         .def = 0},
        {.name = "CheckBox21", .kind = Kind::CheckBox, .caption = "GPS", .visible = false},

        // Product connection: port list, search, product label, start buttons.
        {.name = "GroupBox1", .kind = Kind::GroupBox, .caption = "Termékcsatlakoztatás"},
        {.name = "ComboBox3",
         .kind = Kind::ComboBox,
         .parent = "GroupBox1",
         .items = ports,
         .def = QString(kPortListPrompt)},
        {.name = "Button2",
         .kind = Kind::Button,
         .parent = "GroupBox1",
         .caption = "COM port automatikus keresése"},
        {.name = "Label10", .kind = Kind::Label, .parent = "GroupBox1", .def = QString("Keresés")},
        // Why the port could not be opened (or was lost); empty while the port is fine.
        {.name = "PortStatus", .kind = Kind::Label, .parent = "GroupBox1"},
        {.name = "Button5",
         .kind = Kind::Button,
         .parent = "GroupBox1",
         .caption = "Indít",
         .enabled = false},
        {.name = "Button9",
         .kind = Kind::Button,
         .parent = "GroupBox1",
         .caption = "Indít/Alapértelmezett konfig",
         .enabled = false},

        // Demonstration rows: product names 1, 3, 2, 4 with the firmware version the program carries.
        {.name = "GroupBox2", .kind = Kind::GroupBox, .caption = "Termékek - kipróbálás"},
        {.name = "Label8", .kind = Kind::Label, .parent = "GroupBox2"},
        {.name = "Label12", .kind = Kind::Label, .parent = "GroupBox2"},
        {.name = "Button4", .kind = Kind::Button, .parent = "GroupBox2", .caption = "Próba"},
        {.name = "Label9", .kind = Kind::Label, .parent = "GroupBox2"},
        {.name = "Label13", .kind = Kind::Label, .parent = "GroupBox2"},
        {.name = "Button6", .kind = Kind::Button, .parent = "GroupBox2", .caption = "Próba"},
        {.name = "Label11", .kind = Kind::Label, .parent = "GroupBox2"},
        {.name = "Label14", .kind = Kind::Label, .parent = "GroupBox2"},
        {.name = "Button7", .kind = Kind::Button, .parent = "GroupBox2", .caption = "Próba"},
        {.name = "Label15", .kind = Kind::Label, .parent = "GroupBox2"},
        {.name = "Label16", .kind = Kind::Label, .parent = "GroupBox2"},
        {.name = "Button8", .kind = Kind::Button, .parent = "GroupBox2", .caption = "Próba"},

        {.name = "Button3", .kind = Kind::Button, .caption = "Kilépés"},

        // Timers: value = interval in ms, enabled = running.
        {.name = "adas", .kind = Kind::Timer, .def = 3000},
        {.name = "Kereso", .kind = Kind::Timer, .def = 500},
        {.name = "ablakSTART", .kind = Kind::Timer, .def = 1300, .enabled = false},
    });
}

} // namespace kt
