/*
 * Builds the default Contact ID event table and zone template for a language code and writes them
 * into the event grid (StringGrid3) and the zone grid (StringGrid2). ContactIdRules listens to the
 * form's changed and clicked signals. It cuts and uppercases the codes users type and keeps the
 * SMSst7 ticks in step with the selected event row, storing them in m_data.eventSmsMask indexed by
 * grid row. m_loading is set around every programmatic fill so that onChanged ignores the changes
 * it causes. m_shownMask holds the last mask shown or stored, so that only a real change of ticks
 * is saved.
 */
#include "module/config/ContactId.h"

#include "form/Dialogs.h"
#include "module/config/ModuleData.h"

#include <algorithm>
#include <array>

namespace kt {

namespace {

// Fallback text for the confirmation in assignToAll, used when translate is not set; it is passed
// to translate as the default for the key "msgConfirmAssignAll".
const QString kAssignQuestion =
    QStringLiteral("Az összes eseményhez hozzárendeljük a fenti lista telefonszámait! Biztosan folytatja?");

// Grid rows 1 to 256 are written and checked by every loop here, and eventSmsMask is indexed
// directly by the row number, so it must hold index 256.
constexpr int kGridRows = 256; // rows 1-256; row 0 is the header

// The default event rows: code, then the English, Hungarian, Slovak, Italian and Czech names. The
// Italian table writes "A" for the leading "E" of a code. Row 46 differs by language (see eventRow46).
struct EventRow {
    // Codes are read with fromLatin1 and names with fromUtf8 in defaultEventTable, so the names
    // may hold accented UTF-8 text while codes stay plain ASCII.
    const char* code;
    const char* en;
    const char* hu;
    const char* sk;
    const char* it;
    const char* cz;
};

// clang-format off
constexpr std::array<EventRow, 100> kEvents{{
    {"E130", "Burglary", "Betores", "Vlamanie", "Allarme Furto", "Vloupani"},
    {"R130", "Restore Burglary", "Betores visszaallas", "Vlamanie obnova", "Ripristino Furto", "Vloupani obnova"},
    {"E140", "General Alarm", "Riasztas", "Vseobecny poplach", "Allarme Generico", "Vseobecny poplach"},
    {"R140", "Restore General Alarm", "Riasztas visszaallas", "Vseobecny poplach obnova", "Ripristino Allarme Generico", "Vseobecny poplach obnova"},
    {"E401", "Open", "Nyitas", "Odkodovanie", "INS", "Odkodovani"},
    {"R401", "Close", "Zaras", "Zakodovanie", "DIS", "Zakodovani"},
    {"E300", "System Trouble", "Altalanos hiba", "Porucha systemu", "Guasto Sistema", "Porucha systemu"},
    {"R300", "Restore System Trouble", "Altalanos hiba vissza", "Porucha systemu obnova", "Ripristino Guasto Sistema", "Porucha systemu obnova"},
    {"E301", "AC Loss", "AC hiba", "Vypadok napajania", "Mancanza Rete", "Vypadek napajeni"},
    {"R301", "Restore AC Loss", "AC rendben", "Napajanie obnovene", "Ripristino Rete", "Napajeni obnoveno"},
    {"E302", "Low system battery", "Akkumulator hiba", "Porucha akumulatora", "Batteria Bassa", "Porucha akumulatoru"},
    {"R302", "Restore Low system battery", "Akkumulator rendben", "Akumulator v poriadku", "Ripristino Batteria", "Akumulator v poradku"},
    {"E120", "Panic", "Panik riasztas", "Tiesnovy poplach", "Panico", "Tisnovy poplach"},
    {"R120", "Restore Panic", "Panik riasztas vége", "Koniec tiesnoveho poplachu", "Fine Panico", "Konec tisnoveho poplachu"},
    {"E101", "Personal Emergency", "Kezi jelzesado", "Osobna tiesen", "Emergenza Personale", "Osobni tisen"},
    {"E110", "Fire Alarm", "Tuz riasztas", "Poziarny poplach", "Allarme Incendio", "Pozarni poplach"},
    {"E118", "Near Alarm", "Majdnem riasztas", "Takmer poplach", "Quasi Allarme", "Temer poplach"},
    {"E136", "Outdoor", "Kulteri riasztas", "Vonkajsi poplach", "Allarme Esterno", "Venkovni poplach"},
    {"E137", "Tamper", "Szabotazs", "Sabotaz", "Manomissione", "Sabotaz"},
    {"R137", "Restore Tamper", "Szabotazs visszaallas", "Sabotaz obnova", "Ripristino Manomissione", "Sabotaz obnova"},
    {"E146", "Silent Burglary", "Betores csendes", "Tiche vlamanie", "Furto Silenzioso", "Tiche vloupani"},
    {"E150", "24 Hour Non-Burglary", "24h nem betores", "24h nie vlamanie", "24 Ore Non Furto", "24h ne vloupani"},
    {"E302", "Low system battery", "Lemerult akkumulator", "Vybity akumulator", "Batteria Scarica", "Vybity akumulator"},
    {"E303", "RAM Checksum bad", "RAM hiba", "Chyba RAM", "Errore RAM", "Chyba RAM"},
    {"E304", "ROM Checksum bad", "ROM hiba", "Chyba ROM", "Errore ROM", "Chyba ROM"},
    {"E305", "System reset", "Rendszer torles (RESET)", "Reset systemu", "Reset Sistema", "Reset systemu"},
    {"E307", "Self- test failure", "Onellenorzesi hiba", "Chyba autotestu", "Errore Autotest", "Chyba autotestu"},
    {"E308", "System shutdown", "Rendszer leallt", "Vypnutie systemu", "Spegnimento Sistema", "Vypnuti systemu"},
    {"E309", "Battery test failure", "Akkumulator teszt hiba", "Chyba testu akumulatora", "Errore Test Batteria", "Chyba testu akumulatoru"},
    {"E310", "Ground fault", "Földhiba", "Zemne spojenie", "Guasto Terra", "Zemni spojeni"},
    {"E320", "Sounder/Relay Trouble", "Hangjelzo hiba", "Porucha sireny", "Guasto Sirena/Rele", "Porucha sireny"},
    {"E321", "Bell 1 Trouble", "1. Hangjelzo hiba", "Porucha sireny 1", "Guasto Sirena 1", "Porucha sireny 1"},
    {"E322", "Bell 2 Trouble", "2. Hangjelzo hiba", "Porucha sireny 2", "Guasto Sirena 2", "Porucha sireny 2"},
    {"E323", "Alarm relay Troubles", "Riasztasi rele hiba", "Porucha poplachoveho rele", "Guasto Rele Allarme", "Porucha poplachoveho rele"},
    {"E324", "Trouble relay Trouble", "Hiba rele", "Porucha rele poruchy", "Guasto Rele Guasti", "Porucha rele poruchy"},
    {"E350", "Communication trouble", "Kommunikacios hiba", "Chyba komunikacie", "Guasto Comunicazione", "Chyba komunikace"},
    {"E354", "Failure to communicate event", "Kommunikacios hiba", "Chyba prenosu udalosti", "Evento Non Trasmesso", "Chyba prenosu udalosti"},
    {"E370", "Protection loop", "Vedelmi hurok", "Ochranna slucka", "Linea Protezione", "Ochranna smycka"},
    {"E371", "Protection loop open", "Vedelmi hurok szakadt", "Ochranna slucka prerusena", "Linea Protezione Aperta", "Ochranna smycka prerusena"},
    {"E372", "Protection loop short", "Vedelmi hurok zarlat", "Ochranna slucka skrat", "Linea Protezione In Corto", "Ochranna smycka zkrat"},
    {"E373", "Fire trouble", "Tuz hiba", "Porucha poziarnej slucky", "Guasto Incendio", "Porucha pozarni smycky"},
    {"E374", "KExit error alarm (zone)", "Kilepesi hiba (zona)", "Chyba odchodu (zona)", "Errore Uscita (zona)", "Chyba odchodu (zona)"},
    {"E380", "Sensor trouble", "Erzekelo hiba", "Porucha detektora", "Guasto Sensore", "Porucha detektoru"},
    {"E383", "Sensor tamper", "Erzekelo szabotazs", "Sabotaz detektora", "Manomissione Sensore", "Sabotaz detektoru"},
    {"E384", "RF low battery", "RF ado elem kimerult", "Slaba bateria RF", "Batteria RF Bassa", "Slaba baterie RF"},
    {"E381", "Loss of supervision - RF", "RF ado elem kimerult", "Slaba bateria RF", "Perdita Supervisione RF", "Slaba baterie RF"},
    {"E400", "Open", "Nyitas", "Odkodovanie/zakodovanie", "INS/DIS", "Odkodovani/zakodovani"},
    {"R400", "Close", "Zaras", "Zakodovanie", "Chiusura", "Zakodovani"},
    {"E402", "Group open", "Csoport Nyitas", "Skupina odkodovana", "Apertura Gruppo", "Skupina odkodovana"},
    {"R402", "Group close", "Csoport Zaras", "Skupina zakodovana", "Chiusura Gruppo", "Skupina zakodovana"},
    {"E403", "Automatic open", "Automatikus Nyitas", "Automaticke odkodovanie", "Apertura Automatica", "Automaticke odkodovani"},
    {"R403", "Automatic close", "Automatikus Zaras", "Automaticke zakodovanie", "Chiusura Automatica", "Automaticke zakodovani"},
    {"E404", "Late to open", "kesoi Nyitas", "Neskore odkodovanie", "Apertura In Ritardo", "Pozdni odkodovani"},
    {"R404", "Late to close", "kesoi Zaras", "Neskore zakodovanie", "Chiusura In Ritardo", "Pozdni zakodovani"},
    {"E405", "Deferred open", "Kesleltetet Nyitas", "Odlozene odkodovanie", "Apertura Differita", "Odlozene odkodovani"},
    {"R405", "Deffered close", "Kesleltetet Zaras", "Odlozene zakodovanie", "Chiusura Differita", "Odlozene zakodovani"},
    {"E407", "Remote arm", "Tavelesites", "Dialkove zakodovanie", "Inserimento Remoto", "Dalkove zakodovani"},
    {"R407", "Remote disarm", "Hatastalanitas (tavoli)", "Dialkove odkodovanie", "Disinserimento Remoto", "Dalkove odkodovani"},
    {"E408", "Quick arm", "Gyors elesites", "Rychle zakodovanie", "Inserimento Rapido", "Rychle zakodovani"},
    {"E409", "Keyswitch open", "Kulcsos kapcsolo nyitas", "Klucovy spinac odkodovanie", "Apertura Chiave", "Klicovy spinac odkodovani"},
    {"R409", "Keyswitch close", "Kulcsos kapcsolo zaras", "Klucovy spinac zakodovanie", "Chiusura Chiave", "Klicovy spinac zakodovani"},
    {"E411", "Callback request made", "Visszahivas kerese", "Ziadost o spatne volanie", "Richiesta Richiamata", "Zadost o zpetne volani"},
    {"E412", "Successful download/access", "Sikeres letoltes", "Uspesne stiahnutie", "Accesso Riuscito", "Uspesne stazeni"},
    {"E413", "Unsuccessful access", "Sikertelen taveleres", "Neuspesny pristup", "Accesso Fallito", "Neuspesny pristup"},
    {"E414", "System shutdown command received", "Leallas (taveleres)", "Vypnutie (dialkovo)", "Spegnimento Remoto", "Vypnuti (dalkove)"},
    {"E415", "Dialer shutdown command received", "Tavhivo leallas", "Vypnutie komunikatora", "Spegnimento Combinatore", "Vypnuti komunikatoru"},
    {"E421", "Access denied", "Belepes megtagadva", "Pristup odmietnuty", "Accesso Negato", "Pristup odepren"},
    {"E422", "Access report by user", "Felhasznalo belephet", "Pristup uzivatela", "Accesso Utente", "Pristup uzivatele"},
    {"E441", "Armed STAY", "Otthonleti elesites", "Zakodovanie doma", "Inserimento Parziale Casa", "Zakodovani doma"},
    {"E450", "Exception open", "Kiveteles nyitas", "Vynimocne odkodovanie", "Apertura Eccezionale", "Vyjimecne odkodovani"},
    {"R450", "Exception close", "Kiveteles zaras", "Vynimocne zakodovanie", "Chiusura Eccezionale", "Vyjimecne zakodovani"},
    {"E451", "Early open", "Korai nyitas", "Predcasne odkodovanie", "Apertura Anticipata", "Predcasne odkodovani"},
    {"R451", "Early close", "Korai zaras", "Predcasne zakodovanie", "Chiusura Anticipata", "Predcasne zakodovani"},
    {"E452", "Late open", "Kesoi nyitas", "Neskore odkodovanie", "Apertura Tardiva", "Pozdni odkodovani"},
    {"R452", "Late close", "Kesoi zaras", "Neskore zakodovanie", "Chiusura Tardiva", "Pozdni zakodovani"},
    {"E453", "Failed to Open", "Nyitas elmaradt", "Odkodovanie neprebehlo", "Mancata Apertura", "Odkodovani neprobehlo"},
    {"E454", "Failed to Close", "Zaras elmaradt", "Zakodovanie neprebehlo", "Mancata Chiusura", "Zakodovani neprobehlo"},
    {"E455", "Auto-arm Failed", "Auto elesites sikertelen", "Auto zakodovanie zlyhalo", "Inserimento Automatico Fallito", "Auto zakodovani selhalo"},
    {"E456", "Partial Arm", "Reszleges elesites", "Ciastocne zakodovanie", "Inserimento Parziale", "Castecne zakodovani"},
    {"E457", "Exit Error (user)", "Kilepesi hiba", "Chyba odchodu", "Errore Uscita", "Chyba odchodu"},
    {"E458", "User on Premises", "Felhasznalo a helyisegben", "Uzivatel v objekte", "Utente Presente", "Uzivatel v objektu"},
    {"E520", "Sounder/Relay Disable", "hangjelző letiltva", "Sirena zablokovana", "Sirena Disabilitata", "Sirena zablokovana"},
    {"E521", "Bell 1 disable", "1. hangjelző letiltva", "Sirena 1 zablokovana", "Sirena 1 Disabilitata", "Sirena 1 zablokovana"},
    {"E522", "Bell 2 disable", "2. hangjelző letiltva", "Sirena 2 zablokovana", "Sirena 2 Disabilitata", "Sirena 2 zablokovana"},
    {"E523", "Alarm relay disable", "Riasztasi rele letiltva", "Poplachove rele zablokovane", "Rele Allarme Disabilitato", "Poplachove rele zablokovano"},
    {"E524", "Trouble relay disable", "Hiba rele letiltva", "Rele poruchy zablokovane", "Rele Guasti Disabilitato", "Rele poruchy zablokovano"},
    {"E551", "Dialer disabled", "Tavhivo letiltva", "Komunikator zablokovany", "Combinatore Disabilitato", "Komunikator zablokovan"},
    {"E570", "Zone/Sensor bypass", "Zona athidalva", "Zona premostena", "Zona Esclusa", "Zona premostena"},
    {"E571", "Fire bypass", "Tuz athidalva", "Poziarna zona premostena", "Incendio Escluso", "Pozarni zona premostena"},
    {"E572", "24 Hour zone bypass", "24h zona athidalva", "24h zona premostena", "Zona 24h Esclusa", "24h zona premostena"},
    {"E573", "Burg. Bypass", "Betores athidalva", "Zona vlamania premostena", "Furto Escluso", "Zona vloupani premostena"},
    {"E574", "Group bypass", "Csoport athidalva", "Skupina premostena", "Gruppo Escluso", "Skupina premostena"},
    {"E602", "Periodic test report", "Teszt jelentes", "Periodicky test", "Test Periodico", "Periodicky test"},
    {"E608", "Periodic test - System Trouble", "Teszt jelentes: HIBA", "Periodicky test: PORUCHA", "Test Periodico: GUASTO", "Periodicky test: PORUCHA"},
    {"E621", "Event Log reset", "Esemeny naplo torlese", "Vymazanie pamate udalosti", "Reset Memoria Eventi", "Vymazani pameti udalosti"},
    {"E624", "Event Log overflow", "Esemeny naplo tulsok", "Pamat udalosti plna", "Memoria Eventi Piena", "Pamet udalosti plna"},
    {"E625", "Time/Date reset", "Ido beallitasa", "Nastavenie casu", "Reset Data/Ora", "Nastaveni casu"},
    {"E626", "Time/Date inaccurate", "Ido pontatlan", "Nepresny cas", "Data/Ora Inesatta", "Nepresny cas"},
    {"E627", "Program mode entry", "Belep PRG modba", "Vstup do programovania", "Ingresso Programmazione", "Vstup do programovani"},
    {"E628", "Program mode exit", "Kilep PRG modbol", "Vystup z programovania", "Uscita Programmazione", "Vystup z programovani"},
}};
// clang-format on

// Row 46 (index 45) is "E381" only in the English and Italian tables; the others repeat row 45.
constexpr int kRow46 = 45;

// Hu is the fallback language: eventLanguage returns it for any code it does not know, and nameIn
// returns the Hungarian name for it.
enum class Lang { Hu, En, Sk, It, Cz };

// Maps the program's language code to a table column. "1" is English, "3" Slovak, "4" Italian and
// "7" Czech; any other code, such as "2" or an empty string, gives Hungarian.
Lang eventLanguage(const QString& code) {
    if (code == QLatin1String("1")) return Lang::En;
    if (code == QLatin1String("3")) return Lang::Sk;
    if (code == QLatin1String("4")) return Lang::It;
    if (code == QLatin1String("7")) return Lang::Cz;
    return Lang::Hu;
}

const char* nameIn(const EventRow& r, Lang lang) {
    // Lang::Hu breaks out of the switch to the shared return below, so every enum value yields a
    // name and no path ends without a return.
    switch (lang) {
    case Lang::En:
        return r.en;
    case Lang::Sk:
        return r.sk;
    case Lang::It:
        return r.it;
    case Lang::Cz:
        return r.cz;
    case Lang::Hu:
        break;
    }
    return r.hu;
}

// Writes the code into column 0 and the name into column 1 for rows 1 to 256, clearing each row
// past the list. For example, the 100-entry event table fills rows 1-100 and empties rows 101-256.
// Entries beyond 256 are dropped, and the grid's row count is left unchanged.
void fillGrid(FormModel& form, const QString& grid, const QList<CidEntry>& rows) {
    for (int r = 1; r <= kGridRows; ++r) {
        const bool filled = r <= rows.size();
        form.setCell(grid, r, 0, filled ? rows[r - 1].code : QString());
        form.setCell(grid, r, 1, filled ? rows[r - 1].name : QString());
    }
}

} // namespace

// Always returns exactly 100 entries in kEvents order, with names in the chosen language. Row 46
// takes the whole of row 45, code included, in Hungarian, Slovak and Czech. Italian codes have a
// leading "E" turned into "A", for example "E130" becomes "A130", while "R" codes are kept.
QList<CidEntry> defaultEventTable(const QString& languageCode) {
    const Lang lang = eventLanguage(languageCode);
    QList<CidEntry> out;
    out.reserve(kEvents.size());
    for (int i = 0; i < static_cast<int>(kEvents.size()); ++i) {
        // Example: for Slovak, index 45 yields "E384" and "Slaba bateria RF", the same as index
        // 44. English keeps "E381" with "Loss of supervision - RF".
        const EventRow& row =
            (i == kRow46 && lang != Lang::En && lang != Lang::It) ? kEvents[kRow46 - 1] : kEvents[i];
        QString code = QString::fromLatin1(row.code);
        if (lang == Lang::It && code.startsWith(QLatin1Char('E'))) code[0] = QLatin1Char('A');
        out.append(CidEntry{code, QString::fromUtf8(nameIn(row, lang))});
    }
    return out;
}

// Returns 21 entries. Codes "01001" to "01015" are named zones 1-15, and codes "02001" to "02004"
// are the four zones of the second partition. Two wildcard rows come last, as rows 20 and 21 of
// the grid. Numbers are zero-padded to three digits in codes, so zone 7 becomes "01007".
QList<CidEntry> defaultZoneTemplate(const QString& languageCode) {
    Lang lang = eventLanguage(languageCode);
    if (lang == Lang::It) lang = Lang::Hu; // no Italian template
    QList<CidEntry> out;
    for (int z = 1; z <= 15; ++z) {
        // Holds a %1 placeholder filled by name.arg(z) below. English gives "Zone 7", every other
        // language "Zona 7".
        const QString name = lang == Lang::En ? QStringLiteral("Zone %1") : QStringLiteral("Zona %1");
        out.append(CidEntry{QStringLiteral("01%1").arg(z, 3, 10, QLatin1Char('0')), name.arg(z)});
    }
    // English and Hungarian pad the zone number to two digits in the name ("2. partition Zone
    // 03"); Slovak and Czech put the plain number first.
    for (int z = 1; z <= 4; ++z) {
        QString name;
        switch (lang) {
        case Lang::En:
            name = QStringLiteral("2. partition Zone %1").arg(z, 2, 10, QLatin1Char('0'));
            break;
        case Lang::Sk:
            name = QStringLiteral("%1. zona oblasti 2.").arg(z);
            break;
        case Lang::Cz:
            name = QStringLiteral("%1. zona oblasti 2.").arg(z);
            break;
        default:
            name = QStringLiteral("2. partició Zona %1").arg(z, 2, 10, QLatin1Char('0'));
            break;
        }
        out.append(CidEntry{QStringLiteral("02%1").arg(z, 3, 10, QLatin1Char('0')), name});
    }
    // Italian was mapped to Hungarian above, so it reaches the default branch and gets the
    // Hungarian wildcard names.
    switch (lang) {
    case Lang::En:
        out.append(CidEntry{"??001", "Zone 1 all partition"});
        out.append(CidEntry{"?????", "All Zone"});
        break;
    case Lang::Sk:
        out.append(CidEntry{"??001", "Zona niektorej oblasti"});
        out.append(CidEntry{"?????", "Dalsie zony"});
        break;
    case Lang::Cz:
        out.append(CidEntry{"??001", "Zona 1 libovolne oblasti"});
        out.append(CidEntry{"?????", "Ostatni zony"});
        break;
    default:
        out.append(CidEntry{"??001", "Zona 1 barmely particiorol"});
        out.append(CidEntry{"?????", "Egyeb Zona"});
        break;
    }
    return out;
}

// Replaces every row of the event grid with the default table. Callers set m_loading first, so the
// edit rules and row selection do not react to the fill.
void loadDefaultEventTable(FormModel& form, const QString& languageCode) {
    fillGrid(form, QStringLiteral("StringGrid3"), defaultEventTable(languageCode));
}

// Replaces every row of the zone grid with the zone template, under the same m_loading guard as
// the event table.
void loadZoneTemplate(FormModel& form, const QString& languageCode) {
    fillGrid(form, QStringLiteral("StringGrid2"), defaultZoneTemplate(languageCode));
}

// languageCode may be empty. Every caller checks it before calling, and an empty result selects
// Hungarian through eventLanguage. Both form signals are handled on this object, which must not
// outlive data.form.
ContactIdRules::ContactIdRules(ModuleData& data, Dialogs& dialogs, std::function<QString()> languageCode,
                               QObject* parent)
    : QObject(parent), m_data(data), m_form(data.form), m_dialogs(dialogs),
      m_languageCode(std::move(languageCode)) {
    connect(&m_form, &FormModel::changed, this, &ContactIdRules::onChanged);
    connect(&m_form, &FormModel::clicked, this, &ContactIdRules::onClicked);
}

// Bit k is set when item k of SMSst7 is ticked, so ticking items 0 and 2 gives 1 + 4 = 5. Only the
// first eight items are read, which keeps the mask within a byte.
int ContactIdRules::shownMask() const {
    int mask = 0;
    for (int k = 0; k < 8; ++k)
        if (m_form.itemChecked(QStringLiteral("SMSst7"), k)) mask |= 1 << k;
    return mask;
}

// m_eventRow is stored even when row is out of range. onChanged checks that range, so tick changes
// are then not saved against any row.
void ContactIdRules::selectEventRow(int row) {
    m_eventRow = row;
    if (row < 1 || row > kGridRows) return;
    // Guarded so that moving the grid index and setting the ticks are not taken by onChanged as a
    // new selection or a new tick choice.
    m_loading = true;
    // The index is only set when it differs, so a call coming from the grid's own change does not
    // move it again.
    if (m_form.index(QStringLiteral("StringGrid3")) != row)
        m_form.setIndex(QStringLiteral("StringGrid3"), row);
    const int mask = m_data.eventSmsMask[row];
    for (int k = 0; k < 8; ++k)
        m_form.setItemChecked(QStringLiteral("SMSst7"), k, mask & (1 << k));
    // Shows the selected event's name (column 1) as the caption above the ticks.
    m_form.setCaption(QStringLiteral("Label87"), m_form.cell(QStringLiteral("StringGrid3"), row, 1));
    // Recording the loaded mask here makes the next SMSst7 change compare against what this row
    // holds, not against the previous row.
    m_shownMask = mask;
    m_loading = false;
}

// Copies the currently ticked mask to every event row whose code cell is not empty; rows with an
// empty code keep their stored mask. If the user declines the question, nothing changes.
void ContactIdRules::assignToAll() {
    // Asked even when confirmation questions are switched off: it overwrites every row.
    if (!m_dialogs.question(translate ? translate("msgConfirmAssignAll", kAssignQuestion) : kAssignQuestion))
        return;
    // shownMask only sets bits 0-7, so the cast to a byte keeps the full value.
    const auto mask = static_cast<std::uint8_t>(shownMask());
    for (int r = 1; r <= kGridRows; ++r)
        if (!m_form.cell(QStringLiteral("StringGrid3"), r, 0).isEmpty()) m_data.eventSmsMask[r] = mask;
}

// Loads the built-in APN name and server address into Edit10 and Edit11. It then reloads both
// grids with the default content for the current language, under m_loading so the edit rules do
// not run on the filled rows.
void ContactIdRules::memoryLoad() {
    m_form.setText(QStringLiteral("Edit10"), m_data.builtInApnName);
    m_form.setText(QStringLiteral("Edit11"), m_data.builtInServerAddress);
    const QString lang = m_languageCode ? m_languageCode() : QString();
    m_loading = true;
    loadZoneTemplate(m_form, lang);
    loadDefaultEventTable(m_form, lang);
    m_loading = false;
}

// Visits each data row up to 256, stopping earlier at the grid's row count. A code longer than
// codeLength is cut to that length. A code of exactly that length with a lowercase letter is
// uppercased, and a shorter code is left as typed. The two cases are separate branches, so a cut
// code is not uppercased in the same pass.
void ContactIdRules::editRules(const QString& grid, int codeLength) {
    for (int r = 1; r <= kGridRows && r < m_form.rowCount(grid); ++r) {
        const QString code = m_form.cell(grid, r, 0);
        if (code.size() > codeLength)
            m_form.setCell(grid, r, 0, code.left(codeLength));
        else if (code.size() == codeLength &&
                 std::any_of(code.cbegin(), code.cend(), [](QChar c) { return c.isLower(); }))
            m_form.setCell(grid, r, 0, code.toUpper());
        const QString name = m_form.cell(grid, r, 1);
        // A name is cut to kNameLength characters.
        if (name.size() > kNameLength) m_form.setCell(grid, r, 1, name.left(kNameLength));
    }
}

// Skipped entirely while m_loading is set, so fills done by this class and by selectEventRow never
// trigger edit rules or saving.
void ContactIdRules::onChanged(const QString& name) {
    if (m_loading) return;
    if (name == QLatin1String("StringGrid2")) {
        editRules(name, kZoneCodeLength);
    } else if (name == QLatin1String("StringGrid3")) {
        editRules(name, kEventCodeLength);
        // A changed event-grid index means another row was chosen, so its stored mask is loaded
        // into the ticks.
        if (m_form.index(name) != m_eventRow) selectEventRow(m_form.index(name));
    } else if (name == QLatin1String("SMSst7")) {
        // Only a change of the ticks is a new choice; relabelling the items is not.
        const int mask = shownMask();
        // Nothing is saved when no valid row is selected or when the ticks match what was last
        // shown, for example after selectEventRow has just set them.
        if (m_eventRow < 1 || m_eventRow > kGridRows || mask == m_shownMask) return;
        m_data.eventSmsMask[m_eventRow] = static_cast<std::uint8_t>(mask);
        m_shownMask = mask;
    }
}

// The language code is read again on each click, so a language switch takes effect the next time
// either default table is loaded.
void ContactIdRules::onClicked(const QString& name) {
    const QString lang = m_languageCode ? m_languageCode() : QString();
    // Either of the two named controls loads the default event table, and m_loading keeps
    // onChanged from treating the fill as user edits.
    if (name == QLatin1String("BitBtn16") || name == QLatin1String("AlapContactIDkdokbetltse1")) {
        m_loading = true;
        loadDefaultEventTable(m_form, lang);
        m_loading = false;
    } else if (name == QLatin1String("BitBtn17") || name == QLatin1String("SablonBetltse1")) {
        m_loading = true;
        loadZoneTemplate(m_form, lang);
        m_loading = false;
    } else if (name == QLatin1String("Button20")) {
        // Asks for confirmation first, then writes the shown mask into every event row that has a
        // code.
        assignToAll();
    } else if (name == QLatin1String("Button6")) {
        // Resets the APN and server fields and both grids to their built-in defaults.
        memoryLoad();
    }
}

} // namespace kt
