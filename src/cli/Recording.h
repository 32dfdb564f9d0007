#pragma once
// What the commands share to keep workshop records (records/Records.h): the run's records address,
// keeping a record with a one-line warning when it had to wait in the outbox, and asking a module's
// IMEI after a transfer so records of one module link up across sites and workstations.

#include "cli/Cli.h"
#include "records/Records.h"

namespace kt {
class SettingsStore;
}

namespace kt::cli {

class ModuleSession;

// --records, else the "Records" setting ("" = the default SQLite file).
QString recordsAddressOf(const Options& opt, const SettingsStore& settings);
// Keeps the record. When the database cannot take it the record waits in the outbox and one line on
// stderr says so; a command never fails because of its record.
void keepRecord(const records::Record& r, const Options& opt, const SettingsStore& settings);
// Asks the module's IMEI after a transfer has ended: one pass-through exchange, at most `limitMs`,
// always left again. "" when the chip gives none (a silent chip is no failure).
QString askImei(ModuleSession& s, int limitMs = 2000);

} // namespace kt::cli
