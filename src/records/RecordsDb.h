#pragma once
// The records database through Qt SQL: one schema for SQLite and PostgreSQL, versioned and migrated
// forward when opened.
//
// Tables (schema 1):
//   records          one row per record; a record with a configuration is a version of its module
//   chunks           the configurations' 4 KiB chunks, content-addressed (SHA-1), zlib-compressed
//   module_latest    each module's latest version
//   setting_values   the settings of each module's latest version, the index `find` answers from
//   setting_names    the captions a setting's name was shown with
//   schema_migrations the migrations applied
//
// A version stores its configuration as a list of chunk hashes, compressed; the list is either the
// whole list or only the entries that differ from an earlier version of the module (its base), with a
// whole list again at least every kMaxDepth versions. A version that changes one setting so adds one
// chunk and a list of a few bytes.
//
// A module is known by its IMEI; without one by its product and site.
//
// Recording is insert-only except for module_latest (one atomic upsert per version) and the index rows
// of the module's superseded version; several workstations recording at once lose nothing.

#include "records/Records.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <memory>

namespace kt::records {

// The schema version this program builds.
constexpr int kSchemaVersion = 1;
// Bytes per chunk of a configuration.
constexpr int kChunkSize = 4096;
// Versions at most between two whole chunk lists of a module.
constexpr int kMaxDepth = 32;

// The key of a module: "imei:<IMEI>", else "site:<product>/<site>".
QString moduleKey(int product, const QString& imei, const QString& site);

struct ModuleRow {
    QString key;
    QString imei;
    int product = 0;
    int firmware = 0;
    QString site;
    QDateTime lastSeen;
    QString lastAction;
    qint64 latestVersion = 0; // 0: no version with a configuration
};

struct VersionRow {
    qint64 id = 0;
    QDateTime at;
    QString workstation, user;
    QString action;
    bool ok = true;
    QString result;
    QString moduleKey;
    QString imei;
    int product = 0, firmware = 0;
    QString processor, site;
    QStringList customerTexts;
    QJsonObject detail;
    qint64 imageSize = 0; // 0: the record carries no configuration
};

class RecordsDb {
public:
    // Opens (creating the SQLite file, readable by its owner only) and migrates. Null with `error` set
    // when the database cannot be reached or migrated.
    static std::unique_ptr<RecordsDb> open(const QString& address, QString* error);
    ~RecordsDb();
    RecordsDb(const RecordsDb&) = delete;
    RecordsDb& operator=(const RecordsDb&) = delete;

    bool isPostgres() const { return m_postgres; }
    // The schema version the database holds.
    int schemaVersion();

    // Stores the record (a record with the same uid stored before: nothing happens, true, and `added`
    // false). False with `error` when the database refused it.
    bool add(const Record& r, QString* error, bool* added = nullptr);

    // Every module met, last seen first; with `search`, those whose IMEI, site or customer texts hold
    // it (any case) or whose latest configuration holds it as a setting's value.
    QList<ModuleRow> modules(const QString& search = {});
    // The records of a module by IMEI, or of every module whose site (or customer) is `key`; oldest
    // first. `withImageOnly` keeps the versions.
    QList<VersionRow> history(const QString& key, bool withImageOnly, const QDateTime& since = {});
    std::optional<VersionRow> version(qint64 id);
    // The configuration file of a version; empty when it has none.
    QByteArray image(qint64 id, QString* error = nullptr);
    // Modules whose latest configuration holds every (name, value): the name is a control name or a
    // caption it was shown with, the value as `show` prints it or as a person reads it (any case).
    QList<ModuleRow> find(const QList<QPair<QString, QString>>& terms);

    // Bytes the database takes (SQLite: the file; PostgreSQL: the database).
    qint64 sizeBytes();
    QSqlDatabase& db() { return m_db; }

private:
    RecordsDb() = default;
    bool migrate(QString* error);
    bool begin(QString* error);
    bool commit(QString* error);
    void rollback();
    QString ddl(QString sql) const;
    std::optional<QList<QByteArray>> chunkList(qint64 id, QString* error);
    bool insertSettings(const QString& key, qint64 id, const QList<SettingValue>& settings, QString* error);
    QList<ModuleRow> moduleRows(const QString& keyFilter, const QString& where, const QVariantList& binds);
    QList<ModuleRow> modulesWithKeys(const QStringList& keys);

    QSqlDatabase m_db;
    QString m_connection;
    QString m_file;
    bool m_postgres = false;
};

} // namespace kt::records
