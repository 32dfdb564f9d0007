#pragma once
// The "CID/SMS" tab: editing rules of the zone grid (StringGrid2) and the event grid (StringGrid3),
// the per-event SMS recipients (SMSst7, eventSmsMask), assigning them to every event, the default
// event tables and zone templates by language, and "Memory load".

#include "i18n/MessageKeys.h"
#include <QObject>
#include <QString>
#include <functional>

namespace kt {

struct ModuleData;
class Dialogs;
class FormModel;

// One row of a default table: code and name.
struct CidEntry {
    QString code;
    QString name;
};

// The default event table (100 rows) and zone template (21 rows) for a language code "0"-"8".
// English "1", Slovak "3", Italian "4" and Czech "7" have tables of their own; every other code takes
// the Hungarian one (the zone template has no Italian variant).
QList<CidEntry> defaultEventTable(const QString& languageCode);
QList<CidEntry> defaultZoneTemplate(const QString& languageCode);

// Fill rows 1.. of the grid from the table and empty the remaining rows up to 256.
void loadDefaultEventTable(FormModel& form, const QString& languageCode);
void loadZoneTemplate(FormModel& form, const QString& languageCode);

class ContactIdRules : public QObject {
    Q_OBJECT
public:
    // `languageCode` gives the module window's current language code.
    ContactIdRules(ModuleData& data, Dialogs& dialogs, std::function<QString()> languageCode,
                   QObject* parent = nullptr);

    // The message table of the current language (key, Hungarian text) -> text; Hungarian without it.
    std::function<QString(i18n::MessageKey key, const QString& hungarian)> translate;

    // Event grid row r (1-256) selected: its recipients into SMSst7, its name into Label87.
    void selectEventRow(int row);
    // "Összes jelzéshez hozzárendel".
    void assignToAll();
    // "Memory load" on the "Admin" tab.
    void memoryLoad();

    static constexpr int kZoneCodeLength = 5;
    static constexpr int kEventCodeLength = 4;
    static constexpr int kNameLength = 58;

private:
    void onChanged(const QString& name);
    void onClicked(const QString& name);
    void editRules(const QString& grid, int codeLength);
    int shownMask() const;

    ModuleData& m_data;
    FormModel& m_form;
    Dialogs& m_dialogs;
    std::function<QString()> m_languageCode;
    int m_eventRow = -1;
    int m_shownMask = -1; // the mask SMSst7 shows for m_eventRow
    bool m_loading = false;
};

} // namespace kt
