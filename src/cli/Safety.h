#pragma once
// Helpers of the safety commands that the transfer commands share: scripted edits of a configuration,
// the archive entry after a transfer and the report of a failed verify.

#include "module/config/ConfigArchive.h"

#include <QByteArray>
#include <QStringList>
#include <memory>

namespace kt {
class EditingRules;
class ScriptedDialogs;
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

// The checks of editExactly for many lists of assignments against one configuration, without building
// an image per list (a sites list of thousands of rows is checked in moments): the assignment form,
// the names, whether the configuration holds them, the values their controls take, what the window
// refuses (a phone mask, a disabled setting) and characters the code page lacks. Settings stored
// differently per firmware are left out: editExactly checks them once the module's firmware is known.
// Each check leaves the configuration as it was.
class AssignmentChecker {
public:
    AssignmentChecker(const QByteArray& fileBytes, int product, const QString& company);
    ~AssignmentChecker();
    AssignmentChecker(const AssignmentChecker&) = delete;
    AssignmentChecker& operator=(const AssignmentChecker&) = delete;
    // The file could not be opened ("" when it could).
    QString fileError() const { return m_fileError; }
    // {Ok, ""} or the exit code (Usage, BadFile) and the reason, which names the setting.
    EditResult check(const QStringList& assignments);

private:
    int m_product;
    QString m_fileError;
    std::unique_ptr<ModuleData> m_data;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<EditingRules> m_rules;
};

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
