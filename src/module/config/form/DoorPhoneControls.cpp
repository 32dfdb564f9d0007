// Controls of the door-phone unit window (TDPhone1). The configuration encoder reads the microphone and
// speaker levels and the night block directly from here; the decoder writes them back and copies the
// phone numbers, times, output boxes, forwarding and security code from the module window.
#include "module/config/ModuleData.h"

namespace kt {

namespace {

// The eight phone-number edits reuse the module window's names MaskEdit1-8, captioned per flat,
// with a main and a backup number for each.
std::vector<ControlDesc> doorPhoneControls() {
    std::vector<ControlDesc> d;
    // captions[n - 1] labels MaskEdit n. The "Lakás 4: " entry keeps its trailing space.
    const QStringList captions{"Lakás1:",  "Lakás 1 tartalék:", "Lakás 2:",  "Lakás 2 tartalék:",
                               "Lakás 3:", "Lakás 3 tartalék:", "Lakás 4: ", "Lakás 4 tartalék:"};
    for (int n = 1; n <= 8; ++n)
        d.push_back({.name = QString("MaskEdit%1").arg(n),
                     .kind = Kind::MaskEdit,
                     .caption = captions[n - 1],
                     .def = QString(),
                     .mask = "#000000000000000",
                     .maxLength = 16});
    // Same name, range 3..180 and default 30 as the module window's SpinEdit4.
    d.push_back({.name = "SpinEdit4",
                 .kind = Kind::SpinEdit,
                 .caption = "Csöngetési idő [mp.]:",
                 .min = 3,
                 .max = 180,
                 .def = 30});
    // The module window's SpinEdit18 runs 1..255 with default 90. A value copied from there that
    // lies outside 3..180 does not fit this box's range.
    d.push_back({.name = "SpinEdit18",
                 .kind = Kind::SpinEdit,
                 .caption = "Beszélgetési idő:",
                 .min = 3,
                 .max = 180,
                 .def = 30});
    // Runs 1..65000, while SpinKI2 here and the module window's SpinKI boxes run to 65535.
    d.push_back({.name = "SpinKI1",
                 .kind = Kind::SpinEdit,
                 .caption = "Kimenet 1.",
                 .min = 1,
                 .max = 65000,
                 .def = 3});
    // Output 1's control boxes open checked; output 2's boxes below open unchecked.
    d.push_back(
        {.name = "CheckBox1KI1", .kind = Kind::CheckBox, .caption = "Bejövő híváskor vezérlés", .def = true});
    d.push_back({.name = "CheckBox3KI1",
                 .kind = Kind::CheckBox,
                 .caption = "Hivószámazonosítással vezérlés",
                 .def = true});
    d.push_back({.name = "SpinKI2",
                 .kind = Kind::SpinEdit,
                 .caption = "Kimenet 2.",
                 .min = 1,
                 .max = 65535,
                 .def = 3});
    d.push_back({.name = "CheckBox1KI2",
                 .kind = Kind::CheckBox,
                 .caption = "Bejövő híváskor vezérlés",
                 .def = false});
    d.push_back({.name = "CheckBox3KI2",
                 .kind = Kind::CheckBox,
                 .caption = "Hivószámazonosítással vezérlés",
                 .def = false});
    d.push_back({.name = "CheckEgyeb2", .kind = Kind::CheckBox, .caption = "SMS átírányítás", .def = false});
    // Disabled, so the forwarding target shows here but can only be set by copying from the module
    // window.
    d.push_back({.name = "ComboBox11",
                 .kind = Kind::ComboBox,
                 .items = {"Phone1", "Phone2", "Phone3", "Phone4", "Phone5", "Phone6", "Phone7", "Phone8"},
                 .def = 0,
                 .enabled = false});
    d.push_back({.name = "Edit1",
                 .kind = Kind::Edit,
                 .caption = "SMS biztonsági kód:",
                 .def = QString("8527"),
                 .maxLength = 4});
    // Both track bars run 0..9 and open at the midpoint, 5.
    d.push_back(
        {.name = "TrackBar1", .kind = Kind::TrackBar, .caption = "Mikrofon ", .min = 0, .max = 9, .def = 5});
    d.push_back(
        {.name = "TrackBar2", .kind = Kind::TrackBar, .caption = "Hangszoró", .min = 0, .max = 9, .def = 5});
    // The night block uses CheckBox1 together with the hour boxes SpinEdit2 (default 23) and
    // SpinEdit3 (default 6).
    d.push_back({.name = "CheckBox1", .kind = Kind::CheckBox, .caption = "Éjszakai tiltás", .def = false});
    d.push_back(
        {.name = "SpinEdit2", .kind = Kind::SpinEdit, .caption = "órától", .min = 0, .max = 23, .def = 23});
    d.push_back(
        {.name = "SpinEdit3", .kind = Kind::SpinEdit, .caption = "óráig", .min = 0, .max = 23, .def = 6});

    // Buttons, product label, gauge and language list of the window.
    d.push_back({.name = "BitBtn1", .kind = Kind::Button, .caption = "Elküldés", .enabled = false});
    d.push_back({.name = "BitBtn2", .kind = Kind::Button, .caption = "Olvasás", .enabled = false});
    d.push_back({.name = "BitBtn3", .kind = Kind::Button, .caption = "Kilépés"});
    d.push_back({.name = "BitBtn4", .kind = Kind::Button, .caption = "Újrainditás"});
    d.push_back({.name = "Button1", .kind = Kind::Button, .caption = "Normál nézetre vált"});
    d.push_back({.name = "Button2", .kind = Kind::Button, .caption = "Modul állapotok megjelenítése"});
    d.push_back({.name = "Button3", .kind = Kind::Button, .caption = "Napló kiolvasása"});
    d.push_back({.name = "Button4", .kind = Kind::Button, .caption = "Térerő"});
    d.push_back({.name = "Label12", .kind = Kind::Label});
    // The product label's pop-up menu.
    d.push_back({.name = "PopupMenu1", .kind = Kind::MenuItem});
    // Attached to PopupMenu1 through parent, which is the pop-up menu of the product label.
    d.push_back({.name = "EszkzProgramfrisstse1",
                 .kind = Kind::MenuItem,
                 .parent = "PopupMenu1",
                 .caption = "Eszköz Programfrissítése"});
    // Hidden progress bar with range 0..100, starting at 0.
    d.push_back(
        {.name = "kijelzo", .kind = Kind::ProgressBar, .min = 0, .max = 100, .def = 0, .visible = false});
    // Eight languages. Index 0 selects "Magyar".
    d.push_back({.name = "ComboBox4",
                 .kind = Kind::ComboBox,
                 .items = {"Magyar", "English", "Deutsch", "Slovenský SK", "Italiano", "Slovenský SI",
                           "Dutch", "Český"},
                 .def = 0});
    return d;
}

} // namespace

void declareDoorPhoneControls(FormModel& form) {
    form.declare(doorPhoneControls());
}

} // namespace kt
