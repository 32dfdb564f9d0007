#pragma once
// Workshop records: every full read, full write, live change, provisioned module and event log export
// leaves a record (when, which workstation and user, which module, the action, its result and the
// configuration as read or written) in one database: an SQLite file in the per-user data folder by
// default, or a PostgreSQL database shared by a team ("Records" setting or --records naming a
// `postgresql://` address).
//
// Recording never stands in a module's way: keep() delivers the record, or, when the database cannot
// be reached, queues it in the local outbox, which the next keep() or sync() delivers. Each record
// carries a unique id, so delivering it twice stores it once.
//
// Credentials come only from PostgreSQL's own sources (password file, service file, environment): an
// address that carries a password is refused, and no text of this library repeats one.

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kt {
struct ModuleData;
class SettingsStore;
} // namespace kt

namespace kt::records {

enum class Action { Read, Write, Change, Provision, EventLog };
// "read", "write", "change", "provision", "eventlog"
QString actionName(Action a);
std::optional<Action> actionFromName(const QString& name);

// One setting of a configuration as the `find` index keeps it: the control name, the caption beside it
// in the module window, the value in the form `show` prints it (texts bare, everything else as compact
// JSON) and, when it reads differently, the value as a person reads it (a list's item text).
struct SettingValue {
    QString name;
    QString caption;
    QString value;
    QString text;
};

// A record as a command makes it.
struct Record {
    QString uid; // unique across workstations (newRecord sets it)
    QDateTime at;
    QString workstation;
    QString user;
    Action action = Action::Read;
    bool ok = true;
    QString result; // the outcome as a line ("OK", the reason of a failure)
    int product = 0;
    int firmware = 0;
    QString processor;
    QString imei;                 // empty when the command did not read it
    QString site;                 // the site (provisioning) or the customer name
    QStringList customerTexts;    // the customer data texts (Edit2 ... Edit7)
    QJsonObject detail;           // what the action adds: the file, the port, the settings changed ...
    QByteArray image;             // the configuration file as read or written; empty when none
    QList<SettingValue> settings; // the index of the image's settings (settingsOf)
};

// A record of `action` made now, on this workstation by this user, with a fresh uid.
Record newRecord(Action action);
// Fills the module's part of a record from the module window's data: product, firmware, customer
// texts, the site (the customer name) and, with `withImage`, the configuration file and its settings.
void describeModule(Record& r, const ModuleData& m, bool withImage);
// The customer data texts (Edit2 ... Edit7) a configuration file carries.
QStringList customerTextsOfFile(const QByteArray& file);
// The settings of a decoded configuration, for the `find` index.
QList<SettingValue> settingsOf(const ModuleData& m);
// The same from a configuration file's bytes, decoded for the product and firmware.
QList<SettingValue> settingsOfFile(const QByteArray& file, int product, int firmware);

// --- where the records live ---------------------------------------------------------------------
// The address of the records: `option` (--records) when given, else the "Records" setting, else ""
// (the default SQLite file).
QString recordsAddress(const QString& option, const SettingsStore& settings);
// $XDG_DATA_HOME/KT-SETUPER/records.sqlite
QString defaultRecordsFile();
// $XDG_DATA_HOME/KT-SETUPER/outbox
QString outboxFolder();
// "" when the address can be used, else why not. A PostgreSQL address that carries a password is
// refused without repeating it.
QString checkAddress(const QString& address);
bool isPostgresAddress(const QString& address);
// A PostgreSQL address with a password in it.
bool carriesPassword(const QString& address);

// --- keeping records ----------------------------------------------------------------------------
// Delivers the outbox and then `r` to the records at `address`; when the database cannot be reached
// or refuses the record, `r` goes to the outbox instead. Never waits longer than the connection's
// time-out (2 s).
struct KeepResult {
    bool stored = false; // in the database
    bool queued = false; // in the outbox (when not stored)
    int waiting = 0;     // records in the outbox afterwards
    QString error;       // why the database did not take it
};
KeepResult keep(const Record& r, const QString& address);

struct SyncResult {
    int delivered = 0;
    int waiting = 0; // still in the outbox
    QString error;   // why the database could not be reached
};
// Delivers the outbox to the records at `address`.
SyncResult sync(const QString& address);

// The outbox's records (tests and `records sync` count them).
int outboxSize();

} // namespace kt::records
