#pragma once
// Helpers of the safety commands that the transfer commands share: scripted edits of a configuration,
// the archive entry after a transfer and the report of a failed verify.

#include "module/config/ConfigArchive.h"

#include <QByteArray>
#include <QStringList>

namespace kt {
class EditingRules;
class Engine;
class SettingsStore;
struct ModuleData;
} // namespace kt

namespace kt::cli {

// A scripted edit of a configuration file: the file with only the bits of the named settings changed,
// or the exit code and the line that says why not.
struct EditResult {
    int exitCode = 0;
    QString error;
    QByteArray file;
};

// Opens the file's bytes for the product and firmware (0 = not given: a KT-LIN with 8.8), applies the
// assignments with the window's rules and refusals (list positions outside the items, numbers out of
// range, texts or characters the field cannot hold, disabled settings) and copies into the original
// only the bits the named settings own. A named setting stored differently per product (per firmware)
// without the product (firmware) is a usage error; a refused value is exit 3 naming the setting.
EditResult editExactly(const QByteArray& fileBytes, const QString& fileName, const QStringList& assignments,
                       int product, int firmware, const QString& company);

// Applies NAME=VALUE assignments with the window's editing rules running, then the rules a write runs
// first. Returns "" or the first error (which names the setting); on an error some assignments before
// it may be applied, so the caller writes nothing.
QString applyAssignments(ModuleData& m, const QStringList& assignments);
// The same with rules the caller runs.
QString applyWithRules(ModuleData& m, EditingRules& rules, const QStringList& assignments);

// Saves the configuration into the archive when the "Archive" setting allows; the outcome is a line on
// stderr and never fails the command.
void archiveAfterTransfer(const ModuleData& m, ArchiveDirection direction, const SettingsStore& settings);

// Prints the settings a verify found different, one line each, on stderr.
void printVerifyDifferences(Engine& engine);

} // namespace kt::cli
