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
struct FileResult;
class SettingsStore;

enum class ArchiveDirection { Read, Write };

struct ArchiveEntry {
    QString customer; // the customer text (the folder name decoded)
    QString folder;   // the folder name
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
// The customer's folder name: the trimmed text with the characters a folder name cannot hold on any
// desktop (separators, ":*?\"<>|", control characters, a leading dot) and "%" itself percent-encoded,
// so distinct names get distinct folders and the text comes back from the name; "unnamed" when empty.
// A name longer than 180 bytes is cut and ends in "~" and a hash of the whole text.
QString archiveCustomerName(const QString& customerText);
// The customer text of a folder name (percent-decoding; folders of earlier versions, which replaced
// such characters by "_", come back as they are named).
QString archiveCustomerText(const QString& folderName);
// The product name of a product code: "KT-LIN" ... "Tarmigo", else "product<code>"; and back (0 for
// a name no product has).
QString archiveProductName(int productCode);
int archiveProductCode(const QString& productName);

// Opens an archive entry into the window's data decoded for the product in its name (the window's
// own product when the name carries none); the window keeps its product code. `entryProduct` gets the
// product the entry was decoded for.
FileResult openArchiveEntry(ModuleData& m, const QString& path, int* entryProduct = nullptr);

// The configuration file of the image as it stands with the customer texts, as the archive keeps it.
QByteArray archiveFileBytes(const ModuleData& m);

// Saves the image as it stands (no encoding: after a read it is what the module held, after a write what
// was sent) with the customer texts as a configuration file. Never changes `m`'s settings. Entries are
// created exclusively: when the name of the second is taken (by this or another program), the next of
// "-2", "-3" ... is, so no entry is ever replaced.
ArchiveResult saveToArchive(const ModuleData& m, ArchiveDirection direction, const QDateTime& when,
                            const QString& root = archiveRoot());

// Entries of one customer (folder name or customer text), or of every customer when empty, oldest
// first. Files whose names do not follow the archive's pattern are left out.
QList<ArchiveEntry> listArchive(const QString& customer = {}, const QString& root = archiveRoot());
// Customer folders in the archive, sorted.
QStringList archiveCustomers(const QString& root = archiveRoot());

} // namespace kt
