// Captions of the module window's settings pages: the frames of each page and the labels beside its
// fields. They are controls like any other so that the language tables reach them by name; the GUI's
// layout (ModuleLayout.cpp) places them. A field's label is "Lbl" and the field's name, except the
// labels the language tables treat as masters of the texts that repeat on every alarm source page
// (Label10, Label12, Label13, Label14), output page (Label34, Label36) and server block (Label112,
// Label116, Label124, Label126, Label157).
#include "module/config/ModuleData.h"

#include <QHash>

namespace kt {

namespace {

// Label -> the field it names, for the labels that show and hide with their field.
QHash<QString, QString>& labelFields() {
    // One table shared by every call and filled by label() as captions() runs; QHash::insert
    // replaces an existing key, so running captions() again overwrites entries and adds none.
    static QHash<QString, QString> fields;
    return fields;
}

void add(std::vector<ControlDesc>& d, const QString& name, const QString& parent, const QString& text,
         Kind kind = Kind::Label) {
    // Designated initializers leave the other ControlDesc fields at their defaults, visibility
    // included; declareCaptionControls sets visibility afterwards.
    d.push_back({.name = name, .kind = kind, .parent = parent, .caption = text});
}

void group(std::vector<ControlDesc>& d, const QString& sheet, int n, const QString& text) {
    // A frame is named "Grp", the sheet, "_" and its number: frame 1 of TabSheet2 is
    // GrpTabSheet2_1.
    add(d, QStringLiteral("Grp%1_%2").arg(sheet).arg(n), sheet, text, Kind::GroupBox);
}

// The label of `field` on `sheet`: "Lbl" + field unless a master name is given.
void label(std::vector<ControlDesc>& d, const QString& sheet, const QString& field, const QString& text,
           const QString& master = {}) {
    // With a master given, the label takes the master's name: ComboBox1's label on TabSheet2 is
    // Label13, while ComboBox2's on TabSheet3 is LblComboBox2.
    const QString name = master.isEmpty() ? QStringLiteral("Lbl") + field : master;
    // Recorded for every label, master or not, so declareCaptionControls can link each label to
    // its field.
    labelFields().insert(name, field);
    add(d, name, sheet, text);
}

std::vector<ControlDesc> captions() {
    std::vector<ControlDesc> d;
    group(d, "TabSheet1", 1, "Értesítendő telefonszámok");
    for (int n = 1; n <= 4; ++n) {
        const QString k = QString::number(n);
        // Inputs 1-4 sit on TabSheet2 to TabSheet5. Only input 1's labels take master names, and
        // input 1's SMS text field is "riasztas" with no number.
        const QString sheet = "TabSheet" + QString::number(n + 1);
        const bool first = n == 1;
        group(d, sheet, 1, "Bemenet");
        group(d, sheet, 2, "Értesítés");
        group(d, sheet, 3, "Opciók");
        group(d, sheet, 4, "Contact ID");
        label(d, sheet, "ComboBox" + k, "Típus:", first ? "Label13" : "");
        label(d, sheet, first ? "riasztas" : "riasztas" + k, "SMS szöveg:", first ? "Label14" : "");
        label(d, sheet, "SMSst" + k, "SMS:", first ? "Label10" : "");
        label(d, sheet, "VOICEst" + k, "Hanghívás:", first ? "Label12" : "");
        label(d, sheet, "CIDbe" + k, "Eseménykód:");
        label(d, sheet, "ZONAbe" + k, "Zóna:");
    }
    // Tamper, power monitor, heartbeat.
    group(d, "TabSheet11", 1, "Tamper");
    group(d, "TabSheet11", 2, "Értesítés");
    group(d, "TabSheet11", 3, "Opciók");
    group(d, "TabSheet11", 4, "Contact ID");
    for (const char* f : {"ComboBox9", "ComboBox10", "ComboBox13", "ComboBox5", "ComboBox6"})
        label(d, "", f, "Típus:");
    for (const char* f : {"riasztas9", "riasztas10", "riasztas11", "riasztas5", "riasztas6", "riasztas15"})
        label(d, "", f, "SMS szöveg:");
    for (const char* f :
         {"SMSst9", "SMSst10", "SMSst11", "SMSst13", "SMSst5", "SMSst6", "SMSst15", "SMSst16", "SMSst17"})
        label(d, "", f, "SMS:");
    for (const char* f : {"VOICEst9", "VOICEst10", "VOICEst13", "VOICEst5", "VOICEst6", "VOICEst15"})
        label(d, "", f, "Hanghívás:");
    for (const char* f : {"ZONAtamper", "ZONAtap"})
        label(d, "", f, "Zóna:");
    label(d, "TabSheet12", "CIDtap", "Eseménykód:");
    group(d, "TabSheet12", 1, "Tápmonitor");
    group(d, "TabSheet12", 2, "Értesítés");
    group(d, "TabSheet12", 3, "Opciók");
    group(d, "TabSheet12", 4, "Contact ID");
    group(d, "TabSheet13", 1, "Életjel");
    group(d, "TabSheet13", 2, "Értesítés");
    // These labels read as words following the numbers of their spin edits.
    label(d, "TabSheet13", "SpinEdit1", "naponként");
    label(d, "TabSheet13", "SpinEdit2", "órakor küldés");
    label(d, "TabSheet13", "SpinEdit3", "nap múlva az első");

    // "Egyéb".
    group(d, "TabSheet14", 1, "Biztonság és hívások");
    group(d, "TabSheet14", 2, "SMS");
    group(d, "TabSheet14", 3, "Bemenetek és bővítő");
    group(d, "TabSheet14", 4, "Beállítások");
    group(d, "TabSheet14", 5, "Óra");
    label(d, "TabSheet14", "Edit1", "SMS biztonsági kód:");
    label(d, "TabSheet14", "SpinEdit4", "Csöngetési idő [mp.]:");
    label(d, "TabSheet14", "SpinEdit5", "Hívásismétlés max.:");
    label(d, "TabSheet14", "SpinEdit18", "Max beszélgetési idő:");
    label(d, "TabSheet14", "SMSnap", "Napi SMS limit:");
    label(d, "TabSheet14", "SMSmax", "Hiba esetén max próba :");
    label(d, "TabSheet14", "ComboBox11", "Továbbítás ide:");
    label(d, "TabSheet14", "Edit8", "Bemenet visszaállás szöveg:");
    label(d, "TabSheet14", "Edit12", "SMS fejléc:");
    // Label181 and Label99 are passed as fields, so their label controls are named LblLabel181 and
    // LblLabel99.
    label(d, "TabSheet14", "Label181", "Hátralévő karakter:");
    label(d, "TabSheet14", "ComboBox15", "Bővítő panel:");
    label(d, "TabSheet14", "Label99", "Modul órája:");
    label(d, "TabSheet14", "ComboBox14", "Adatszolgáltatás:");
    label(d, "TabSheet14", "Edit10", "APN:");
    label(d, "TabSheet14", "Edit11", "Szerver:");

    // Temperature, GPS, speed, lifting, jammer, open/close.
    group(d, "TabSheet16", 1, "Hőmérséklet");
    group(d, "TabSheet16", 2, "Értesítés");
    label(d, "TabSheet16", "CheckBox13", "Fordított:");
    label(d, "TabSheet16", "SpinEdit6", "Maximum [°C]:");
    label(d, "TabSheet16", "SpinEdit7", "Minimum [°C]:");
    label(d, "TabSheet16", "riasztas13", "SMS szöveg (magas):");
    label(d, "TabSheet16", "riasztas13b", "SMS szöveg (alacsony):");
    group(d, "TabSheet17", 1, "GPS");
    label(d, "TabSheet17", "GPSstampALL", "Időbélyeg a naplóban [mp]:");
    group(d, "TabSheet18", 1, "Sebesség");
    group(d, "TabSheet18", 2, "Értesítés");
    label(d, "TabSheet18", "CheckBox5", "Fordított:");
    label(d, "TabSheet18", "SpinEdit8", "Sebességhatár [km/h]:");
    group(d, "TabSheet19", 1, "Emelés");
    group(d, "TabSheet19", 2, "Értesítés");
    label(d, "TabSheet19", "CheckBox6", "Fordított:");
    label(d, "TabSheet19", "SpinEdit9", "Érzékenység:");
    group(d, "TabSheet23", 1, "Anti-Jammer");
    group(d, "TabSheet23", 2, "Értesítés");
    group(d, "TabSheet24", 1, "Nyitás");
    group(d, "TabSheet24", 2, "Zárás");
    label(d, "TabSheet24", "Edit17", "SMS szöveg:");
    label(d, "TabSheet24", "Edit18", "SMS szöveg:");

    // Outputs.
    for (int n = 1; n <= 4; ++n) {
        const QString k = QString::number(n);
        // Outputs 1-4 sit on TabSheet30 to TabSheet33.
        const QString sheet = "TabSheet" + QString::number(29 + n);
        group(d, sheet, 1, "Működés");
        group(d, sheet, 2, "Vezérlés");
        label(d, sheet, "ComboKi" + k, "Üzemmód:", n == 1 ? "Label34" : "");
        label(d, sheet, "SpinKI" + k, "Idő:", n == 1 ? "Label36" : "");
    }

    // Monitoring station and servers.
    group(d, "TabSheet26", 1, "Távfelügyelet");
    group(d, "TabSheet26", 2, "Contact ID kódok");
    label(d, "TabSheet26", "TAV1", "Telefonszám 1:");
    label(d, "TabSheet26", "TAV2", "Telefonszám 2:");
    label(d, "TabSheet26", "CIDUGYFEL", "Ügyfélkód:");
    label(d, "TabSheet26", "SpinEdit10", "Teszt jelentés gyakorisága [perc]");
    label(d, "TabSheet26", "ELETcid", "Életjel jelentése:");
    label(d, "TabSheet26", "CheckEgyeb8", "Nyitás/zárás jelentése:");
    label(d, "TabSheet26", "GPRSelet", "GPRS életjel kód:");
    group(d, "TabSheet20", 1, "GPRS");
    // Server blocks 1-4 map to these sheets in this order; the numbers are not consecutive.
    const QStringList serverSheets{"TabSheet27", "TabSheet28", "TabSheet29", "TabSheet35"};
    for (int k = 1; k <= 4; ++k) {
        const QString s = QString::number(k);
        const QString sheet = serverSheets[k - 1];
        const bool first = k == 1;
        group(d, sheet, 1, "Mobil internet");
        group(d, sheet, 2, "Szerver");
        label(d, sheet, "APNNAME" + s, "APN:");
        label(d, sheet, "USER" + s, "Felhasználó:", first ? "Label112" : "");
        label(d, sheet, "PASS" + s, "Jelszó:", first ? "Label116" : "");
        label(d, sheet, "DNS1_" + s, "DNS 1:");
        label(d, sheet, "DNS2_" + s, "DNS 2:");
        label(d, sheet, "IPCIM" + s, "Cím:", first ? "Label126" : "");
        label(d, sheet, "IPPORT" + s, "Port:");
        label(d, sheet, "PROT" + s, "Protokoll:", first ? "Label157" : "");
        label(d, sheet, "UDPTCP" + s, "Átvitel:");
        label(d, sheet, "KULCS" + s, "Kulcs:", first ? "Label124" : "");
    }

    // Contact ID, voices, line simulator, phone lists, customer data, service page.
    group(d, "TabSheet21", 1, "Értesítendő számok");
    // Passed as a field like Label181, so this label is named LblLabel87; Panel38 below likewise
    // gives LblPanel38.
    label(d, "TabSheet21", "Label87", "Esemény:");
    label(d, "TabSheet21", "SMSst7", "SMS:");
    group(d, "TabSheet22", 1, "Hangüzenetek");
    group(d, "TabSheet25", 1, "Vonalszimulátor");
    group(d, "TabSheet25", 2, "Erősítések");
    label(d, "TabSheet25", "ComboBox18", "Üzemmód:");
    label(d, "TabSheet25", "VFESZ", "Vonalfeszültség [V]:");
    label(d, "TabSheet25", "ComboBox16", "Vételi jelszint:");
    label(d, "TabSheet25", "ComboBox17", "Adási jelszint:");
    label(d, "TabSheet25", "SpinEdit11", "PSTN vétel:");
    label(d, "TabSheet25", "SpinEdit12", "PSTN adás:");
    label(d, "TabSheet25", "SpinEdit13", "DTMF vétel:");
    label(d, "TabSheet25", "SpinEdit14", "DTMF adás:");
    group(d, "TabSheet39", 1, "Kiválasztott szám");
    group(d, "TabSheet39", 2, "Keresés");
    group(d, "TabSheet39", 3, "Lista");
    label(d, "TabSheet39", "Edit21", "Szám:");
    group(d, "TabSheet10", 1, "Ügyfél adatok");
    label(d, "TabSheet10", "Edit2", "Ügyfél név:");
    label(d, "TabSheet10", "Edit3", "Telepítési cím:");
    label(d, "TabSheet10", "Edit4", "GSM telefonszám:");
    label(d, "TabSheet10", "Edit5", "Riasztóközpont típusa:");
    label(d, "TabSheet10", "Edit6", "GSM átjelző típusa:");
    label(d, "TabSheet10", "Edit7", "Telepítés dátuma:");
    group(d, "TabSheet37", 1, "Szerviz");
    group(d, "TabSheet37", 2, "Fájl");
    group(d, "TabSheet37", 3, "Számlálók");
    label(d, "TabSheet37", "Panel38", "Adások:");
    // The frame of the controls that no page places.
    add(d, "GrpRest", "TabSheet14", "További beállítások", Kind::GroupBox);
    return d;
}

} // namespace

// Needs the fields declared first: it reads whether each field exists, its page and its
// visibility. Captions whose names the form already has are skipped.
void declareCaptionControls(FormModel& form) {
    // captions() runs before the loops below, as it is what fills labelFields.
    std::vector<ControlDesc> all = captions();
    // A field's label shows and hides with its field (product and firmware gating hide fields).
    QHash<QString, QString> byField;
    for (auto it = labelFields().cbegin(); it != labelFields().cend(); ++it)
        if (form.has(it.value())) byField.insert(it.value(), it.key());
    // The handler captures byField by copy and the form by reference. Each change of a linked
    // field copies its visibility onto its label. The form is also the context object, so the
    // connection lasts as long as the form.
    QObject::connect(&form, &FormModel::changed, &form, [&form, byField](const QString& name) {
        if (const auto it = byField.constFind(name); it != byField.cend())
            form.setVisible(*it, form.visible(name));
    });
    for (ControlDesc& c : all) {
        if (form.has(c.name)) continue;
        if (c.parent.isEmpty()) {
            // Labels declared for several pages at once sit on the page of their field.
            const QString field = c.name.mid(3);
            // When the field is absent the parent stays empty.
            if (const Control* f = form.find(field)) c.parent = f->parent;
        }
        // A label starts as visible as its field.
        if (const auto it = labelFields().constFind(c.name); it != labelFields().cend() && form.has(*it))
            c.visible = form.visible(*it);
        form.declare(c);
    }
}

} // namespace kt
