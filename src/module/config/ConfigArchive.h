#pragma once
// The configuration archive: after every successful full read and full write the configuration is kept
// as a configuration file under $XDG_DATA_HOME/KT-SETUPER/archive/<customer>/, named by date and time,
// product and direction, e.g. "2026-12-13_14-03-22_KT-PARVINUS_read.dat". The customer is the
// "Ügyfél név:" text (Edit2), or "unnamed". The setting "Archive" turns it off with "0".

#include <QDateTime>
#include <QList>
#include <QString>

namespace kt {

struct ModuleData;
class SettingsStore;

enum class ArchiveDirection { Read, Write };

struct ArchiveEntry {
    QString customer; // folder name
    QString path;
    QDateTime time;
    QString product;   // "KT-PARVINUS"
    QString direction; // "read" or "write"
};

struct ArchiveResult {
    bool ok = false;
    QString path;  // the file written
    QString error; // one line, when not ok
};

// $XDG_DATA_HOME/KT-SETUPER/archive (not created).
QString archiveRoot();
// "Archive" is anything but "0" (missing = on).
bool archiveEnabled(const SettingsStore& settings);
// The customer's folder name: the text with characters a file name cannot hold (separators, control
// characters, leading dots) replaced by "_", at most 64 characters; "unnamed" when nothing is left.
QString archiveCustomerName(const QString& customerText);
// The product name of a product code: "KT-LIN" ... "Tarmigo", else "product<code>".
QString archiveProductName(int productCode);

// Saves the image as it stands (no encoding: after a read it is what the module held, after a write what
// was sent) with the customer texts as a configuration file. Never changes `m`'s settings. An existing
// entry of the same second gets a "-2", "-3" ... suffix instead of being replaced.
ArchiveResult saveToArchive(const ModuleData& m, ArchiveDirection direction, const QDateTime& when,
                            const QString& root = archiveRoot());

// Entries of one customer (folder name or customer text), or of every customer when empty, oldest
// first. Files whose names do not follow the archive's pattern are left out.
QList<ArchiveEntry> listArchive(const QString& customer = {}, const QString& root = archiveRoot());
// Customer folders in the archive, sorted.
QStringList archiveCustomers(const QString& root = archiveRoot());

} // namespace kt
