// Controls of the module status window TQ7Form2 ("Modul állapot") that the receive handling fills in
// from the module's status record. Indicator pictures use `checked` for the "active" picture; a
// picture whose source the product lacks is shown neutral by the window (it is disabled here).
#include "module/engine/Engine.h"

namespace kt {

void declareStatusWindow(FormModel& form) {
    auto picture = [](const char* name, bool visible = true) {
        return ControlDesc{.name = name, .kind = Kind::Picture, .visible = visible};
    };
    auto label = [](const char* name, const char* caption, bool visible = true) {
        return ControlDesc{.name = name, .kind = Kind::Label, .caption = caption, .visible = visible};
    };
    form.declare(std::vector<ControlDesc>{
        picture("BE1kep"),
        picture("BE2kep"),
        picture("BE3kep"),
        picture("BE4kep"),
        label("Label1", "Bemenet 1."),
        label("Label2", "Bemenet 2."),
        label("Label3", "Bemenet 3."),
        label("Label4", "Bemenet 4."),
        // Captions of the tamper, power, output and arming indicators.
        label("Label6", "Tamper"),
        label("Label7", "Tápfeszültség"),
        label("Label8", "Kimenet 1."),
        label("Label9", "Kimenet 2."),
        label("Label10", "Kimenet 3."),
        label("Label12", "Kimenet 4."),
        label("Label13", "Élesítés"),
        // Captions of the GSM fields and of product 74's line indicators.
        label("Label14", "Hibakód/CID:"),
        label("Label15", "GSM Státusz:"),
        label("Label23", "Vonali feszültség"),
        label("Label24", "Külső vonal"),
        // Frames of the indicators and of the signal strength.
        {.name = "GroupBox1", .kind = Kind::GroupBox, .caption = "Állapotok"},
        {.name = "GroupBox2", .kind = Kind::GroupBox, .caption = "GSM térerő"},
        picture("TAMPERkep"),
        picture("TAPFESZkep"),
        picture("KI1kep"),
        picture("Image2"),
        // Outputs 3 and 4: the status record carries no state for them, so they stay neutral.
        {.name = "KI3kep", .kind = Kind::Picture, .enabled = false},
        {.name = "KI4kep", .kind = Kind::Picture, .enabled = false},
        picture("image1024"),
        picture("image1104"),
        picture("image1124"),
        // Panels painted red (checked) or green.
        picture("Panel6"),
        picture("Panel8"),
        {.name = "Edit1", .kind = Kind::Edit},                   // "Hibakód/CID:"
        {.name = "Edit2", .kind = Kind::Edit},                   // "GSM Státusz:"
        {.name = "Edit3", .kind = Kind::Edit, .visible = false}, // temperature
        label("Label11", "Hőméséklet:", false),
        // Signal strength 0..31; `text` holds the bar colour.
        {.name = "Gauge1", .kind = Kind::ProgressBar, .max = 31},
        picture("terero1"),
        picture("terero2"),
        picture("terero3"),
        picture("terero4"),
        picture("terero5"),
        label("Label5", "Connect: 0"),
        label("Label20", "Vonali feszültség: "),
        label("Label22", "Külső vonal:", false),
        picture("KFESZ", false),
        label("LABKI11", "KI", false),
        label("LABBE11", "BE", false),
        {.name = "StatusBar1", .kind = Kind::StatusBar, .items = {"", ""}},
        {.name = "Button1", .kind = Kind::Button, .caption = "Tesztelés END", .visible = false},
        {.name = "BitBtn3", .kind = Kind::Button, .caption = "Kilépés"},
    });
}

} // namespace kt
