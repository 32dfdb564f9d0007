/*
 * Describes the module window's tab pages as fixed data: each page names its tab sheet and lists
 * groups, each with a title (possibly empty) and rows. A row names a control, optionally a second
 * string (a caption text, a widget name such as Label136, or empty), and optionally further
 * controls on the same row. build() assembles the pages in a fixed order, generating the repeated
 * input, output and server pages from numbered names. moduleLayout() builds the list once and
 * hands out the same vector afterwards.
 */
#include "gui/ModuleLayout.h"

namespace kt::gui {

namespace {

using Rows = std::vector<LayoutRow>;

// The page of input n (1-4).
LayoutPage inputPage(int n) {
    // Names take the input number as suffix or infix: for n 2 this gives ComboBox2, BE2inv,
    // riasztas2, SMSst2, VOICEst2, best21, best23 to best27, TAVbe2, CIDbe2 and ZONAbe2; best22 is
    // not listed.
    const QString k = QString::number(n);
    const QString best = "best" + k;
    // Sheets are numbered n + 1, so inputs 1 to 4 fill TabSheet2 to TabSheet5. Only input 1 uses
    // the plain name riasztas for its text field.
    return {"TabSheet" + QString::number(n + 1),
            {
                {"Bemenet", Rows{{"ComboBox" + k, "Típus:"},
                                 {"BE" + k + "inv", ""},
                                 {n == 1 ? "riasztas" : "riasztas" + k, "SMS szöveg:"}}},
                {"Értesítés", Rows{{"SMSst" + k, "SMS:"}, {"VOICEst" + k, "Hanghívás:"}}},
                {"Opciók",
                 Rows{{best + "1"}, {best + "3"}, {best + "4"}, {best + "5"}, {best + "6"}, {best + "7"}}},
                {"Contact ID", Rows{{"TAVbe" + k}, {"CIDbe" + k, "Eseménykód:"}, {"ZONAbe" + k, "Zóna:"}}},
            }};
}

// Output n lives on TabSheet(29 + n), so outputs 1 to 4 fill TabSheet30 to TabSheet33.
LayoutPage outputPage(int n) {
    const QString k = QString::number(n);
    // The check boxes are listed in the order 1, 3, 2. For n 3 this gives CheckBox1KI3,
    // CheckBox3KI3 and CheckBox2KI3.
    Rows control{{"CheckBox1KI" + k}, {"CheckBox3KI" + k}, {"CheckBox2KI" + k}};
    // Only output 1 has a fourth control check box.
    if (n == 1) control.push_back({"CheckBox5KI1"});
    return {
        "TabSheet" + QString::number(29 + n),
        {
            {"Működés", Rows{{"ComboKi" + k, "Üzemmód:"}, {"KI" + k + "SECMIN", ""}, {"SpinKI" + k, "Idő:"}}},
            {"Vezérlés", control},
        }};
}

// The caller passes the sheet because the four server sheets are not consecutively numbered; k
// only builds the suffix. For k 2 the names are APNNAME2, USER2, PASS2, DNS1_2, DNS2_2, IPCIM2,
// IPPORT2, PROT2, UDPTCP2 and KULCS2.
LayoutPage serverPage(const QString& sheet, int k) {
    const QString s = QString::number(k);
    return {sheet,
            {
                {"Mobil internet", Rows{{"APNNAME" + s, "APN:"},
                                        {"USER" + s, "Felhasználó:"},
                                        {"PASS" + s, "Jelszó:"},
                                        {"DNS1_" + s, "DNS 1:"},
                                        {"DNS2_" + s, "DNS 2:"}}},
                {"Szerver", Rows{{"IPCIM" + s, "Cím:"},
                                 {"IPPORT" + s, "Port:"},
                                 {"PROT" + s, "Protokoll:"},
                                 {"UDPTCP" + s, "Átvitel:"},
                                 {"KULCS" + s, "Kulcs:"}}},
            }};
}

// A voice slot's player buttons (play, stop, record) and its upload button.
std::vector<QString> player(int slot, const QString& upload) {
    // For slot 3 with BitBtn12 the list is MediaPlayer3, MediaPlayer3Stop, MediaPlayer3Record and
    // BitBtn12, in that order.
    const QString p = QStringLiteral("MediaPlayer%1").arg(slot);
    return {p, p + "Stop", p + "Record", upload};
}

// Pages appear in push order, not in sheet-number order. For example, TabSheet11 follows
// TabSheet5, the output sheets sit between TabSheet24 and TabSheet26, and TabSheet10 comes near
// the end.
std::vector<LayoutPage> build() {
    std::vector<LayoutPage> pages;
    Rows phones;
    // Numbers and captions are offset by one: MaskEdit1 pairs with Label2, up to MaskEdit8 with
    // Label9.
    for (int k = 1; k <= 8; ++k)
        phones.push_back({QStringLiteral("MaskEdit%1").arg(k), QStringLiteral("Label%1").arg(k + 1)});
    // The second group has an empty title and holds only Label96 and Label98.
    pages.push_back(
        {"TabSheet1", {{"Értesítendő telefonszámok", phones}, {"", Rows{{"Label96"}, {"Label98"}}}}});
    for (int n = 1; n <= 4; ++n)
        pages.push_back(inputPage(n));
    // The tamper page uses the input page's shape with index 9 names. Its Contact ID group has no
    // TAVbe row, and its event code row takes Label136 instead of a caption text.
    pages.push_back(
        {"TabSheet11",
         {
             {"Tamper", Rows{{"ComboBox9", "Típus:"}, {"BE9inv", ""}, {"riasztas9", "SMS szöveg:"}}},
             {"Értesítés", Rows{{"SMSst9", "SMS:"}, {"VOICEst9", "Hanghívás:"}}},
             {"Opciók", Rows{{"best91"}, {"best93"}, {"best94"}, {"best95"}, {"best96"}, {"best97"}}},
             {"Contact ID", Rows{{"CIDtamper", "Label136"}, {"ZONAtamper", "Zóna:"}}},
         }});
    // The power monitor page follows the same shape with index 10. It adds CheckBox10 and
    // ComboBox20 (with Label175) to the first group.
    pages.push_back(
        {"TabSheet12",
         {
             {"Tápmonitor", Rows{{"ComboBox10", "Típus:"},
                                 {"CheckBox10"},
                                 {"riasztas10", "SMS szöveg:"},
                                 {"ComboBox20", "Label175"}}},
             {"Értesítés", Rows{{"SMSst10", "SMS:"}, {"VOICEst10", "Hanghívás:"}}},
             {"Opciók", Rows{{"best101"}, {"best103"}, {"best104"}, {"best105"}, {"best106"}, {"best107"}}},
             {"Contact ID", Rows{{"CIDtap", "Eseménykód:"}, {"ZONAtap", "Zóna:"}}},
         }});
    // The heartbeat page notifies by SMS only, so it has no VOICEst11 row.
    pages.push_back({"TabSheet13",
                     {
                         {"Életjel", Rows{{"CheckBox11"},
                                          {"SpinEdit1", "naponként"},
                                          {"SpinEdit2", "órakor küldés"},
                                          {"SpinEdit3", "nap múlva az első"},
                                          {"riasztas11", "SMS szöveg:"}}},
                         {"Értesítés", Rows{{"SMSst11", "SMS:"}}},
                     }});
    // Six groups; the last one has an empty title. Several rows name a label widget (Label57,
    // Label106, Label107) instead of a caption text.
    pages.push_back(
        {"TabSheet14",
         {
             {"Biztonság és hívások", Rows{{"Edit1", "SMS biztonsági kód:"},
                                           {"SpinEdit4", "Csöngetési idő [mp.]:"},
                                           {"SpinEdit5", "Hívásismétlés max.:"},
                                           {"SpinEdit18", "Max beszélgetési idő:"},
                                           {"SMSnap", "Napi SMS limit:"},
                                           {"SMSmax", "Hiba esetén max próba :"}}},
             {"SMS", Rows{{"CheckEgyeb2"},
                          {"ComboBox11", "Továbbítás ide:"},
                          {"Edit8", "Bemenet visszaállás szöveg:"},
                          {"Edit12", "SMS fejléc:"},
                          {"Label181", "Hátralévő karakter:"}}},
             {"Bemenetek és bővítő", Rows{{"ComboBox12", "Label57"},
                                          {"SpinEdit15", "Label106"},
                                          {"SpinEdit16", "Label107"},
                                          {"ComboBox15", "Bővítő panel:"},
                                          {"CheckBox12"}}},
             {"Beállítások", Rows{{"CheckEgyeb1"},
                                  {"CheckEgyeb3"},
                                  {"CheckEgyeb4"},
                                  {"CheckEgyeb5"},
                                  {"CheckEgyeb6"},
                                  {"CheckEgyeb7"},
                                  {"CheckEgyeb2_0"},
                                  {"CheckEgyeb2_1"},
                                  {"checkegyeb2_3"},
                                  {"checkegyeb2_4"},
                                  {"checkegyeb2_5"}}},
             {"Óra", Rows{{"Label99", "Modul órája:"}, {"Button12"}}},
             {"", Rows{{"ComboBox14", "Adatszolgáltatás:"}, {"Edit10", "APN:"}, {"Edit11", "Szerver:"}}},
         }});
    // hkompmax and hkompmin each sit directly above the spin edit they go with, SpinEdit6 and
    // SpinEdit7.
    pages.push_back({"TabSheet16",
                     {
                         {"Hőmérséklet", Rows{{"ComboBox13", "Típus:"},
                                              {"CheckBox13", "Fordított:"},
                                              {"hkompmax"},
                                              {"SpinEdit6", "Maximum [°C]:"},
                                              {"hkompmin"},
                                              {"SpinEdit7", "Minimum [°C]:"},
                                              {"riasztas13", "SMS szöveg (magas):"},
                                              {"riasztas13b", "SMS szöveg (alacsony):"}}},
                         {"Értesítés", Rows{{"SMSst13", "SMS:"}, {"VOICEst13", "Hanghívás:"}, {"best131"}}},
                     }});
    // A single GPS group with two bit check boxes and the log stamp interval.
    pages.push_back(
        {"TabSheet17",
         {{"GPS", Rows{{"GPSbit0"}, {"GPSbit1"}, {"GPSstampALL", "Időbélyeg a naplóban [mp]:"}}}}});
    // Speed and lift (TabSheet18, TabSheet19) share one shape, with index 5 and index 6 names and
    // a BEst51 or BEst61 row at the end.
    pages.push_back({"TabSheet18",
                     {
                         {"Sebesség", Rows{{"ComboBox5", "Típus:"},
                                           {"CheckBox5", "Fordított:"},
                                           {"SpinEdit8", "Sebességhatár [km/h]:"},
                                           {"riasztas5", "SMS szöveg:"},
                                           {"BEst51"}}},
                         {"Értesítés", Rows{{"SMSst5", "SMS:"}, {"VOICEst5", "Hanghívás:"}}},
                     }});
    pages.push_back({"TabSheet19",
                     {
                         {"Emelés", Rows{{"ComboBox6", "Típus:"},
                                         {"CheckBox6", "Fordított:"},
                                         {"SpinEdit9", "Érzékenység:"},
                                         {"riasztas6", "SMS szöveg:"},
                                         {"BEst61"}}},
                         {"Értesítés", Rows{{"SMSst6", "SMS:"}, {"VOICEst6", "Hanghívás:"}}},
                     }});
    // Anti-Jammer has no type combo; its group starts with the SMS text.
    pages.push_back(
        {"TabSheet23",
         {
             {"Anti-Jammer",
              Rows{{"riasztas15", "SMS szöveg:"}, {"best153"}, {"best155"}, {"JammerKI1"}, {"jammerKI2"}}},
             {"Értesítés", Rows{{"SMSst15", "SMS:"}, {"VOICEst15", "Hanghívás:"}}},
         }});
    // AUTOOPEN and AUTOCLOSE carry SpinEdit19 and SpinEdit20 as extra controls on their own rows.
    pages.push_back(
        {"TabSheet24",
         {
             {"Nyitás",
              Rows{{"SMSst16", "SMS:"}, {"Edit17", "SMS szöveg:"}, {"AUTOOPEN", "", {"SpinEdit19"}}}},
             {"Zárás",
              Rows{{"SMSst17", "SMS:"}, {"Edit18", "SMS szöveg:"}, {"AUTOCLOSE", "", {"SpinEdit20"}}}},
             {"", Rows{{"CheckBox19"}}},
         }});
    // Placed here, the output pages come right after TabSheet24 in the vector.
    for (int n = 1; n <= 4; ++n)
        pages.push_back(outputPage(n));
    // The two groups mix caption texts with label widget names (Label129, Label138, Label109) as
    // the second string.
    pages.push_back({"TabSheet26",
                     {
                         {"Távfelügyelet", Rows{{"TAV1", "Telefonszám 1:"},
                                                {"TAV2", "Telefonszám 2:"},
                                                {"CIDUGYFEL", "Ügyfélkód:"},
                                                {"SpinEdit10", "Teszt jelentés gyakorisága [perc]"},
                                                {"SpinEdit17", "Label129"},
                                                {"CheckBox17"},
                                                {"CheckBox16"},
                                                {"RadioGroup1", ""}}},
                         {"Contact ID kódok", Rows{{"ELETcid", "Életjel jelentése:"},
                                                   {"CIDelet", "Label138"},
                                                   {"CheckEgyeb8", "Nyitás/zárás jelentése:"},
                                                   {"CIDnyit", "Label109"},
                                                   {"GPRSelet", "GPRS életjel kód:"}}},
                     }});
    // The kiss-off and customer-code source options belong to the phone monitoring: they stay reachable
    // when the GPRS sub-page is hidden (KT-PARVINUS before firmware 7.7).
    pages.push_back({"TabSheet20", {{"GPRS", Rows{{"CheckBox15"}}}}});
    // Servers 1 to 4 map to TabSheet27, TabSheet28, TabSheet29 and TabSheet35.
    pages.push_back(serverPage("TabSheet27", 1));
    pages.push_back(serverPage("TabSheet28", 2));
    pages.push_back(serverPage("TabSheet29", 3));
    pages.push_back(serverPage("TabSheet35", 4));
    // Two untitled groups each hold a label, a grid and one button, followed by the notification
    // group.
    pages.push_back({"TabSheet21",
                     {
                         {"", Rows{{"Label85"}, {"StringGrid2"}, {"BitBtn17"}}},
                         {"", Rows{{"Label86"}, {"StringGrid3"}, {"BitBtn16"}}},
                         {"Értesítendő számok",
                          Rows{{"Label87", "Esemény:"}, {"SMSst7", "SMS:"}, {"Button20"}, {"CheckBox18"}}},
                     }});
    // Seven voice slots, each row an edit, its label and the player() buttons. The pairing is
    // fixed here and not numeric: slot 1 is Edit16, Label91 and BitBtn9, and slot 7 is Edit19,
    // Label105 and BitBtn15.
    pages.push_back({"TabSheet22",
                     {{"Hangüzenetek", Rows{{"Edit16", "Label91", player(1, "BitBtn9")},
                                            {"Edit9", "Label92", player(2, "BitBtn13")},
                                            {"Edit13", "Label93", player(3, "BitBtn12")},
                                            {"Edit14", "Label94", player(4, "BitBtn11")},
                                            {"Edit15", "Label95", player(5, "BitBtn10")},
                                            {"Edit20", "Label104", player(6, "BitBtn14")},
                                            {"Edit19", "Label105", player(7, "BitBtn15")},
                                            {"Label166"},
                                            {"Gauge1"}}}}});
    // Line simulator mode and levels, then the four gains with Button5 as the last row.
    pages.push_back({"TabSheet25",
                     {
                         {"Vonalszimulátor", Rows{{"ComboBox18", "Üzemmód:"},
                                                  {"VFESZ", "Vonalfeszültség [V]:"},
                                                  {"ComboBox16", "Vételi jelszint:"},
                                                  {"ComboBox17", "Adási jelszint:"}}},
                         {"Erősítések", Rows{{"SpinEdit11", "PSTN vétel:"},
                                             {"SpinEdit12", "PSTN adás:"},
                                             {"SpinEdit13", "DTMF vétel:"},
                                             {"SpinEdit14", "DTMF adás:"},
                                             {"Button5"}}},
                     }});
    // One untitled group: a grid, its progress bar and five buttons, each on its own row.
    pages.push_back({"TabSheet38",
                     {{"", Rows{{"StringGrid1"},
                                {"ProgressBar1"},
                                {"BitBtn5"},
                                {"BitBtn6"},
                                {"Button2"},
                                {"Button3"},
                                {"Button4"}}}}});
    // Own-memory list page: the grid, the selected number, a search row with BitBtn20 beside
    // Edit21, and the list buttons.
    pages.push_back(
        {"TabSheet39",
         {
             {"", Rows{{"StringGrid4"}, {"ProgressBar2"}}},
             {"Kiválasztott szám", Rows{{"Label193", ""}, {"Panel9"}}},
             {"Keresés", Rows{{"Edit21", "Szám:", {"BitBtn20"}}}},
             {"Lista", Rows{{"BitBtn18"}, {"BitBtn19"}, {"Button23"}, {"Button22"}, {"Button36"}}},
         }});
    // Customer data: six edits, each with a caption text.
    pages.push_back({"TabSheet10",
                     {{"Ügyfél adatok", Rows{{"Edit2", "Ügyfél név:"},
                                             {"Edit3", "Telepítési cím:"},
                                             {"Edit4", "GSM telefonszám:"},
                                             {"Edit5", "Riasztóközpont típusa:"},
                                             {"Edit6", "GSM átjelző típusa:"},
                                             {"Edit7", "Telepítés dátuma:"}}}}});
    // Service page with three groups; the counters group pairs Panel38 with a caption and Label185
    // with an empty second string.
    pages.push_back({"TabSheet37",
                     {
                         {"Szerviz", Rows{{"Button6"},
                                          {"Button7"},
                                          {"Button18"},
                                          {"Button19"},
                                          {"Button24"},
                                          {"HANG_SEND"},
                                          {"CheckBox1"},
                                          {"CheckBox14"}}},
                         {"Fájl", Rows{{"Button30"}, {"Button31"}}},
                         {"Számlálók", Rows{{"Panel38", "Adások:"}, {"Label185", ""}}},
                     }});
    return pages;
}

} // namespace

// The function-local static is built on the first call only (its initialisation is thread-safe in
// C++11 and later). Every later call returns a reference to the same vector, which stays valid
// until the program ends.
const std::vector<LayoutPage>& moduleLayout() {
    static const std::vector<LayoutPage> pages = build();
    return pages;
}

} // namespace kt::gui
