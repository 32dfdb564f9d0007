#pragma once
// Files the installer keeps per customer: the configuration file ("dat") and the two phone lists
// (CSV or "sim" text). The functions take paths (or the file contents) and report failures as a
// result with an error text; asking for the path and showing the error is the window's part.

#include "module/config/AtText.h"

#include <QByteArray>
#include <QString>

namespace kt {

struct ModuleData;
class FormModel;

struct FileResult {
    bool ok = true;
    QString error; // one line, empty when ok
    explicit operator bool() const { return ok; }
    static FileResult failure(const QString& text) { return {false, text}; }
};

// Configuration file: image bytes 0-1023, six 128-byte customer blocks (Edit2-Edit7), image bytes
// 1024 to 0x3E03FF.
constexpr int kConfigSection1 = 1024;
constexpr int kCustomerBlock = 128;
constexpr int kConfigSection2 = 6 * kCustomerBlock;
constexpr int kConfigSection3 = 0x3E0000;
constexpr int kConfigFileSize = kConfigSection1 + kConfigSection2 + kConfigSection3; // 4,065,024

// The file's contents from the image as it stands; an empty customer edit is first set to " ".
QByteArray configFileBytes(ModuleData& m);
// Writes configFileBytes atomically: a failed save leaves an existing file untouched.
FileResult writeConfigFile(ModuleData& m, const QString& path);
// Sets empty customer edits to " ", runs EncodeImage, then writeConfigFile.
FileResult saveConfigFile(ModuleData& m, const QString& path);

// Applies file contents: a file shorter than sections 1 and 2 is refused and nothing changes; a
// shorter section 3 fills the image as far as it reaches; bytes beyond the three sections are
// ignored. Ends with DecodeImage.
FileResult applyConfigFileBytes(ModuleData& m, const QByteArray& data);
FileResult openConfigFile(ModuleData& m, const QString& path);

// Phone lists. The layout is the file dialog's filter item, not the file name's extension.
enum class ListLayout { Csv, Sim };

// SIM phone book (StringGrid1: column 1 number, column 2 name).
QByteArray simListBytes(const FormModel& form, ListLayout layout);
FileResult saveSimList(const FormModel& form, const QString& path, ListLayout layout);
FileResult applySimListBytes(FormModel& form, const QByteArray& data, ListLayout layout);
// Opening a file also checks the rows as the phone book write would (AtText.h): a bad row is named
// in the error and the grid keeps what it held.
FileResult loadSimList(FormModel& form, const QString& path, ListLayout layout,
                       const MessageLookup& msg = {});
// "Új sor hozzáadása": one empty row at the end of the SIM phone book grid.
void addSimListRow(FormModel& form);

// Own-memory list (StringGrid4 column 1, rows 1-1000).
QByteArray ownListBytes(const FormModel& form, ListLayout layout);
FileResult saveOwnList(const FormModel& form, const QString& path, ListLayout layout);
FileResult applyOwnListBytes(FormModel& form, const QByteArray& data, ListLayout layout);
FileResult loadOwnList(FormModel& form, const QString& path, ListLayout layout,
                       const MessageLookup& msg = {});

} // namespace kt
