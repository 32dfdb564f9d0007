// Tabs, menus, help memos and the remaining controls of the module window TQ7Form1.
//
// This file is declared last (see declareModuleWindow), so it only adds the names that the
// configuration and engine descriptions have not declared already: a control that one of them owns
// keeps that declaration, and no name is ever declared twice.
#include "module/config/ModuleData.h"

namespace kt {

namespace {

// Main page control and the sub page controls of the pages that have pages of their own.
std::vector<ControlDesc> pages() {
    // Builds one tab sheet description. The visible parameter defaults to true, so only TabSheet6
    // to TabSheet9 and TabSheet37 pass false. Every field the lambda does not set keeps its
    // ControlDesc default, so a tab has no def, items or size values of its own.
    auto tab = [](const char* name, const char* parent, const char* caption, bool visible = true) {
        // C++ designated initializers must follow the member declaration order of ControlDesc,
        // name, kind, parent, caption and then visible. Reordering them here, or the members in
        // ControlDesc, breaks the build rather than behaviour.
        return ControlDesc{
            .name = name, .kind = Kind::TabSheet, .parent = parent, .caption = caption, .visible = visible};
    };
    // declareMissing walks this list in order, so the order here is the declaration order, not the
    // number in a name. For example, TabSheet15 is declared after TabSheet33, and TabSheet10 comes
    // near the end. PageControl1 comes before every tab that names it as parent. Each sub page
    // control comes after the tab it sits on: PageControl2 after TabSheet15, PageControl3 after
    // TabSheet20 and PageControl4 after TabSheet34. PageControl3 therefore sits three levels deep:
    // PageControl1, then TabSheet15, PageControl2 and TabSheet20.
    return {
        {.name = "PageControl1", .kind = Kind::PageControl, .def = 0},
        tab("TabSheet1", "PageControl1", "Telefonszámok"),
        tab("TabSheet2", "PageControl1", "Bemenet 1."),
        tab("TabSheet3", "PageControl1", "Bemenet 2."),
        tab("TabSheet4", "PageControl1", "Bemenet 3."),
        tab("TabSheet5", "PageControl1", "Bemenet 4."),
        tab("TabSheet6", "PageControl1", "Be5", false),
        tab("TabSheet7", "PageControl1", "Be6", false),
        tab("TabSheet8", "PageControl1", "Be7", false),
        tab("TabSheet9", "PageControl1", "Be8", false),
        tab("TabSheet11", "PageControl1", "Tamper"),
        tab("TabSheet12", "PageControl1", "Tápmonitor"),
        tab("TabSheet13", "PageControl1", "Életjel"),
        tab("TabSheet14", "PageControl1", "Egyéb"),
        tab("TabSheet16", "PageControl1", "Hőméséklet"),
        tab("TabSheet17", "PageControl1", "GPS"),
        tab("TabSheet18", "PageControl1", "Sebesség"),
        tab("TabSheet19", "PageControl1", "Emelés"),
        tab("TabSheet23", "PageControl1", "Anti-Jammer"),
        tab("TabSheet24", "PageControl1", "Nyitás/zárás"),
        tab("TabSheet30", "PageControl1", "OUT1"),
        tab("TabSheet31", "PageControl1", "OUT2"),
        tab("TabSheet32", "PageControl1", "OUT3"),
        tab("TabSheet33", "PageControl1", "OUT4"),
        tab("TabSheet15", "PageControl1", "Távfelügyelet"),
        tab("TabSheet21", "PageControl1", "CID/SMS"),
        tab("TabSheet22", "PageControl1", "Hangok"),
        tab("TabSheet25", "PageControl1", "Vonalszimulátor"),
        tab("TabSheet34", "PageControl1", "Bejövő telefoszámok"),
        tab("TabSheet10", "PageControl1", "Ügyfél adatok"),
        tab("TabSheet42", "PageControl1", "Kódváltás"),
        tab("TabSheet37", "PageControl1", "Admin", false),

        // "Távfelügyelet": telephone monitoring and the server settings page with its four blocks.
        {.name = "PageControl2", .kind = Kind::PageControl, .parent = "TabSheet15", .def = 0},
        tab("TabSheet26", "PageControl2", "Telefonos távfelügyelet"),
        tab("TabSheet20", "PageControl2", "GPRS"),
        {.name = "PageControl3", .kind = Kind::PageControl, .parent = "TabSheet20", .def = 0},
        tab("TabSheet27", "PageControl3", "Server1"),
        tab("TabSheet28", "PageControl3", "Server1_tart"),
        tab("TabSheet29", "PageControl3", "Server2"),
        tab("TabSheet35", "PageControl3", "Server2_tart"),

        // "Bejövő telefoszámok": the SIM phone book and the module's own list.
        {.name = "PageControl4", .kind = Kind::PageControl, .parent = "TabSheet34", .def = 0},
        tab("TabSheet38", "PageControl4", "SIM kártya számok (kompatibilitás régi modulokkal)"),
        tab("TabSheet39", "PageControl4", "Saját memóriás"),
    };
}

// Describes the menu bar and the pop-up menus as one flat list of menu items linked by parent
// name. A top-level menu has an empty parent, and each entry names the menu above it. A pop-up
// menu is declared the same way, as a hidden item with an empty parent and an empty caption,
// followed by its entries.
std::vector<ControlDesc> menus() {
    // Same shape as the tab helper in pages(), with Kind::MenuItem instead of Kind::TabSheet. Only
    // the entries that pass false are hidden. The children of the hidden top menus
    // Fejlesztiparancsok1 and Specialcommand1 pass nothing, so their own visible stays true.
    auto item = [](const char* name, const char* parent, const char* caption, bool visible = true) {
        // The field order again has to match the ControlDesc member order, as in the tab helper.
        return ControlDesc{
            .name = name, .kind = Kind::MenuItem, .parent = parent, .caption = caption, .visible = visible};
    };
    // Hibakeress1 is written out in full because the helper has no enabled parameter. It sets no
    // visible either, so it keeps the ControlDesc default for that field rather than the helper's
    // true. Some item names, such as BitBtn7 and BitBtn8, look like button names. declareMissing
    // compares names only, not kinds, so a later list in this file could not add a control under
    // either name.
    return {
        item("Fjlmveletek1", "", "Fájlműveletek"),
        item("BitBtn7", "Fjlmveletek1", "Mentés fájlba"),
        item("BitBtn8", "Fjlmveletek1", "Megnyitás fájlból"),
        item("Olvass1", "Fjlmveletek1", "Olvasás"),
        item("rs1", "Fjlmveletek1", "Elküldés"),
        item("Kilps1", "Fjlmveletek1", "Kilépés"),

        item("Karbantarts1", "", "Karbantartás"),
        item("GSMsoftververzi1", "Karbantarts1", "GSM szoftver verzió"),
        item("Modulllapotmegjelentse1", "Karbantarts1", "Modul állapot megjelenítése"),
        {.name = "Hibakeress1",
         .kind = Kind::MenuItem,
         .parent = "Karbantarts1",
         .caption = "Monitor",
         .enabled = false},
        item("MonitorAT1", "Karbantarts1", "Monitor+AT"),
        item("jraindts1", "Karbantarts1", "Újraindítás"),
        item("raszinkronizlsa1", "Karbantarts1", "Óra szinkronizálása"),
        item("rer1", "Karbantarts1", "Térerő", false),
        item("Naplkiolvassa1", "Karbantarts1", "Naplo kiolvasása", false),
        item("FirmwareDownload1", "Karbantarts1", "Firmware Download", false),
        item("Bektsirajz1", "Karbantarts1", "Bekötési rajz"),
        item("Kpernyfelbontsbelltsa1", "Karbantarts1", "Képernyő felbontás beállítása"),
        item("Biztonsgibelps1", "Karbantarts1", "PC biztonsági kód"),
        item("Megerstkrdsektiltva1", "Karbantarts1", "Megerősítő kérdések tiltva!"),

        item("GSM1", "", "GSM"),
        item("GSMraszinkronozsa1", "GSM1", "GSM óra szinkronozása"),
        item("IMEInumber1", "GSM1", "IMEI number"),
        item("ResetGSM1", "GSM1", "Reset GSM"),
        item("SIMPINkdkikapcsolsa1", "GSM1", "SIM PIN kód kikapcsolása"),
        item("Adathvsellenrzs1", "GSM1", "Adathívás test"),
        item("Voicehvstest1", "GSM1", "Voice hívás test"),
        item("SMStest1", "GSM1", "SMS test"),
        item("Krtyaegyenleglekrdezse1", "GSM1", "Kártya egyenleg lekérdezése"),
        item("GSMinformcik1", "GSM1", "GSM információk"),
        item("SMSszervizszmbelltsa1", "GSM1", "SMS szerviz szám beállítása"),

        item("Nyelvek1", "", "Nyelv (Language)"),
        item("Magyar1", "Nyelvek1", "Magyar"),
        item("angol1", "Nyelvek1", "English"),
        item("German1", "Nyelvek1", "Deutsch"),
        item("Slovensk1", "Nyelvek1", "Slovenčina SK"),
        item("Italy1", "Nyelvek1", "Italiano"),
        item("Sloven1", "Nyelvek1", "Slovenský SI"),
        item("Franch1", "Nyelvek1", "Dutch"),
        item("eskjazyk1", "Nyelvek1", "Český"),
        item("Finn1", "Nyelvek1", "Suomi"),

        item("Fejlesztiparancsok1", "", "Fejlesztői parancsok", false),
        item("Read2561", "Fejlesztiparancsok1", "Read_256"),
        item("Send2561", "Fejlesztiparancsok1", "Send_256"),
        item("FPGAVER21", "Fejlesztiparancsok1", "FPGA_VER2"),
        item("FPGAGMAX1", "Fejlesztiparancsok1", "FPGA_GMAX"),
        item("VOICEfejlccszerkeszt1", "Fejlesztiparancsok1", "VOICE fejlcéc szerkesztő"),
        item("VoiceMENUdownload1", "Fejlesztiparancsok1", "Voice_MENU download"),
        item("PhoneLineRESET1", "Fejlesztiparancsok1", "Phone Line RESET"),

        item("Specialcommand1", "", "Special command", false),
        item("NaplTrerTRLSE1", "Specialcommand1", "Event DELETE"),

        item("Sg1", "", "Súgó"),
        item("Help1", "Sg1", "Help"),
        item("SajtProfil1", "Sg1", "Saját Profil"),
        item("Contact1", "Sg1", "Kapcsoalt"),
        item("Verzi1", "Sg1", "Verzió"),

        // Pop-up menus: the phone number edits and the two Contact ID grids.
        item("PopupMenu1", "", "", false),
        item("Delete1", "PopupMenu1", "Delete"),
        item("N36301", "PopupMenu1", "+3630"),
        item("N36201", "PopupMenu1", "+3620"),
        item("PopupMenu2", "", "", false),
        item("SablonBetltse1", "PopupMenu2", "Sablon Betöltése"),
        item("PopupMenu3", "", "", false),
        item("AlapContactIDkdokbetltse1", "PopupMenu3", "Alap ContactID kódok betöltése"),
    };
}

// Controls of the editing rules and the Contact ID tab that no image field carries.
std::vector<ControlDesc> ruleControls() {
    // Each parent here names a tab from pages(), except BitBtn3, BitBtn4 and Button29, which set
    // no parent. Panel9 comes before CONTR1 to CONTR7, which name it as parent. The three progress
    // bars, ProgressBar1, ProgressBar2 and Gauge1, share max 100 and start hidden. StringGrid1 has
    // rows = 11 for the ten data rows in the note below, so one row carries no data. The
    // temperature texts in riasztas13 and riasztas13b are 17 and 20 characters long, within their
    // maxLength of 32. The MediaPlayer names are declared with Kind::Button, each with the caption
    // Lejátszás.
    return {
        {.name = "Label181", .kind = Kind::Label, .parent = "TabSheet14", .caption = "120"},
        {.name = "SMSst7",
         .kind = Kind::CheckList,
         .parent = "TabSheet21",
         .items = {"Szám1", "Szám2", "Szám3", "Szám4", "Szám5", "Szám6", "Szám7", "Szám8"}},
        {.name = "Label87", .kind = Kind::Label, .parent = "TabSheet21"},
        {.name = "Button20",
         .kind = Kind::Button,
         .parent = "TabSheet21",
         .caption = "Összes jelzéshez hozzárendel"},
        {.name = "BitBtn16",
         .kind = Kind::Button,
         .parent = "TabSheet21",
         .caption = "Alap kódtábla betöltése"},
        {.name = "BitBtn17", .kind = Kind::Button, .parent = "TabSheet21", .caption = "Alap zónák betöltése"},
        {.name = "Label85", .kind = Kind::Label, .parent = "TabSheet21", .caption = "Partició elnevezések"},
        {.name = "Label86",
         .kind = Kind::Label,
         .parent = "TabSheet21",
         .caption = "ContactID kódok elnevezései"},

        {.name = "Label193", .kind = Kind::Label, .parent = "TabSheet39"},
        {.name = "Panel9", .kind = Kind::GroupBox, .parent = "TabSheet39", .caption = "Vezérlési jogok"},
        {.name = "CONTR1", .kind = Kind::CheckBox, .parent = "Panel9", .caption = "OUT1 Control"},
        {.name = "CONTR2", .kind = Kind::CheckBox, .parent = "Panel9", .caption = "OUT2 Control"},
        {.name = "CONTR3", .kind = Kind::CheckBox, .parent = "Panel9", .caption = "OUT3 Control"},
        {.name = "CONTR4", .kind = Kind::CheckBox, .parent = "Panel9", .caption = "OUT4 Control"},
        {.name = "CONTR5", .kind = Kind::CheckBox, .parent = "Panel9", .caption = "Open/Close"},
        {.name = "CONTR6", .kind = Kind::CheckBox, .parent = "Panel9", .caption = "Voice menu / no code"},
        {.name = "CONTR7", .kind = Kind::CheckBox, .parent = "Panel9", .caption = "Direct DTMF Control"},
        {.name = "Edit21", .kind = Kind::Edit, .parent = "TabSheet39"},
        {.name = "BitBtn20", .kind = Kind::Button, .parent = "TabSheet39", .caption = "Keresés"},
        {.name = "BitBtn18", .kind = Kind::Button, .parent = "TabSheet39", .caption = "Kiolvasás"},
        {.name = "BitBtn19", .kind = Kind::Button, .parent = "TabSheet39", .caption = "Feltöltés"},
        {.name = "Button23", .kind = Kind::Button, .parent = "TabSheet39", .caption = "Fájlba mentés"},
        {.name = "Button22", .kind = Kind::Button, .parent = "TabSheet39", .caption = "Fájlból betöltés"},
        {.name = "Button36", .kind = Kind::Button, .parent = "TabSheet39", .caption = "Test CALL"},
        {.name = "ProgressBar2",
         .kind = Kind::ProgressBar,
         .parent = "TabSheet39",
         .max = 100,
         .visible = false},

        // The SIM phone book opens with 10 data rows; "Új sor hozzáadása" adds one at a time.
        {.name = "StringGrid1", .kind = Kind::Grid, .parent = "TabSheet38", .rows = 11, .cols = 3},
        {.name = "Button2", .kind = Kind::Button, .parent = "TabSheet38", .caption = "Új sor hozzáadása"},
        {.name = "BitBtn5", .kind = Kind::Button, .parent = "TabSheet38", .caption = "Kiolvasás"},
        {.name = "BitBtn6", .kind = Kind::Button, .parent = "TabSheet38", .caption = "Feltöltés"},
        {.name = "Button3", .kind = Kind::Button, .parent = "TabSheet38", .caption = "Fájlba mentés"},
        {.name = "Button4", .kind = Kind::Button, .parent = "TabSheet38", .caption = "Fájlból betöltés"},
        {.name = "ProgressBar1",
         .kind = Kind::ProgressBar,
         .parent = "TabSheet38",
         .max = 100,
         .visible = false},

        // Voice slots on "Hangok": path edits (a click chooses a file), upload buttons, progress.
        {.name = "Edit16", .kind = Kind::Edit, .parent = "TabSheet22"},
        {.name = "Edit9", .kind = Kind::Edit, .parent = "TabSheet22"},
        {.name = "Edit13", .kind = Kind::Edit, .parent = "TabSheet22"},
        {.name = "Edit14", .kind = Kind::Edit, .parent = "TabSheet22"},
        {.name = "Edit15", .kind = Kind::Edit, .parent = "TabSheet22"},
        {.name = "Edit20", .kind = Kind::Edit, .parent = "TabSheet22"},
        {.name = "Edit19", .kind = Kind::Edit, .parent = "TabSheet22"},
        {.name = "Label91", .kind = Kind::Label, .parent = "TabSheet22", .caption = "Azonosító:"},
        {.name = "Label92", .kind = Kind::Label, .parent = "TabSheet22", .caption = "Bemenet 1.:"},
        {.name = "Label93", .kind = Kind::Label, .parent = "TabSheet22", .caption = "Bemenet 2.:"},
        {.name = "Label94", .kind = Kind::Label, .parent = "TabSheet22", .caption = "Bemenet 3.:"},
        {.name = "Label95", .kind = Kind::Label, .parent = "TabSheet22", .caption = "Bemenet 4.:"},
        {.name = "Label104", .kind = Kind::Label, .parent = "TabSheet22", .caption = "Tápfesz.:"},
        {.name = "Label105", .kind = Kind::Label, .parent = "TabSheet22", .caption = "Tamper:"},
        {.name = "BitBtn9", .kind = Kind::Button, .parent = "TabSheet22", .caption = "Feltöltés"},
        {.name = "BitBtn12", .kind = Kind::Button, .parent = "TabSheet22", .caption = "Feltöltés"},
        {.name = "BitBtn13", .kind = Kind::Button, .parent = "TabSheet22", .caption = "Feltöltés"},
        {.name = "BitBtn10", .kind = Kind::Button, .parent = "TabSheet22", .caption = "Feltöltés"},
        {.name = "BitBtn11", .kind = Kind::Button, .parent = "TabSheet22", .caption = "Feltöltés"},
        {.name = "BitBtn14", .kind = Kind::Button, .parent = "TabSheet22", .caption = "Feltöltés"},
        {.name = "BitBtn15", .kind = Kind::Button, .parent = "TabSheet22", .caption = "Feltöltés"},
        {.name = "Gauge1", .kind = Kind::ProgressBar, .parent = "TabSheet22", .max = 100, .visible = false},

        // Voice slot players (play the slot's recording).
        {.name = "MediaPlayer1", .kind = Kind::Button, .parent = "TabSheet22", .caption = "Lejátszás"},
        {.name = "MediaPlayer2", .kind = Kind::Button, .parent = "TabSheet22", .caption = "Lejátszás"},
        {.name = "MediaPlayer3", .kind = Kind::Button, .parent = "TabSheet22", .caption = "Lejátszás"},
        {.name = "MediaPlayer4", .kind = Kind::Button, .parent = "TabSheet22", .caption = "Lejátszás"},
        {.name = "MediaPlayer5", .kind = Kind::Button, .parent = "TabSheet22", .caption = "Lejátszás"},
        {.name = "MediaPlayer6", .kind = Kind::Button, .parent = "TabSheet22", .caption = "Lejátszás"},
        {.name = "MediaPlayer7", .kind = Kind::Button, .parent = "TabSheet22", .caption = "Lejátszás"},

        // Contact ID captions of the inputs and the temperature texts.
        {.name = "TAVbe1",
         .kind = Kind::Label,
         .parent = "TabSheet2",
         .caption = "Távfelügyelet (Contact ID):"},
        {.name = "TAVbe2",
         .kind = Kind::Label,
         .parent = "TabSheet3",
         .caption = "Távfelügyelet (Contact ID):"},
        {.name = "TAVbe3",
         .kind = Kind::Label,
         .parent = "TabSheet4",
         .caption = "Távfelügyelet (Contact ID):"},
        {.name = "TAVbe4",
         .kind = Kind::Label,
         .parent = "TabSheet5",
         .caption = "Távfelügyelet (Contact ID):"},
        {.name = "riasztas13",
         .kind = Kind::Edit,
         .parent = "TabSheet16",
         .def = QString("Magas homerseklet"),
         .maxLength = 32},
        {.name = "riasztas13b",
         .kind = Kind::Edit,
         .parent = "TabSheet16",
         .def = QString("Alacsony homerseklet"),
         .maxLength = 32},

        // "Admin" (service mode).
        {.name = "Button6", .kind = Kind::Button, .parent = "TabSheet37", .caption = "Memory load"},
        {.name = "Button7",
         .kind = Kind::Button,
         .parent = "TabSheet37",
         .caption = "Sziréna Hangfile Beírása"},
        {.name = "Button18", .kind = Kind::Button, .parent = "TabSheet37", .caption = "DTMF"},
        {.name = "Button19", .kind = Kind::Button, .parent = "TabSheet37", .caption = "Modul állapotok"},
        {.name = "Button24", .kind = Kind::Button, .parent = "TabSheet37", .caption = "ALL download"},
        {.name = "Button30", .kind = Kind::Button, .parent = "TabSheet37", .caption = "Mentés fájlba"},
        {.name = "Button31", .kind = Kind::Button, .parent = "TabSheet37", .caption = "Megnyitás fájlból"},
        {.name = "CheckBox1", .kind = Kind::CheckBox, .parent = "TabSheet37", .caption = "Hangmenu"},
        {.name = "Panel38", .kind = Kind::Label, .parent = "TabSheet37", .caption = "0"},

        // Test buttons on the output and heartbeat pages.
        {.name = "Button25", .kind = Kind::Button, .parent = "TabSheet30", .caption = "Teszt"},
        {.name = "Button26", .kind = Kind::Button, .parent = "TabSheet31", .caption = "Teszt"},
        {.name = "Button27", .kind = Kind::Button, .parent = "TabSheet32", .caption = "Teszt"},
        {.name = "Button28", .kind = Kind::Button, .parent = "TabSheet33", .caption = "Teszt"},
        {.name = "Button35", .kind = Kind::Button, .parent = "TabSheet13", .caption = "Teszt"},
        {.name = "Button12", .kind = Kind::Button, .parent = "TabSheet14", .caption = "Szinkronizálás"},
        {.name = "Label99", .kind = Kind::Label, .parent = "TabSheet14"},

        {.name = "Label200",
         .kind = Kind::Label,
         .parent = "TabSheet42",
         .caption = "A modul PC biztonsági kódja a Karbantartás menü \u201ePC biztonsági kód\u201d pontjában "
                    "módosítható."},

        // Window-level notes and buttons.
        {.name = "BitBtn3", .kind = Kind::Button, .caption = "Kilépés"},
        {.name = "BitBtn4", .kind = Kind::Button, .caption = "Újraindítás"},
        {.name = "Button29", .kind = Kind::Button, .caption = "Firmware", .visible = false},
        {.name = "Label96",
         .kind = Kind::Label,
         .parent = "TabSheet1",
         .caption = "Bővítőmodullal használható!"},
        {.name = "Label98",
         .kind = Kind::Label,
         .parent = "TabSheet1",
         .caption = "Bővítőmodullal használható!"},
    };
}

// Caption labels that the hand-over and the gating show and hide together with their fields.
std::vector<ControlDesc> fieldLabels() {
    // Unlike the other helpers, this one takes QString rather than const char*. That lets the
    // names and captions built by QStringLiteral(...).arg() in the loop below be passed in
    // directly.
    auto label = [](const QString& name, const QString& parent, const QString& caption) {
        return ControlDesc{.name = name, .kind = Kind::Label, .parent = parent, .caption = caption};
    };
    // The result is filled with push_back rather than written as an initializer list because the
    // first eight entries are generated by the loop.
    std::vector<ControlDesc> d;
    // The name number is one ahead of the phone number. For example, k = 1 gives Label2 with
    // caption "Telefonszám 1:", and k = 8 gives Label9 with caption "Telefonszám 8:". The loop
    // never produces Label1 or Label10.
    for (int k = 1; k <= 8; ++k)
        d.push_back(label(QStringLiteral("Label%1").arg(k + 1), "TabSheet1",
                          QStringLiteral("Telefonszám %1:").arg(k)));
    // The remaining labels are fixed. Three of them sit on TabSheet26, which is nested inside
    // PageControl2 on TabSheet15, not directly on the main page control.
    d.push_back(label("Label57", "TabSheet14", "Digitális bemenet szűrő/érzékenység"));
    d.push_back(label("Label106", "TabSheet14", "Belépési késleltetés:"));
    d.push_back(label("Label107", "TabSheet14", "Kilépési késleltetés:"));
    d.push_back(label("Label175", "TabSheet12", "Táp riasztási feszültség:"));
    d.push_back(label("Label129", "TabSheet26", "Életjel ciklus: [perc]"));
    d.push_back(label("Label138", "TabSheet26", "Életjel CID kód:"));
    d.push_back(label("Label109", "TabSheet26", "Nyitás/zárás CID kód:"));
    d.push_back(label("Label136", "TabSheet11", "Tamper CID kód / zóna:"));
    return d;
}

// Help texts of the settings pages (read-only memos, filled by the language tables).
std::vector<ControlDesc> helpMemos() {
    // A memo's text goes into def as a QString, not into caption. This matches the way riasztas13
    // stores its default text in ruleControls().
    auto memo = [](const char* name, const char* parent, const char* text) {
        return ControlDesc{.name = name, .kind = Kind::Memo, .parent = parent, .def = QString(text)};
    };
    // There is at most one memo per page, Memo1 to Memo17, each on a different tab. Of the four
    // output pages only TabSheet30 gets one, and of the four input pages only TabSheet2.
    // TabSheet39 and TabSheet38, which share PageControl4, get Memo6 on TabSheet39 only.
    return {
        memo("Memo1", "TabSheet1",
             "Adja meg azokat a telefonszámokat, amelyekre a modul SMS-t küld, illetve amelyeket riasztáskor "
             "felhív. A számokat nemzetközi formátumban (+36...) adja meg."),
        memo("Memo2", "TabSheet2",
             "Válassza ki a bemenet típusát, a riasztáskor értesítendő telefonszámokat (SMS és hanghívás), "
             "valamint az SMS szövegét."),
        memo("Memo3", "TabSheet14",
             "Az SMS biztonsági kód pontosan 4 karakter. Ezzel a kóddal lehet SMS-ben parancsot küldeni a "
             "modulnak."),
        memo("Memo4", "TabSheet30",
             "A kimenet működési módja: egyállapotú (időzített) vagy kétállapotú. Időzített módban adja meg "
             "a vezérlés idejét másodpercben vagy percben."),
        memo("Memo5", "TabSheet21",
             "A Contact ID üzenetekből a modul érthető SMS-t készít. Mindkét táblázatot ki kell tölteni "
             "(vagy az alap táblázatokat betölteni), üres táblázatokkal az átalakítás nem működik."),
        memo("Memo6", "TabSheet39",
             "A modul saját memóriájában tárolt telefonszámok és vezérlési jogaik. Egy sor kiválasztásakor "
             "a jogok a jobb oldali jelölőnégyzetekben láthatók."),
        memo("Memo7", "TabSheet11",
             "A tamper (szabotázs) bemenet a modul dobozának nyitását jelzi. Adja meg a riasztás SMS "
             "szövegét és az értesítendő telefonszámokat."),
        memo("Memo8", "TabSheet12",
             "A tápmonitor a tápfeszültség csökkenését figyeli. A riasztási feszültség alatt a modul SMS-t "
             "küld, illetve hívást indít."),
        memo("Memo9", "TabSheet13",
             "Az életjel a modul működését igazoló rendszeres SMS. Adja meg, hány naponként és hány órakor "
             "küldje a modul."),
        memo("Memo10", "TabSheet16",
             "A hőmérséklet felső és alsó határának túllépésekor a modul a megadott szöveggel SMS-t küld."),
        memo("Memo11", "TabSheet17",
             "A GPS vevő használatakor a modul a helyzetet is elküldi, és időbélyeggel rögzíti a naplóban."),
        memo("Memo12", "TabSheet22",
             "A hangüzeneteket a modul hívás közben játssza le. Válassza ki a WAV fájlt, majd töltse fel a "
             "modulba."),
        memo("Memo13", "TabSheet23",
             "A zavaró jel (jammer) érzékelésekor a modul SMS-t küld és a kimeneteket vezérelheti."),
        memo("Memo14", "TabSheet24",
             "Nyitáskor és záráskor a modul a megadott szöveggel SMS-t küld a kijelölt telefonszámokra."),
        memo("Memo15", "TabSheet25",
             "A vonalszimulátor telefonvonalat biztosít a riasztóközpontnak. A jelszinteket csak szükség "
             "esetén módosítsa."),
        memo(
            "Memo16", "TabSheet26",
            "A távfelügyeleti központ telefonszámai és az ügyfélkód. A Contact ID kódok a központnak küldött "
            "eseményeket azonosítják."),
        memo("Memo17", "TabSheet10",
             "Az ügyfél adatai a modulban tárolódnak, így kiolvasáskor a telepítés adatai is "
             "megjelennek."),
    };
}

// Goes through the descriptions in list order and declares only the names that form.has does not
// already report. A description whose name is already taken is dropped as a whole. Its kind,
// parent and caption are not merged into the earlier control, so the first declaration of a name
// keeps all of its fields.
void declareMissing(FormModel& form, const std::vector<ControlDesc>& descs) {
    // The check runs before each single declare, not once for the whole list. So it covers names
    // taken by other parts of the form, by earlier lists in this file and by earlier entries of
    // the same list.
    for (const ControlDesc& d : descs)
        if (!form.has(d.name)) form.declare(d);
}

} // namespace

// Declares this file's five lists in a fixed order: pages, then menus, rule controls, field labels
// and help memos. Because declareMissing keeps the first declaration of a name, this order decides
// which description wins if two lists share a name. It also puts the tab sheets before the
// controls whose parent names them.
void declarePageControls(FormModel& form) {
    // Each call rebuilds the lists, since every helper returns a new vector. Calling
    // declarePageControls again declares nothing new for names that form.has already reports.
    declareMissing(form, pages());
    // Menus come second. A name such as BitBtn7 is therefore taken as a menu item before any later
    // list in this file is seen.
    declareMissing(form, menus());
    // The controls here name tab sheets as parents, and those tabs are declared by pages() above,
    // or were already declared before this call.
    declareMissing(form, ruleControls());
    // The field labels come after the rule controls. Their names, Label2 to Label9 plus eight
    // fixed ones, do not appear in ruleControls(), so no entry here is dropped because of that
    // list.
    declareMissing(form, fieldLabels());
    // The help memos come last, each on a tab declared earlier in this function or earlier on the
    // form.
    declareMissing(form, helpMemos());
}

} // namespace kt
