#pragma once
// Helpers of the safety commands that the transfer commands share: scripted edits of a configuration,
// the archive entry after a transfer and the report of a failed verify.

#include "module/config/ConfigArchive.h"

#include <QStringList>

namespace kt {
class Engine;
class SettingsStore;
struct ModuleData;
} // namespace kt

namespace kt::cli {

// Applies NAME=VALUE assignments with the window's editing rules running, then the rules a write runs
// first. Returns "" or the first error (which names the setting); on an error some assignments before
// it may be applied, so the caller writes nothing.
QString applyAssignments(ModuleData& m, const QStringList& assignments);

// Saves the configuration into the archive when the "Archive" setting allows; the outcome is a line on
// stderr and never fails the command.
void archiveAfterTransfer(const ModuleData& m, ArchiveDirection direction, const SettingsStore& settings);

// Prints the settings a verify found different, one line each, on stderr.
void printVerifyDifferences(Engine& engine);

} // namespace kt::cli
