/*
 * Builds one fixed table that places the module window's controls: a list of tab sheets, each
 * holding frames, and each frame holding rows. A row names a control, optionally its label, and
 * optionally a further list of controls on the same row, such as a spin box or player buttons.
 * Helper functions produce the pages that repeat for inputs, outputs and server blocks. Most
 * labels follow the "Lbl"+field pattern, but the first instance of a repeated page uses fixed
 * LabelNN names instead. moduleLayout builds the table once, on its first call, and every later
 * call returns the same object.
 */
#include "module/config/ModuleLayout.h"

namespace kt {

namespace {

using Rows = std::vector<LayoutRow>;

// The frame `n` of a page and the label of a field (controls of the form, see CaptionControls.cpp).
QString grp(const QString& sheet, int n) {
    // For example, grp("TabSheet14", 3) gives "GrpTabSheet14_3".
    return QStringLiteral("Grp%1_%2").arg(sheet).arg(n);
}
QString lbl(const QString& field) {
    // For example, lbl("SpinEdit1") gives "LblSpinEdit1".
    return QStringLiteral("Lbl") + field;
}

// The page of input n (1-4).
LayoutPage inputPage(int n) {
    // Input n sits on TabSheet(n+1): input 1 on TabSheet2, input 4 on TabSheet5. Input 1's text
    // edit is plain "riasztas"; the others carry their number, as in "riasztas3". Only input 1
    // uses the fixed labels Label13, Label14, Label10 and Label12.
    const QString k = QString::number(n);
    const QString best = "best" + k;
    const QString sheet = "TabSheet" + QString::number(n + 1);
    const bool first = n == 1;
    const QString text = first ? "riasztas" : "riasztas" + k;
    return {sheet,
            {
                {grp(sheet, 1), Rows{{"ComboBox" + k, first ? "Label13" : lbl("ComboBox" + k)},
                                     {"BE" + k + "inv", ""},
                                     {text, first ? "Label14" : lbl(text)}}},
                {grp(sheet, 2), Rows{{"SMSst" + k, first ? "Label10" : lbl("SMSst" + k)},
                                     {"VOICEst" + k, first ? "Label12" : lbl("VOICEst" + k)}}},
                {grp(sheet, 3),
                 Rows{{best + "1"}, {best + "3"}, {best + "4"}, {best + "5"}, {best + "6"}, {best + "7"}}},
                {grp(sheet, 4),
                 Rows{{"TAVbe" + k}, {"CIDbe" + k, lbl("CIDbe" + k)}, {"ZONAbe" + k, lbl("ZONAbe" + k)}}},
            }};
}

// Output n sits on TabSheet(29+n), so outputs 1-4 land on TabSheet30-33. The check-box rows run 1,
// 3, 2. Output 1 also gets CheckBox5KI1 and the fixed labels Label34 and Label36.
LayoutPage outputPage(int n) {
    const QString k = QString::number(n);
    Rows control{{"CheckBox1KI" + k}, {"CheckBox3KI" + k}, {"CheckBox2KI" + k}};
    if (n == 1) control.push_back({"CheckBox5KI1"});
    const QString sheet = "TabSheet" + QString::number(29 + n);
    return {sheet,
            {
                {grp(sheet, 1), Rows{{"ComboKi" + k, n == 1 ? "Label34" : lbl("ComboKi" + k)},
                                     {"KI" + k + "SECMIN", ""},
                                     {"SpinKI" + k, n == 1 ? "Label36" : lbl("SpinKI" + k)}}},
                {grp(sheet, 2), control},
            }};
}

// The sheet is passed in because the four blocks use TabSheet27, 28, 29 and 35. Block 1 labels
// USER, PASS, IPCIM, PROT and KULCS with fixed LabelNN names. APNNAME, the DNS boxes, IPPORT and
// UDPTCP always use Lbl names.
LayoutPage serverPage(const QString& sheet, int k) {
    const QString s = QString::number(k);
    const bool first = k == 1;
    return {sheet,
            {
                {grp(sheet, 1), Rows{{"APNNAME" + s, lbl("APNNAME" + s)},
                                     {"USER" + s, first ? "Label112" : lbl("USER" + s)},
                                     {"PASS" + s, first ? "Label116" : lbl("PASS" + s)},
                                     {"DNS1_" + s, lbl("DNS1_" + s)},
                                     {"DNS2_" + s, lbl("DNS2_" + s)}}},
                {grp(sheet, 2), Rows{{"IPCIM" + s, first ? "Label126" : lbl("IPCIM" + s)},
                                     {"IPPORT" + s, lbl("IPPORT" + s)},
                                     {"PROT" + s, first ? "Label157" : lbl("PROT" + s)},
                                     {"UDPTCP" + s, lbl("UDPTCP" + s)},
                                     {"KULCS" + s, first ? "Label124" : lbl("KULCS" + s)}}},
            }};
}

// A voice slot's player buttons (play, stop, record) and its upload button.
std::vector<QString> player(int slot, const QString& upload) {
    // For example, slot 3 gives MediaPlayer3, MediaPlayer3Stop and MediaPlayer3Record, then the
    // upload button.
    const QString p = QStringLiteral("MediaPlayer%1").arg(slot);
    return {p, p + "Stop", p + "Record", upload};
}

// The order of push_back calls is the page order in the returned vector; it does not follow the
// sheet numbers, so TabSheet10 comes near the end.
std::vector<LayoutPage> build() {
    std::vector<LayoutPage> pages;
    Rows phones;
    // MaskEdit k is labelled Label(k+1): MaskEdit1 gets Label2 and MaskEdit8 gets Label9.
    for (int k = 1; k <= 8; ++k)
        phones.push_back({QStringLiteral("MaskEdit%1").arg(k), QStringLiteral("Label%1").arg(k + 1)});
    // A second, unnamed frame holds Label96 and Label98.
    pages.push_back({"TabSheet1", {{grp("TabSheet1", 1), phones}, {"", Rows{{"Label96"}, {"Label98"}}}}});
    for (int n = 1; n <= 4; ++n)
        pages.push_back(inputPage(n));
    // Tamper page (channel 9). Its event code takes the fixed label Label136.
    pages.push_back(
        {"TabSheet11",
         {
             {grp("TabSheet11", 1),
              Rows{{"ComboBox9", lbl("ComboBox9")}, {"BE9inv", ""}, {"riasztas9", lbl("riasztas9")}}},
             {grp("TabSheet11", 2), Rows{{"SMSst9", lbl("SMSst9")}, {"VOICEst9", lbl("VOICEst9")}}},
             {grp("TabSheet11", 3),
              Rows{{"best91"}, {"best93"}, {"best94"}, {"best95"}, {"best96"}, {"best97"}}},
             {grp("TabSheet11", 4), Rows{{"CIDtamper", "Label136"}, {"ZONAtamper", lbl("ZONAtamper")}}},
         }});
    // Power-monitor page. ComboBox10 and CheckBox10 are placed here even though both are declared
    // hidden, alongside the ComboBox20 voltage choice with Label175.
    pages.push_back(
        {"TabSheet12",
         {
             {grp("TabSheet12", 1), Rows{{"ComboBox10", lbl("ComboBox10")},
                                         {"CheckBox10"},
                                         {"riasztas10", lbl("riasztas10")},
                                         {"ComboBox20", "Label175"}}},
             {grp("TabSheet12", 2), Rows{{"SMSst10", lbl("SMSst10")}, {"VOICEst10", lbl("VOICEst10")}}},
             {grp("TabSheet12", 3),
              Rows{{"best101"}, {"best103"}, {"best104"}, {"best105"}, {"best106"}, {"best107"}}},
             {grp("TabSheet12", 4), Rows{{"CIDtap", lbl("CIDtap")}, {"ZONAtap", lbl("ZONAtap")}}},
         }});
    // Heartbeat page: CheckBox11, the three spin boxes, the channel-11 text and its SMS recipient
    // list.
    pages.push_back({"TabSheet13",
                     {
                         {grp("TabSheet13", 1), Rows{{"CheckBox11"},
                                                     {"SpinEdit1", lbl("SpinEdit1")},
                                                     {"SpinEdit2", lbl("SpinEdit2")},
                                                     {"SpinEdit3", lbl("SpinEdit3")},
                                                     {"riasztas11", lbl("riasztas11")}}},
                         {grp("TabSheet13", 2), Rows{{"SMSst11", lbl("SMSst11")}}},
                     }});
    // Five numbered frames plus an unnamed frame that holds the hidden data-service controls.
    pages.push_back(
        {"TabSheet14",
         {
             {grp("TabSheet14", 1), Rows{{"Edit1", lbl("Edit1")},
                                         {"SpinEdit4", lbl("SpinEdit4")},
                                         {"SpinEdit5", lbl("SpinEdit5")},
                                         {"SpinEdit18", lbl("SpinEdit18")},
                                         {"SMSnap", lbl("SMSnap")},
                                         {"SMSmax", lbl("SMSmax")}}},
             {grp("TabSheet14", 2), Rows{{"CheckEgyeb2"},
                                         {"ComboBox11", lbl("ComboBox11")},
                                         {"Edit8", lbl("Edit8")},
                                         {"Edit12", lbl("Edit12")},
                                         {"Label181", lbl("Label181")}}},
             {grp("TabSheet14", 3), Rows{{"ComboBox12", "Label57"},
                                         {"SpinEdit15", "Label106"},
                                         {"SpinEdit16", "Label107"},
                                         {"ComboBox15", lbl("ComboBox15")},
                                         {"CheckBox12"}}},
             {grp("TabSheet14", 4), Rows{{"CheckEgyeb1"},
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
             {grp("TabSheet14", 5), Rows{{"Label99", lbl("Label99")}, {"Button12"}}},
             {"",
              Rows{{"ComboBox14", lbl("ComboBox14")}, {"Edit10", lbl("Edit10")}, {"Edit11", lbl("Edit11")}}},
         }});
    // Channel 13 page. It pairs each hkomp check box with its spin box and holds two text rows,
    // riasztas13 and riasztas13b.
    pages.push_back({"TabSheet16",
                     {
                         {grp("TabSheet16", 1), Rows{{"ComboBox13", lbl("ComboBox13")},
                                                     {"CheckBox13", lbl("CheckBox13")},
                                                     {"hkompmax"},
                                                     {"SpinEdit6", lbl("SpinEdit6")},
                                                     {"hkompmin"},
                                                     {"SpinEdit7", lbl("SpinEdit7")},
                                                     {"riasztas13", lbl("riasztas13")},
                                                     {"riasztas13b", lbl("riasztas13b")}}},
                         {grp("TabSheet16", 2),
                          Rows{{"SMSst13", lbl("SMSst13")}, {"VOICEst13", lbl("VOICEst13")}, {"best131"}}},
                     }});
    // GPS page with a single frame.
    pages.push_back(
        {"TabSheet17",
         {{grp("TabSheet17", 1), Rows{{"GPSbit0"}, {"GPSbit1"}, {"GPSstampALL", lbl("GPSstampALL")}}}}});
    // Channel 5 page. SpinEdit8 sits with channel 5 here; SpinEdit9 sits with channel 6 on the
    // next page.
    pages.push_back(
        {"TabSheet18",
         {
             {grp("TabSheet18", 1), Rows{{"ComboBox5", lbl("ComboBox5")},
                                         {"CheckBox5", lbl("CheckBox5")},
                                         {"SpinEdit8", lbl("SpinEdit8")},
                                         {"riasztas5", lbl("riasztas5")},
                                         {"BEst51"}}},
             {grp("TabSheet18", 2), Rows{{"SMSst5", lbl("SMSst5")}, {"VOICEst5", lbl("VOICEst5")}}},
         }});
    pages.push_back(
        {"TabSheet19",
         {
             {grp("TabSheet19", 1), Rows{{"ComboBox6", lbl("ComboBox6")},
                                         {"CheckBox6", lbl("CheckBox6")},
                                         {"SpinEdit9", lbl("SpinEdit9")},
                                         {"riasztas6", lbl("riasztas6")},
                                         {"BEst61"}}},
             {grp("TabSheet19", 2), Rows{{"SMSst6", lbl("SMSst6")}, {"VOICEst6", lbl("VOICEst6")}}},
         }});
    // Channel 15 page: its two option boxes sit with the JammerKI1 and jammerKI2 output boxes.
    pages.push_back(
        {"TabSheet23",
         {
             {grp("TabSheet23", 1),
              Rows{
                  {"riasztas15", lbl("riasztas15")}, {"best153"}, {"best155"}, {"JammerKI1"}, {"jammerKI2"}}},
             {grp("TabSheet23", 2), Rows{{"SMSst15", lbl("SMSst15")}, {"VOICEst15", lbl("VOICEst15")}}},
         }});
    // Channels 16 and 17. The third element of the AUTOOPEN and AUTOCLOSE rows puts the hour spin
    // boxes on the same row.
    pages.push_back(
        {"TabSheet24",
         {
             {grp("TabSheet24", 1),
              Rows{{"SMSst16", lbl("SMSst16")}, {"Edit17", lbl("Edit17")}, {"AUTOOPEN", "", {"SpinEdit19"}}}},
             {grp("TabSheet24", 2), Rows{{"SMSst17", lbl("SMSst17")},
                                         {"Edit18", lbl("Edit18")},
                                         {"AUTOCLOSE", "", {"SpinEdit20"}}}},
             {"", Rows{{"CheckBox19"}}},
         }});
    // TabSheet30 to TabSheet33, through outputPage.
    for (int n = 1; n <= 4; ++n)
        pages.push_back(outputPage(n));
    // Monitoring page. RadioGroup1 gets an empty label, and CIDelet and CIDnyit use fixed labels.
    pages.push_back({"TabSheet26",
                     {
                         {grp("TabSheet26", 1), Rows{{"TAV1", lbl("TAV1")},
                                                     {"TAV2", lbl("TAV2")},
                                                     {"CIDUGYFEL", lbl("CIDUGYFEL")},
                                                     {"SpinEdit10", lbl("SpinEdit10")},
                                                     {"SpinEdit17", "Label129"},
                                                     {"CheckBox17"},
                                                     {"CheckBox16"},
                                                     {"RadioGroup1", ""}}},
                         {grp("TabSheet26", 2), Rows{{"ELETcid", lbl("ELETcid")},
                                                     {"CIDelet", "Label138"},
                                                     {"CheckEgyeb8", lbl("CheckEgyeb8")},
                                                     {"CIDnyit", "Label109"},
                                                     {"GPRSelet", lbl("GPRSelet")}}},
                     }});
    // The kiss-off and customer-code source options belong to the phone monitoring: they stay reachable
    // when the GPRS sub-page is hidden (KT-PARVINUS before firmware 7.7).
    pages.push_back({"TabSheet20", {{grp("TabSheet20", 1), Rows{{"CheckBox15"}}}}});
    // Server blocks 1-4. The numbering of the server controls follows k, not the sheet number.
    pages.push_back(serverPage("TabSheet27", 1));
    pages.push_back(serverPage("TabSheet28", 2));
    pages.push_back(serverPage("TabSheet29", 3));
    pages.push_back(serverPage("TabSheet35", 4));
    // The two naming grids, each in its own unnamed frame with its label and button. A third,
    // numbered frame holds the channel-7 SMS list.
    pages.push_back(
        {"TabSheet21",
         {
             {"", Rows{{"Label85"}, {"StringGrid2"}, {"BitBtn17"}}},
             {"", Rows{{"Label86"}, {"StringGrid3"}, {"BitBtn16"}}},
             {grp("TabSheet21", 1),
              Rows{{"Label87", lbl("Label87")}, {"SMSst7", lbl("SMSst7")}, {"Button20"}, {"CheckBox18"}}},
         }});
    // Seven voice slots. The edit names do not follow slot order: slot 1 is Edit16 and slot 2 is
    // Edit9.
    pages.push_back({"TabSheet22",
                     {{grp("TabSheet22", 1), Rows{{"Edit16", "Label91", player(1, "BitBtn9")},
                                                  {"Edit9", "Label92", player(2, "BitBtn13")},
                                                  {"Edit13", "Label93", player(3, "BitBtn12")},
                                                  {"Edit14", "Label94", player(4, "BitBtn11")},
                                                  {"Edit15", "Label95", player(5, "BitBtn10")},
                                                  {"Edit20", "Label104", player(6, "BitBtn14")},
                                                  {"Edit19", "Label105", player(7, "BitBtn15")},
                                                  {"Label166"},
                                                  {"Gauge1"}}}}});
    // Phone-line page. Button5 sits here, matching its TabSheet25 parent in EngineControls.cpp.
    pages.push_back({"TabSheet25",
                     {
                         {grp("TabSheet25", 1), Rows{{"ComboBox18", lbl("ComboBox18")},
                                                     {"VFESZ", lbl("VFESZ")},
                                                     {"ComboBox16", lbl("ComboBox16")},
                                                     {"ComboBox17", lbl("ComboBox17")}}},
                         {grp("TabSheet25", 2), Rows{{"SpinEdit11", lbl("SpinEdit11")},
                                                     {"SpinEdit12", lbl("SpinEdit12")},
                                                     {"SpinEdit13", lbl("SpinEdit13")},
                                                     {"SpinEdit14", lbl("SpinEdit14")},
                                                     {"Button5"}}},
                     }});
    pages.push_back({"TabSheet38",
                     {{"", Rows{{"StringGrid1"},
                                {"ProgressBar1"},
                                {"BitBtn5"},
                                {"BitBtn6"},
                                {"Button2"},
                                {"Button3"},
                                {"Button4"}}}}});
    // Phone-list page: StringGrid4 (1001 rows) with its progress bar, then three numbered frames.
    pages.push_back({"TabSheet39",
                     {
                         {"", Rows{{"StringGrid4"}, {"ProgressBar2"}}},
                         {grp("TabSheet39", 1), Rows{{"Label193", ""}, {"Panel9"}}},
                         {grp("TabSheet39", 2), Rows{{"Edit21", lbl("Edit21"), {"BitBtn20"}}}},
                         {grp("TabSheet39", 3),
                          Rows{{"BitBtn18"}, {"BitBtn19"}, {"Button23"}, {"Button22"}, {"Button36"}}},
                     }});
    // Customer-data page: Edit2 to Edit7, each with its Lbl label.
    pages.push_back({"TabSheet10",
                     {{grp("TabSheet10", 1), Rows{{"Edit2", lbl("Edit2")},
                                                  {"Edit3", lbl("Edit3")},
                                                  {"Edit4", lbl("Edit4")},
                                                  {"Edit5", lbl("Edit5")},
                                                  {"Edit6", lbl("Edit6")},
                                                  {"Edit7", lbl("Edit7")}}}}});
    // CheckBox14 and Label185 appear here, matching their TabSheet37 parent in EngineControls.cpp.
    pages.push_back({"TabSheet37",
                     {
                         {grp("TabSheet37", 1), Rows{{"Button6"},
                                                     {"Button7"},
                                                     {"Button18"},
                                                     {"Button19"},
                                                     {"Button24"},
                                                     {"HANG_SEND"},
                                                     {"CheckBox1"},
                                                     {"CheckBox14"}}},
                         {grp("TabSheet37", 2), Rows{{"Button30"}, {"Button31"}}},
                         {grp("TabSheet37", 3), Rows{{"Panel38", lbl("Panel38")}, {"Label185", ""}}},
                     }});
    return pages;
}

} // namespace

// The function-local static is built on the first call, and C++11 makes that initialisation
// thread-safe. Later calls return the same vector, which is const and lives until program exit.
const std::vector<LayoutPage>& moduleLayout() {
    static const std::vector<LayoutPage> pages = build();
    return pages;
}

} // namespace kt
