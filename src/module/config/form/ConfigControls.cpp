// Controls of the module window whose state the configuration image carries: alarm channels,
// outputs, options, phone numbers, message texts, Contact ID codes, customer data, the zone and event
// grids, the server blocks and the phone list pages. Defaults are the values of a freshly opened window.
#include "module/config/ModuleData.h"

namespace kt {

namespace {

// The six alarm-channel types. A combo's int def is an index into this list, so def 1 opens on
// "01/ 24h normál bemenet" and def 0 on "00/ Nem használt".
const QStringList kTypeItems{"00/ Nem használt",   "01/ 24h normál bemenet",   "02/ Tartalék",
                             "03/ Riasztó normál", "04/ Riasztó késleltetett", "05/ Élesít/hatástalanít"};
// The two rest-state items for the BE*inv radio groups. Their def 0 selects "Alaphelyzetben zárt".
const QStringList kRestItems{"Alaphelyzetben zárt", "Alaphelyzetben nyitott"};
const QStringList kRecipients{"Szám 1.", "Szám 2.", "Szám 3.", "Szám 4.",
                              "Szám 5.", "Szám 6.", "Szám 7.", "Szám 8."};
// The three base output modes. Output 1 gets a copy with two more entries in the output loop, so
// only ComboKi1 has five items.
const QStringList kOutputModes{"Egyállapotú időzített (MONO)", "Kétállapotú (BI)",
                               "Élesítés állapotával megegyezik"};

// def defaults to false, so callers pass true only for boxes that open checked, such as CheckBox11
// or checkegyeb2_3.
ControlDesc check(const QString& name, const QString& caption, bool def = false) {
    return {.name = name, .kind = Kind::CheckBox, .caption = caption, .def = def};
}
// min and max bound the box. Every call in this file passes a def inside that range, for example
// SpinEdit8 with 10..250 and def 120.
ControlDesc spin(const QString& name, int min, int max, int def) {
    return {.name = name, .kind = Kind::SpinEdit, .min = min, .max = max, .def = def};
}
// maxLength caps the typed text. The message texts pass 32 to fit their 32-byte slots, and Contact
// ID codes pass 3 or 4.
ControlDesc edit(const QString& name, const QString& def, int maxLength) {
    return {.name = name, .kind = Kind::Edit, .def = def, .maxLength = maxLength};
}
// def is a QVariant, so a caller can pass an item index as an int or a text: APNNAME passes an
// empty QString, all others pass an int.
ControlDesc combo(const QString& name, const QStringList& items, QVariant def) {
    return {.name = name, .kind = Kind::ComboBox, .items = items, .def = def};
}
// Passes no def, so the check list opens with the descriptor's default state, whatever that is.
ControlDesc recipients(const QString& name) {
    return {.name = name, .kind = Kind::CheckList, .items = kRecipients};
}

// Options check boxes of a channel: prefix "best1" gives best11, best13 ... best17.
void channelOptions(std::vector<ControlDesc>& out, const QString& prefix) {
    // The suffixes run 1, 3, 4, 5, 6, 7. Suffix 2 is never produced, so no best?2 box exists.
    out.push_back(check(prefix + "1", "Visszaállásról is SMS/hívás"));
    out.push_back(check(prefix + "3", "Szirénahang"));
    out.push_back(check(prefix + "4", "Hangüzenet küldése"));
    out.push_back(check(prefix + "5", "Távfelügyelet értesítés"));
    out.push_back(check(prefix + "6", "Híváskor nem kell felvenni!"));
    out.push_back(check(prefix + "7", "DTMF nyugtázás híváskor"));
}

std::vector<ControlDesc> configControls() {
    std::vector<ControlDesc> d;
    // --- alarm channels (types, inversion, recipients, options) ---
    // Inputs 1-4, tamper and power monitor open as "01/ 24h normál bemenet"; the others unused.
    for (int n : {1, 2, 3, 4, 9})
        d.push_back(combo(QString("ComboBox%1").arg(n), kTypeItems, 1));
    // Speed, lifting and the channel-13 combo open on index 0, the unused type.
    for (int n : {5, 6, 13})
        d.push_back(combo(QString("ComboBox%1").arg(n), kTypeItems, 0));
    // ComboBox10 has the same default as inputs 1-4 but is hidden, so the user never changes the
    // power monitor's type from this window.
    d.push_back(
        {.name = "ComboBox10", .kind = Kind::ComboBox, .items = kTypeItems, .def = 1, .visible = false});
    // Only inputs 1-4 and tamper (9) get a rest-state radio group. Channels 5, 6 and 13 use the
    // inversion check boxes below, and 10 uses the hidden CheckBox10.
    for (int n : {1, 2, 3, 4, 9})
        d.push_back(
            {.name = QString("BE%1inv").arg(n), .kind = Kind::RadioGroup, .items = kRestItems, .def = 0});
    // Inversion boxes of speed, lifting and temperature: checked stores bit 7 of the type byte.
    d.push_back(check("CheckBox5", ""));
    d.push_back(check("CheckBox6", ""));
    d.push_back(check("CheckBox13", ""));
    // The power monitor's inversion box is hidden and checked: a checked box stores bit 7 as 0.
    d.push_back({.name = "CheckBox10", .kind = Kind::CheckBox, .def = true, .visible = false});
    // Channels 7, 11, 16 and 17 appear here but not in the VOICEst loop below, so they have an SMS
    // recipient list only.
    for (int n : {1, 2, 3, 4, 5, 6, 9, 10, 11, 13, 15, 16, 17})
        d.push_back(recipients(QString("SMSst%1").arg(n)));
    // Voice recipient lists, one per channel in this set.
    for (int n : {1, 2, 3, 4, 5, 6, 9, 10, 13, 15})
        d.push_back(recipients(QString("VOICEst%1").arg(n)));
    // Six option boxes for each of channels 1-4, 9 and 10. For example, prefix "best9" yields
    // best91, best93, best94, best95, best96 and best97.
    for (int n : {1, 2, 3, 4, 9, 10})
        channelOptions(d, QString("best%1").arg(n));
    // Channels 5, 6 and 13 get only the restore-notify box. The first two use the capitalised
    // prefix "BEst", so their names must be written exactly so.
    d.push_back(check("BEst51", "Visszaállásról is SMS/hívás"));
    d.push_back(check("BEst61", "Visszaállásról is SMS/hívás"));
    d.push_back(check("best131", "Visszaállásról is SMS/hívás"));
    // Channel 15 gets just two option boxes, suffixes 3 and 5.
    d.push_back(check("best153", "Szirénahang"));
    d.push_back(check("best155", "Távfelügyelet értesítés"));

    // --- outputs ---
    for (int n = 1; n <= 4; ++n) {
        const QString k = QString::number(n);
        // The list is copied on each pass, so appending the two fault modes for output 1 leaves
        // kOutputModes and outputs 2-4 at three items.
        QStringList modes = kOutputModes;
        if (n == 1)
            modes << "GSM hiba"
                  << "PSTN Hiba";
        d.push_back(combo("ComboKi" + k, modes, 0));
        d.push_back(check("CheckBox1KI" + k, "Bejövő híváskor vezérlés"));
        d.push_back(check("CheckBox2KI" + k, "Riasztáskor vezérlés"));
        d.push_back(check("CheckBox3KI" + k, "Hivószámazonosítással vezérlés"));
        // KI1SECMIN to KI4SECMIN hold the Sec/Min choice. Default index 0 picks "Sec".
        d.push_back(
            {.name = "KI" + k + "SECMIN", .kind = Kind::RadioGroup, .items = {"Sec", "Min"}, .def = 0});
        // Each output's spin box runs 1..65535 with default 3.
        d.push_back(spin("SpinKI" + k, 1, 65535, 3));
    }
    // Only output 1 has this extra box. outputPage appends it to output 1's control frame.
    d.push_back(check("CheckBox5KI1", "SMS sending, output change"));

    // --- heartbeat, options, levels ---
    d.push_back(edit("Edit1", "8527", 4));
    d.push_back(check("CheckBox11", "Életjel küldés", true));
    d.push_back(spin("SpinEdit1", 1, 255, 7));
    d.push_back(spin("SpinEdit2", 0, 23, 12));
    d.push_back(spin("SpinEdit3", 0, 255, 0));
    d.push_back(check("CheckEgyeb1", "Körhívás funció"));
    d.push_back(check("CheckEgyeb3", "LED-ek kikapcsolása csukot fedőnél"));
    d.push_back(check("CheckEgyeb4", "Kimenet mentése memóriába"));
    d.push_back(check("CheckEgyeb5", "Hívószámazonosításkor élesít/hatástalanít"));
    d.push_back(check("CheckEgyeb6", "Mikrofon üzemmód bekapcsolva"));
    d.push_back(check("CheckEgyeb7", "Azonosító üzenet lejátszása az esemény üzenet előtt"));
    d.push_back(check("ELETcid", ""));
    d.push_back(check("CheckEgyeb8", ""));
    d.push_back(check("CheckEgyeb2", "SMS átírányítás"));
    // Picks one of the eight phone slots. Default index 0 selects "Phone1".
    d.push_back(combo("ComboBox11",
                      {"Phone1", "Phone2", "Phone3", "Phone4", "Phone5", "Phone6", "Phone7", "Phone8"}, 0));
    d.push_back(spin("SpinEdit4", 3, 180, 30));
    d.push_back(spin("SpinEdit5", 1, 180, 50));
    // Index 2 selects "Normál".
    d.push_back(combo("ComboBox12", {"Kikapcsolva", "Alacsony", "Normál", "Közepes", "Erős"}, 2));
    d.push_back(check("GPSbit0", "GPS vevő használata", true));
    d.push_back(check("GPSbit1", "NMEA GPS kódok küldése"));
    // def 1 selects the second item, "Tip/Ring-ről leszedve".
    d.push_back({.name = "RadioGroup1",
                 .kind = Kind::RadioGroup,
                 .caption = "GPRS ügyfélkód",
                 .items = {"Beállított ügyfélkód", "Tip/Ring-ről leszedve"},
                 .def = 1});
    d.push_back(check("CheckBox15", "Saját jelzések küldése GPRS-en"));
    d.push_back(check("CheckBox16", "Kisoff jel sikeres átvitel esetén", true));
    d.push_back(check("CheckBox17", "ContactID naplózás"));
    d.push_back(check("CheckBox18", "SMS után hívásjelzés is"));
    d.push_back(check("CheckBox19", "Nyitás/Zárás értesítés visszaküldése telefonszámra"));
    d.push_back(spin("SpinEdit6", 0, 120, 0));
    d.push_back(spin("SpinEdit7", 0, 120, 0));
    d.push_back(check("hkompmax", ""));
    d.push_back(check("hkompmin", ""));
    d.push_back(spin("SpinEdit8", 10, 250, 120));
    d.push_back(spin("SpinEdit9", 1, 32, 6));
    d.push_back(spin("SpinEdit10", 0, 65000, 0));
    d.push_back(spin("SpinEdit11", 1, 80, 14));
    d.push_back(spin("SpinEdit12", 1, 80, 20));
    d.push_back(spin("SpinEdit13", 1, 80, 12));
    d.push_back(spin("SpinEdit14", 1, 80, 35));
    d.push_back(spin("SpinEdit15", 2, 255, 30));
    d.push_back(spin("SpinEdit16", 2, 255, 60));
    d.push_back(combo("ComboBox15", {"Kimenet bővítő", "Riasztó bővítő"}, 0));
    d.push_back(check("CheckBox12", "Élesítés impulzussal"));
    // def is an index, not the text: 3 selects the item "4".
    d.push_back(combo("ComboBox17", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, 3));
    // Index 5 selects the item "6".
    d.push_back(combo("ComboBox16", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, 5));
    d.push_back(spin("SpinEdit17", 1, 65000, 1440));
    d.push_back(combo("ComboBox18",
                      {"Csak GSM", "Telefonvonal (PSTN), tartalék GSM", "GSM, tartalék telefonvonal (PSTN)"},
                      -1));
    d.push_back(spin("VFESZ", 30, 72, 48));
    d.push_back(check("JammerKI1", "Kimenet1 vezérlése"));
    d.push_back(check("jammerKI2", "Kimenet2 vezérlése"));
    d.push_back(spin("SpinEdit18", 1, 255, 90));
    // Index 6 selects "11V", counting 7V, 8V, 9V, 9,5V, 10V, 10,5V, 11V from index 0.
    d.push_back(combo("ComboBox20",
                      {"7V", "8V", "9V", "9,5V", "10V", "10,5V", "11V", "11,5V", "12V", "12,5V", "13V"}, 6));
    d.push_back(check("AUTOOPEN", "Automatikus nyitás (órakor)"));
    d.push_back(check("AUTOCLOSE", "Automatikus zárás (órakor)"));
    // Hours 0-23. The layout puts SpinEdit19 on the AUTOOPEN row and SpinEdit20 on the AUTOCLOSE
    // row.
    d.push_back(spin("SpinEdit19", 0, 23, 0));
    d.push_back(spin("SpinEdit20", 0, 23, 0));
    d.push_back(check("CheckEgyeb2_0", "Automatikus riasztás bekapcsoláskor"));
    d.push_back(check("CheckEgyeb2_1", "Minden bejövő=TIP/RING"));
    // One of the few boxes that opens checked.
    d.push_back(check("checkegyeb2_3", "SIM kártya összes telefonszám tiltva", true));
    d.push_back(check("checkegyeb2_4", "Hangmenü letiltása"));
    d.push_back(check("checkegyeb2_5", "Hanghívás 1. telefonszámra"));
    d.push_back(spin("GPSstampALL", 1, 65000, 600));
    d.push_back(spin("SMSnap", 0, 255, 30));
    d.push_back(spin("SMSmax", 2, 250, 4));

    // --- phone numbers, built-in data service ---
    for (int n = 1; n <= 8; ++n)
        d.push_back({.name = QString("MaskEdit%1").arg(n),
                     .kind = Kind::MaskEdit,
                     .caption = QString("Telefonszám %1:").arg(n),
                     .def = QString(),
                     .mask = "#000000000000000",
                     .maxLength = 16});
    // Edit10, Edit11 and ComboBox14 are declared hidden. The layout still places them in an
    // unnamed frame on TabSheet14.
    d.push_back({.name = "Edit10", .kind = Kind::Edit, .def = QString(), .maxLength = 63, .visible = false});
    d.push_back({.name = "Edit11", .kind = Kind::Edit, .def = QString(), .maxLength = 45, .visible = false});
    d.push_back({.name = "ComboBox14",
                 .kind = Kind::ComboBox,
                 .items = {"Kikapcsolva", "Datanet APN", "Egyéni APN"},
                 .def = 0,
                 .visible = false});

    // --- message texts (32-byte slots) ---
    d.push_back(edit("riasztas", "1 bemenet riasztas", 32));
    d.push_back(edit("riasztas2", "2 bemenet riasztas", 32));
    d.push_back(edit("riasztas3", "3 bemenet riasztas", 32));
    d.push_back(edit("riasztas4", "4 bemenet riasztas", 32));
    // Channels 5 and 6 open with the same text.
    d.push_back(edit("riasztas5", "Sebesseg tullepes", 32));
    d.push_back(edit("riasztas6", "Sebesseg tullepes", 32));
    d.push_back(edit("riasztas9", "Belső szabotázs riasztás", 32));
    d.push_back(edit("riasztas10", "Belso taphiba riasztas", 32));
    d.push_back(edit("riasztas11", "Eletjel kuldes, minden rendben..", 32));
    d.push_back(edit("Edit17", "nyitás", 32));
    d.push_back(edit("Edit18", "zárás", 32));
    d.push_back(edit("riasztas15", "Riasztas, JAMMER detect", 32));
    d.push_back(edit("Edit8", "Visszaallas:", 32));

    // --- Contact ID codes ---
    d.push_back(edit("CIDUGYFEL", "1234", 4));
    // Inputs 1-4 share event code "130". Their zones follow n, so n = 3 gives "003", which fits
    // maxLength 3 only while n stays a single digit.
    for (int n = 1; n <= 4; ++n) {
        d.push_back(edit(QString("CIDbe%1").arg(n), "130", 3));
        d.push_back(edit(QString("ZONAbe%1").arg(n), QString("00%1").arg(n), 3));
    }
    d.push_back(edit("CIDtamper", "137", 3));
    d.push_back(edit("ZONAtamper", "001", 3));
    // The power monitor's event code. Its zone, like tamper's, opens as "001".
    d.push_back(edit("CIDtap", "302", 3));
    d.push_back(edit("ZONAtap", "001", 3));
    d.push_back(edit("GPRSelet", "603", 3));
    d.push_back(edit("CIDelet", "602", 3));
    d.push_back(edit("CIDnyit", "401", 3));

    // --- monitoring numbers, SMS header, customer data ---
    d.push_back(edit("TAV1", "", 16));
    d.push_back(edit("TAV2", "", 16));
    // Edit12 allows 120 characters, unlike the 16-character TAV numbers.
    d.push_back(edit("Edit12", "", 120));
    // Edit2 to Edit7 take 128 characters each. They make up the customer-data page, TabSheet10.
    for (int n = 2; n <= 7; ++n)
        d.push_back(edit(QString("Edit%1").arg(n), "", 128));

    // --- zone and event grids: row 0 is the header row, rows 1-256 the records ---
    d.push_back({.name = "StringGrid2",
                 .kind = Kind::Grid,
                 .caption = "Partició elnevezések",
                 .rows = 257,
                 .cols = 2});
    // Same 257 x 2 shape as StringGrid2: one header row plus 256 record rows.
    d.push_back({.name = "StringGrid3",
                 .kind = Kind::Grid,
                 .caption = "ContactID kódok elnevezései",
                 .rows = 257,
                 .cols = 2});

    // --- server blocks 1-4 ("Server1", "Server1_tart", "Server2", "Server2_tart") ---
    for (int k = 1; k <= 4; ++k) {
        const QString s = QString::number(k);
        // Here def is text, not an index. The empty QString matches the list's first, empty item.
        d.push_back(combo("APNNAME" + s, {"", "internet", "net", "Internet"}, QString()));
        d.push_back(edit("USER" + s, "", 32));
        d.push_back(edit("PASS" + s, "", 32));
        // Index 1 selects "AUTO" for both DNS boxes.
        d.push_back(combo("DNS1_" + s, {"", "AUTO"}, 1));
        d.push_back(combo("DNS2_" + s, {"", "AUTO"}, 1));
        // KULCS is disabled and opens on index 1, "OFF", so the user cannot change it in this
        // window.
        d.push_back(
            {.name = "KULCS" + s, .kind = Kind::ComboBox, .items = {"", "OFF"}, .def = 1, .enabled = false});
        d.push_back(edit("IPCIM" + s, "", 64));
        // Five characters, enough for port numbers up to 65535.
        d.push_back(edit("IPPORT" + s, "", 5));
        // Only block 1 offers four protocols. In blocks 2-4 a value above index 1 has no matching
        // item.
        d.push_back(combo(
            "PROT" + s,
            k == 1 ? QStringList{"OFF", "ENIGMA", "SIA-IP", "MPK_GPS"} : QStringList{"OFF", "ENIGMA"}, 0));
        // Index 0 selects "UDP".
        d.push_back(combo("UDPTCP" + s, {"UDP", "TCP"}, 0));
    }

    // --- own-memory phone list page: column 0 row labels, column 1 the numbers ---
    d.push_back({.name = "StringGrid4", .kind = Kind::Grid, .rows = 1001, .cols = 2});
    return d;
}

} // namespace

// Hands the whole list to form.declare in a single call.
void declareConfigControls(FormModel& form) {
    form.declare(configControls());
}

} // namespace kt
