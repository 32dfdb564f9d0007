#pragma once
// Differences between two configurations, setting by setting: the file against the file (`diff`), the
// settings on screen against a file ("Összehasonlítás fájllal..."), and what a write sent against what
// the module gave back (verify after write).

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace kt {

class FormModel;
struct ModuleData;

// Where a setting is shown: its settings page (tab sheet name and caption) and the caption beside it.
struct SettingPlace {
    QString sheet;
    QString page;
    QString caption;
};
using PlaceOf = std::function<SettingPlace(const FormModel& form, const QString& control)>;
// Without a window layout: the page the control names as parent and the control's own caption.
SettingPlace plainPlace(const FormModel& form, const QString& control);

struct SettingDifference {
    QString name;    // the control, or "StringGrid3[12]" / "eventSmsMask[12]" for one row of a table
    QString control; // the control itself (for going to its page)
    int row = -1;    // table row, -1 for whole controls
    SettingPlace place;
    QJsonValue a, b;      // the values in the form `show` prints
    QString aText, bText; // the same as a person reads them
};

// Every setting whose value differs between `a` and `b` (both decoded for the same product); for
// product 74, whose Contact ID pages carry them, also the zone and event tables and the event SMS masks
// row by row. Places come from `b`'s form.
QList<SettingDifference> compareSettings(const ModuleData& a, const ModuleData& b,
                                         const PlaceOf& place = plainPlace);

// "PAGE / CAPTION (NAME): A -> B"
QString differenceLine(const SettingDifference& d);
QJsonObject differenceJson(const SettingDifference& d);

// A configuration file opened for comparing: a fresh module window's data for the product and firmware
// with the file applied. Null with `error` set when the file cannot be opened.
std::unique_ptr<ModuleData> openForCompare(const QString& path, int product, int firmware, QString* error);

// A whole image decoded for comparing (verify after write).
std::unique_ptr<ModuleData> decodeForCompare(const QByteArray& image, int product, int firmware);

// What a module stored differently from what a write sent: the settings whose value differs between
// the two images, then one entry per differing byte that none of those settings owns ("byte 0x0123"),
// so a byte no setting shows is never hidden behind one that does.
QList<SettingDifference> writeDifferences(const QByteArray& sent, const QByteArray& readBack,
                                          const QList<int>& mismatches, int product, int firmware,
                                          const PlaceOf& place = plainPlace);

// An area of a configuration file whose bytes differ where no listed setting owns them: the Contact ID
// tables of a product decoded without them, the server blocks, the own-memory list, the customer
// blocks, memory no setting uses. `first` is the image address of the first such byte (for the customer
// blocks: the offset in the file).
struct AreaDifference {
    QString area;     // "event code table"
    int first = 0;    // first differing address
    int count = 0;    // differing bytes in the area outside the listed settings
    int a = 0, b = 0; // the two values at `first`
    bool fileOffset = false;
};

// Compares two configuration files byte for byte (the shorter one padded with zeros) and reports every
// area with a difference that `shown` (the setting differences already listed) does not account for.
QList<AreaDifference> compareAreas(const QByteArray& fileA, const QByteArray& fileB,
                                   const QList<SettingDifference>& shown);
// "event code table: 3 bytes differ from 0x344000 (0x31 -> 0x32)"
QString areaLine(const AreaDifference& d);
QJsonObject areaJson(const AreaDifference& d);

} // namespace kt
