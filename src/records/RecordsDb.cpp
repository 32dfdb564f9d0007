/*
 * Stores records in SQLite or PostgreSQL through Qt SQL. Configuration images are split into
 * fixed-size chunks, each kept once under its hash, and each record holds a chunk list that is
 * either whole or a delta against an earlier version of the same module. open() connects and runs
 * the migrations. add() stores a record in one transaction, reuses chunks already present, and
 * refreshes the settings index only for a module's latest version. image() rebuilds a version by
 * walking its chain of bases and checking every chunk's hash, and the query methods search
 * records, the latest settings and the caption names.
 */
#include "records/RecordsDb.h"

#include "records/ChunkCodec.h"
#include "records/ChunkList.h"
#include "records/PgAddress.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace kt::records {

namespace {

// The migrations, in order: migration n brings the schema from n - 1 to n. {BLOB} and {ID} stand for
// the dialect's binary type and its auto-numbered key.
struct Migration {
    // Migrations already applied are skipped by version number, so a new migration is appended
    // with the next number. Editing one that has already run does not reach existing databases.
    int version;
    QStringList statements;
};

const QList<Migration>& migrations() {
    // chunk_list is NULL for a record without an image, and base_id and depth describe its delta
    // chain. module_latest names the record whose settings fill setting_values for each module,
    // and setting_names ties names to folded captions for find().
    static const QList<Migration> list{
        {1,
         {"CREATE TABLE records ("
          " id {ID} PRIMARY KEY,"
          " uid TEXT NOT NULL UNIQUE,"
          " at TEXT NOT NULL,"
          " workstation TEXT NOT NULL,"
          " user_name TEXT NOT NULL,"
          " action TEXT NOT NULL,"
          " ok INTEGER NOT NULL,"
          " result TEXT NOT NULL,"
          " module_key TEXT NOT NULL,"
          " imei TEXT NOT NULL,"
          " product INTEGER NOT NULL,"
          " firmware INTEGER NOT NULL,"
          " processor TEXT NOT NULL,"
          " site TEXT NOT NULL,"
          " customer_texts TEXT NOT NULL,"
          " detail TEXT NOT NULL,"
          " image_size BIGINT NOT NULL,"
          " base_id BIGINT,"
          " depth INTEGER NOT NULL,"
          " chunk_list {BLOB})",
          "CREATE INDEX records_module ON records (module_key, id)",
          "CREATE INDEX records_imei ON records (imei)", "CREATE INDEX records_site ON records (site)",
          "CREATE TABLE chunks (hash {BLOB} PRIMARY KEY, data {BLOB} NOT NULL)",
          "CREATE TABLE module_latest ("
          " module_key TEXT PRIMARY KEY,"
          " record_id BIGINT NOT NULL,"
          " at TEXT NOT NULL)",
          "CREATE TABLE setting_values ("
          " module_key TEXT NOT NULL,"
          " record_id BIGINT NOT NULL,"
          " name TEXT NOT NULL,"
          " value TEXT NOT NULL,"
          " folded TEXT NOT NULL)",
          "CREATE INDEX setting_values_value ON setting_values (name, value)",
          "CREATE INDEX setting_values_folded ON setting_values (name, folded)",
          "CREATE INDEX setting_values_module ON setting_values (module_key)",
          "CREATE TABLE setting_names ("
          " name TEXT NOT NULL,"
          " folded TEXT NOT NULL,"
          " caption TEXT NOT NULL,"
          " PRIMARY KEY (name, folded))",
          "CREATE INDEX setting_names_folded ON setting_names (folded)"}},
    };
    return list;
}

// How the index compares texts: lower case, a caption's closing colon and the blanks around dropped.
QString fold(QString s) {
    // For example, "  Baud rate: " becomes "baud rate". The second trim removes a blank left
    // before the dropped colon.
    s = s.trimmed().toLower();
    if (s.endsWith(':')) s.chop(1);
    return s.trimmed();
}

// A chunk's address: SHA-1, for its speed on a 4 MB configuration (SHA-256 in Qt takes several times
// as long, most of a recording's time); every chunk read back is checked against it.
QByteArray chunkHash(const char* data, qsizetype size) {
    // The 20-byte SHA-1 digest is cut to its first kHashSize bytes.
    return QCryptographicHash::hash(QByteArrayView(data, size), QCryptographicHash::Sha1).left(kHashSize);
}

QString isoTime(const QDateTime& t) {
    // UTC text of fixed width with milliseconds, so comparing these strings in SQL, as in
    // module_latest and history's since, orders them by time.
    return t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

QDateTime fromIso(const QString& s) {
    return QDateTime::fromString(s, Qt::ISODateWithMs);
}

// A text for a NOT NULL column: Qt SQL binds a null QString as NULL.
QString text(const QString& s) {
    return s.isNull() ? QStringLiteral("") : s;
}

QString sqlError(const QSqlQuery& q) {
    return q.lastError().text().trimmed();
}

bool exec(QSqlQuery& q, QString* error) {
    if (q.exec()) return true;
    if (error) *error = sqlError(q);
    return false;
}

// Column positions follow kVersionColumns. customer_texts is split on the newline that add() used
// to join them.
VersionRow versionFrom(const QSqlQuery& q) {
    VersionRow v;
    v.id = q.value(0).toLongLong();
    v.at = fromIso(q.value(1).toString());
    v.workstation = q.value(2).toString();
    v.user = q.value(3).toString();
    v.action = q.value(4).toString();
    v.ok = q.value(5).toInt() != 0;
    v.result = q.value(6).toString();
    v.moduleKey = q.value(7).toString();
    v.imei = q.value(8).toString();
    v.product = q.value(9).toInt();
    v.firmware = q.value(10).toInt();
    v.processor = q.value(11).toString();
    v.site = q.value(12).toString();
    v.customerTexts = q.value(13).toString().split('\n');
    v.detail = QJsonDocument::fromJson(q.value(14).toString().toUtf8()).object();
    v.imageSize = q.value(15).toLongLong();
    return v;
}

const char* kVersionColumns =
    "id, at, workstation, user_name, action, ok, result, module_key, imei, product, "
    "firmware, processor, site, customer_texts, detail, image_size";

} // namespace

// A module with an IMEI is keyed by it. Without one, the key is product plus site, so product 12
// with site North gives site:12/North, and equal site names under different products stay apart.
QString moduleKey(int product, const QString& imei, const QString& site) {
    if (!imei.isEmpty()) return QStringLiteral("imei:") + imei;
    return QStringLiteral("site:%1/%2").arg(product).arg(site);
}

std::unique_ptr<RecordsDb> RecordsDb::open(const QString& address, QString* error) {
    // checkAddress runs first, so an address carrying a password never reaches a driver.
    if (const QString why = checkAddress(address); !why.isEmpty()) {
        *error = why;
        return nullptr;
    }
    std::unique_ptr<RecordsDb> r(new RecordsDb);
    // A unique connection name per object lets several RecordsDb objects coexist in Qt's global
    // connection registry, each removed again by its destructor.
    r->m_connection = QStringLiteral("kt-records-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (isPostgresAddress(address)) {
        r->m_postgres = true;
        const PgAddress pg = parsePgAddress(address);
        r->m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), r->m_connection);
        if (!r->m_db.isValid()) {
            *error = QStringLiteral("the PostgreSQL driver of Qt SQL is missing (libqt6sql6-psql)");
            return nullptr;
        }
        // Parts left empty are not set, so libpq falls back to its own defaults and environment
        // for them.
        if (!pg.host.isEmpty()) r->m_db.setHostName(pg.host);
        if (pg.port > 0) r->m_db.setPort(pg.port);
        if (!pg.database.isEmpty()) r->m_db.setDatabaseName(pg.database);
        if (!pg.user.isEmpty()) r->m_db.setUserName(pg.user);
        r->m_db.setConnectOptions(pg.options);
    } else {
        r->m_file = address.isEmpty() ? defaultRecordsFile() : address;
        QDir().mkpath(QFileInfo(r->m_file).absolutePath());
        // Created readable by its owner only; SQLite gives its journal files the same permissions.
        if (!QFileInfo::exists(r->m_file)) {
            QFile f(r->m_file);
            // NewOnly fails if another program created the file in the meantime; that is not an
            // error as long as the file now exists. Creating the file here lets owner-only
            // permissions apply before SQLite first opens it.
            if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) && !QFileInfo::exists(r->m_file)) {
                *error = r->m_file + ": " + f.errorString();
                return nullptr;
            }
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        r->m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), r->m_connection);
        if (!r->m_db.isValid()) {
            *error = QStringLiteral("the SQLite driver of Qt SQL is missing (libqt6sql6-sqlite)");
            return nullptr;
        }
        r->m_db.setDatabaseName(r->m_file);
        // Several programs record at once: a writer waits for the one before it.
        r->m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=20000"));
    }
    if (!r->m_db.open()) {
        *error = r->m_db.lastError().text().trimmed();
        return nullptr;
    }
    if (!r->m_postgres) {
        QSqlQuery q(r->m_db);
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    }
    // A failed migration drops the connection, and error names the schema version that failed.
    if (!r->migrate(error)) return nullptr;
    return r;
}

RecordsDb::~RecordsDb() {
    m_db.close();
    // The QSqlDatabase handle is released before removeDatabase, which expects no remaining copy
    // of the connection.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

QString RecordsDb::ddl(QString sql) const {
    // The same migration text serves both dialects: BYTEA and BIGSERIAL for PostgreSQL, BLOB and
    // INTEGER for SQLite.
    sql.replace(QLatin1String("{BLOB}"), m_postgres ? QLatin1String("BYTEA") : QLatin1String("BLOB"));
    sql.replace(QLatin1String("{ID}"), m_postgres ? QLatin1String("BIGSERIAL") : QLatin1String("INTEGER"));
    return sql;
}

bool RecordsDb::begin(QString* error) {
    // SQLite: take the write lock at once, so two writers queue instead of failing when the first
    // one's read turns into a write.
    if (!m_postgres) {
        QSqlQuery q(m_db);
        if (q.exec(QStringLiteral("BEGIN IMMEDIATE"))) return true;
        if (error) *error = sqlError(q);
        return false;
    }
    // PostgreSQL uses Qt's own transaction calls, so begin, commit and rollback must each pick the
    // same branch.
    if (m_db.transaction()) return true;
    if (error) *error = m_db.lastError().text().trimmed();
    return false;
}

bool RecordsDb::commit(QString* error) {
    if (!m_postgres) {
        QSqlQuery q(m_db);
        if (q.exec(QStringLiteral("COMMIT"))) return true;
        if (error) *error = sqlError(q);
        return false;
    }
    if (m_db.commit()) return true;
    if (error) *error = m_db.lastError().text().trimmed();
    return false;
}

void RecordsDb::rollback() {
    if (!m_postgres)
        QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
    else
        m_db.rollback();
}

int RecordsDb::schemaVersion() {
    QSqlQuery q(m_db);
    // Returns 0 when the table is empty or cannot be read, since MAX over no rows is NULL and
    // toInt turns that into 0.
    if (!q.exec(QStringLiteral("SELECT MAX(version) FROM schema_migrations")) || !q.next()) return 0;
    return q.value(0).toInt();
}

bool RecordsDb::migrate(QString* error) {
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_migrations ("
                               " version INTEGER PRIMARY KEY, applied_at TEXT NOT NULL)"))) {
        // Another program creating it at the same moment is no failure.
        if (!QSqlQuery(m_db).exec(QStringLiteral("SELECT 1 FROM schema_migrations"))) {
            *error = sqlError(q);
            return false;
        }
    }
    // This quick check outside a transaction avoids locking when there is nothing to do. The
    // version is read again under the lock, because another program may have migrated in between.
    if (schemaVersion() >= kSchemaVersion) return true;
    if (!begin(error)) return false;
    // One program migrates at a time; the others find the work done.
    if (m_postgres) q.exec(QStringLiteral("SELECT pg_advisory_xact_lock(7370132)"));
    const int from = schemaVersion();
    for (const Migration& m : migrations()) {
        if (m.version <= from) continue;
        for (const QString& s : m.statements) {
            // The statements run inside the transaction, so a failure rolls back the schema
            // changes of every migration of this run, not just the failing one.
            if (!q.exec(ddl(s))) {
                *error = QStringLiteral("schema %1: %2").arg(m.version).arg(sqlError(q));
                rollback();
                return false;
            }
        }
        // Each version is recorded in the same transaction as its statements, so a version is
        // marked only if its statements committed.
        q.prepare(QStringLiteral("INSERT INTO schema_migrations (version, applied_at) VALUES (?, ?)"));
        q.addBindValue(m.version);
        q.addBindValue(isoTime(QDateTime::currentDateTimeUtc()));
        if (!exec(q, error)) {
            rollback();
            return false;
        }
    }
    if (!commit(error)) {
        rollback();
        return false;
    }
    return true;
}

std::optional<QList<QByteArray>> RecordsDb::chunkList(qint64 id, QString* error) {
    // The version and its bases back to the last whole list.
    QList<QByteArray> lists;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT base_id, chunk_list FROM records WHERE id = ?"));
    // Follows base_id links from this version back to one without a base, prepending each list so
    // they are applied oldest first.
    for (qint64 at = id; at != 0;) {
        q.addBindValue(at);
        if (!exec(q, error)) return std::nullopt;
        if (!q.next()) {
            if (error) *error = QStringLiteral("version %1 is missing").arg(at);
            return std::nullopt;
        }
        lists.prepend(q.value(1).toByteArray());
        at = q.value(0).isNull() ? 0 : q.value(0).toLongLong();
        // More lists than kMaxDepth + 1 means the links loop or are damaged, because add() keeps
        // each depth below kMaxDepth.
        if (lists.size() > kMaxDepth + 1) {
            if (error) *error = QStringLiteral("version %1: its chain of bases does not end").arg(id);
            return std::nullopt;
        }
    }
    QList<QByteArray> hashes;
    for (const QByteArray& l : lists) {
        // Applied oldest first: the whole list sets the hashes, and each delta after it changes
        // them.
        if (!applyChunkList(hashes, l)) {
            if (error) *error = QStringLiteral("version %1: a damaged chunk list").arg(id);
            return std::nullopt;
        }
    }
    return hashes;
}

bool RecordsDb::insertSettings(const QString& key, qint64 id, const QList<SettingValue>& settings,
                               QString* error) {
    QSqlQuery q(m_db);
    // The captions met before need no new row.
    QSet<QString> known;
    // setting_names is read whole so that only name and caption pairs never seen before are
    // inserted. The 0x1f character separates name and folded caption in one set key.
    if (!q.exec(QStringLiteral("SELECT name, folded FROM setting_names"))) {
        *error = sqlError(q);
        return false;
    }
    while (q.next())
        known.insert(q.value(0).toString() + QChar(0x1f) + q.value(1).toString());
    QList<const SettingValue*> names;
    for (const SettingValue& s : settings) {
        // A setting without a caption is entered under its control name, folded.
        const QString entry = s.name + QChar(0x1f) + fold(s.caption.isEmpty() ? s.name : s.caption);
        if (known.contains(entry)) continue;
        known.insert(entry);
        names.append(&s);
    }
    const auto bindValue = [&](const SettingValue& s) {
        q.addBindValue(text(key));
        q.addBindValue(id);
        q.addBindValue(text(s.name));
        q.addBindValue(text(s.value));
        // folded holds the readable text when there is one, else the value, so find() can match
        // either the exact stored value or the folded text a person sees.
        q.addBindValue(fold(s.text.isEmpty() ? s.value : s.text));
    };
    const auto bindName = [&](const SettingValue& s) {
        q.addBindValue(text(s.name));
        q.addBindValue(fold(s.caption.isEmpty() ? s.name : s.caption));
        q.addBindValue(text(s.caption));
    };
    const QString valuesSql =
        QStringLiteral("INSERT INTO setting_values (module_key, record_id, name, value, folded) VALUES ");
    const QString namesSql = QStringLiteral("INSERT INTO setting_names (name, folded, caption) VALUES ");
    if (!m_postgres) {
        // SQLite: one prepared statement run per row is the fastest (no round trips to save).
        q.prepare(valuesSql + QStringLiteral("(?, ?, ?, ?, ?)"));
        // Every setting gets a row, unlike the names below, which are only the new pairs.
        for (const SettingValue& s : settings) {
            bindValue(s);
            if (!exec(q, error)) return false;
        }
        // ON CONFLICT DO NOTHING covers a pair that another program inserted after the set above
        // was read.
        q.prepare(namesSql + QStringLiteral("(?, ?, ?) ON CONFLICT DO NOTHING"));
        for (const SettingValue* s : names) {
            bindName(*s);
            if (!exec(q, error)) return false;
        }
        return true;
    }
    // PostgreSQL: many rows a statement, one round trip per hundred settings.
    constexpr int kRows = 100;
    // For example, 250 settings make three statements of 100, 100 and 50 rows.
    for (qsizetype from = 0; from < settings.size(); from += kRows) {
        const auto part = settings.mid(from, kRows);
        q.prepare(valuesSql + QStringList(part.size(), QStringLiteral("(?, ?, ?, ?, ?)")).join(','));
        for (const SettingValue& s : part)
            bindValue(s);
        if (!exec(q, error)) return false;
    }
    for (qsizetype from = 0; from < names.size(); from += kRows) {
        const auto part = names.mid(from, kRows);
        q.prepare(namesSql + QStringList(part.size(), QStringLiteral("(?, ?, ?)")).join(',') +
                  QStringLiteral(" ON CONFLICT DO NOTHING"));
        for (const SettingValue* s : part)
            bindName(*s);
        if (!exec(q, error)) return false;
    }
    return true;
}

bool RecordsDb::add(const Record& r, QString* error, bool* added) {
    // The chunks, the record row and the index changes all go in one transaction, and every
    // failure rolls all of them back. A uid already stored returns true with added left false, so
    // an outbox entry delivered twice is stored once.
    if (added) *added = false;
    if (!begin(error)) return false;
    // Every failure after begin() must roll back. This lambda does so and keeps the query's error
    // text.
    const auto failed = [&](const QSqlQuery& q) {
        *error = sqlError(q);
        rollback();
        return false;
    };
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT 1 FROM records WHERE uid = ?"));
    q.addBindValue(text(r.uid));
    if (!q.exec()) return failed(q);
    if (q.next()) { // delivered before (an outbox entry sent twice)
        rollback();
        return true;
    }
    const QString key = moduleKey(r.product, r.imei, r.site);

    QVariant baseId, listBlob;
    int depth = 0;
    if (!r.image.isEmpty()) {
        QList<QByteArray> hashes;
        // Chunks are kChunkSize long, with the last one shorter. An image of two and a half chunks
        // gives three hashes.
        for (qsizetype at = 0; at < r.image.size(); at += kChunkSize)
            hashes.append(
                chunkHash(r.image.constData() + at, std::min<qsizetype>(kChunkSize, r.image.size() - at)));
        // The module's newest version is the base, unless its chain is long enough.
        QList<QByteArray> base;
        q.prepare(
            QStringLiteral("SELECT id, depth FROM records WHERE module_key = ? AND chunk_list IS NOT NULL "
                           "ORDER BY id DESC LIMIT 1"));
        q.addBindValue(text(key));
        if (!q.exec()) return failed(q);
        // If the newest version's depth plus one would reach kMaxDepth, it is not used. The record
        // then starts a new chain with a whole list and depth 0.
        if (q.next() && q.value(1).toInt() + 1 < kMaxDepth) {
            const qint64 id = q.value(0).toLongLong();
            QString why;
            // The base is used only when its list has as many chunks as this image. A different
            // chunk count, or a chain that cannot be read, falls back to a whole list.
            if (auto l = chunkList(id, &why); l && l->size() == hashes.size()) {
                base = *l;
                baseId = id;
                depth = q.value(1).toInt() + 1;
            }
        }
        listBlob = base.isEmpty() ? wholeChunkList(hashes) : chunkListDelta(base, hashes);
        // The chunks the base does not hold: stored unless another version stored them already.
        const QSet<QByteArray> known(base.begin(), base.end());
        QHash<QByteArray, qsizetype> fresh;
        for (qsizetype i = 0; i < hashes.size(); ++i)
            if (!known.contains(hashes[i]) && !fresh.contains(hashes[i])) fresh.insert(hashes[i], i);
        QList<QByteArray> pending = fresh.keys();
        // Looked up in groups of 200 to bound the placeholders per statement. Hashes found in the
        // table are dropped from fresh.
        for (qsizetype from = 0; from < pending.size(); from += 200) {
            const QList<QByteArray> part = pending.mid(from, 200);
            QStringList marks(part.size(), QStringLiteral("?"));
            q.prepare(QStringLiteral("SELECT hash FROM chunks WHERE hash IN (%1)").arg(marks.join(',')));
            for (const QByteArray& h : part)
                q.addBindValue(h);
            if (!q.exec()) return failed(q);
            while (q.next())
                fresh.remove(q.value(0).toByteArray());
        }
        // ON CONFLICT covers a chunk that another program stored after the check above.
        q.prepare(
            QStringLiteral("INSERT INTO chunks (hash, data) VALUES (?, ?) ON CONFLICT (hash) DO NOTHING"));
        // One codec serves all chunks of this record, and each chunk is compressed as its own zlib
        // stream.
        ChunkCodec codec;
        for (auto it = fresh.cbegin(); it != fresh.cend(); ++it) {
            const qsizetype at = it.value() * kChunkSize;
            q.addBindValue(it.key());
            q.addBindValue(codec.compress(
                QByteArrayView(r.image).sliced(at, std::min<qsizetype>(kChunkSize, r.image.size() - at))));
            if (!q.exec()) return failed(q);
        }
    }

    // RETURNING gives the new row's id from the insert itself, read with next() below.
    q.prepare(QStringLiteral(
        "INSERT INTO records (uid, at, workstation, user_name, action, ok, result, module_key, imei, "
        "product, "
        "firmware, processor, site, customer_texts, detail, image_size, base_id, depth, chunk_list) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"));
    q.addBindValue(text(r.uid));
    q.addBindValue(isoTime(r.at));
    q.addBindValue(text(r.workstation));
    q.addBindValue(text(r.user));
    q.addBindValue(actionName(r.action));
    q.addBindValue(r.ok ? 1 : 0);
    q.addBindValue(text(r.result));
    q.addBindValue(text(key));
    q.addBindValue(text(r.imei));
    q.addBindValue(r.product);
    q.addBindValue(r.firmware);
    q.addBindValue(text(r.processor));
    q.addBindValue(text(r.site));
    q.addBindValue(text(r.customerTexts.join('\n')));
    q.addBindValue(QString::fromUtf8(QJsonDocument(r.detail).toJson(QJsonDocument::Compact)));
    q.addBindValue(qint64(r.image.size()));
    // A typed null, so a record without a base or without an image binds NULL of the column's
    // type.
    q.addBindValue(baseId.isValid() ? baseId : QVariant(QMetaType(QMetaType::LongLong)));
    q.addBindValue(depth);
    q.addBindValue(listBlob.isValid() ? listBlob : QVariant(QMetaType(QMetaType::QByteArray)));
    if (!q.exec()) return failed(q);
    if (!q.next()) {
        *error = QStringLiteral("the new record's number did not come back");
        rollback();
        return false;
    }
    const qint64 id = q.value(0).toLongLong();

    // The index holds the module's latest version only: this one, unless a later one is there.
    if (!r.image.isEmpty() && !r.settings.isEmpty()) {
        q.prepare(QStringLiteral(
            "INSERT INTO module_latest (module_key, record_id, at) VALUES (?, ?, ?) "
            "ON CONFLICT (module_key) DO UPDATE SET record_id = excluded.record_id, "
            "at = excluded.at WHERE excluded.at > module_latest.at "
            "OR (excluded.at = module_latest.at AND excluded.record_id > module_latest.record_id)"));
        q.addBindValue(text(key));
        q.addBindValue(id);
        q.addBindValue(isoTime(r.at));
        if (!q.exec()) return failed(q);
        q.prepare(QStringLiteral("SELECT record_id FROM module_latest WHERE module_key = ?"));
        q.addBindValue(text(key));
        if (!q.exec() || !q.next()) return failed(q);
        // The module's old index rows are replaced by this record's settings only when this record
        // became the latest.
        if (q.value(0).toLongLong() == id) {
            q.prepare(QStringLiteral("DELETE FROM setting_values WHERE module_key = ?"));
            q.addBindValue(text(key));
            if (!q.exec()) return failed(q);
            if (!insertSettings(key, id, r.settings, error)) {
                rollback();
                return false;
            }
        }
    }
    q.finish(); // SQLite commits only when no statement is still running
    if (!commit(error)) {
        rollback();
        return false;
    }
    if (added) *added = true;
    return true;
}

QList<ModuleRow> RecordsDb::moduleRows(const QString& keyFilter, const QString& where,
                                       const QVariantList& binds) {
    // The newest record of each module names it; its latest version comes from module_latest.
    QSqlQuery q(m_db);
    // keyFilter filters the inner grouping of records and where filters the joined rows. binds
    // must fill the placeholders of keyFilter first, then those of where.
    q.prepare(
        QStringLiteral("SELECT r.module_key, r.imei, r.product, r.firmware, r.site, r.at, r.action, "
                       "l.record_id FROM records r JOIN (SELECT module_key, MAX(id) AS id FROM records %1 "
                       "GROUP BY module_key) n ON r.id = n.id LEFT JOIN module_latest l "
                       "ON l.module_key = r.module_key %2")
            .arg(keyFilter, where));
    for (const QVariant& v : binds)
        q.addBindValue(v);
    QList<ModuleRow> out;
    if (!q.exec()) return out;
    // record_id reads as 0 when the module has no module_latest row, because the LEFT JOIN gives
    // NULL.
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toInt(),
                    q.value(4).toString(), fromIso(q.value(5).toString()), q.value(6).toString(),
                    q.value(7).toLongLong()});
    return out;
}

QList<ModuleRow> RecordsDb::modules(const QString& search) {
    QList<ModuleRow> out;
    if (search.isEmpty()) {
        out = moduleRows({}, {}, {});
    } else {
        // A case-insensitive substring match on IMEI, site and the joined customer texts.
        const QString pattern = QStringLiteral("%") + search.toLower() + QStringLiteral("%");
        out = moduleRows({},
                         QStringLiteral("WHERE lower(r.imei) LIKE ? OR lower(r.site) LIKE ? "
                                        "OR lower(r.customer_texts) LIKE ?"),
                         {pattern, pattern, pattern});
        // A setting's value: the modules whose latest configuration holds it.
        QSet<QString> listed;
        for (const ModuleRow& m : out)
            listed.insert(m.key);
        QSqlQuery q(m_db);
        // Only the latest version's settings count, through the join on module_latest. The search
        // text must equal a stored value, or its folded form must equal folded.
        q.prepare(QStringLiteral("SELECT DISTINCT s.module_key FROM setting_values s JOIN module_latest l "
                                 "ON l.module_key = s.module_key AND l.record_id = s.record_id "
                                 "WHERE s.value = ? OR s.folded = ?"));
        q.addBindValue(search);
        q.addBindValue(fold(search));
        QStringList more;
        if (q.exec())
            while (q.next())
                if (!listed.contains(q.value(0).toString())) more << q.value(0).toString();
        out += modulesWithKeys(more);
    }
    // Both parts of the result are sorted together, newest activity first.
    std::sort(out.begin(), out.end(),
              [](const ModuleRow& a, const ModuleRow& b) { return a.lastSeen > b.lastSeen; });
    return out;
}

QList<ModuleRow> RecordsDb::modulesWithKeys(const QStringList& keys) {
    QList<ModuleRow> out;
    // Keys are queried in groups of 200.
    for (qsizetype from = 0; from < keys.size(); from += 200) {
        const QStringList part = keys.mid(from, 200);
        QStringList marks(part.size(), QStringLiteral("?"));
        QVariantList binds;
        for (const QString& k : part)
            binds << k;
        out += moduleRows(QStringLiteral("WHERE module_key IN (%1)").arg(marks.join(',')), {}, binds);
    }
    return out;
}

QList<VersionRow> RecordsDb::history(const QString& key, bool withImageOnly, const QDateTime& since) {
    QSqlQuery q(m_db);
    // key is matched against imei, site and module_key alike, so any of the three finds the
    // module's records, oldest first.
    QString sql = QStringLiteral("SELECT %1 FROM records WHERE (imei = ? OR site = ? OR module_key = ?)")
                      .arg(QLatin1String(kVersionColumns));
    if (withImageOnly) sql += QStringLiteral(" AND chunk_list IS NOT NULL");
    if (since.isValid()) sql += QStringLiteral(" AND at >= ?");
    sql += QStringLiteral(" ORDER BY at, id");
    q.prepare(sql);
    q.addBindValue(text(key));
    q.addBindValue(text(key));
    q.addBindValue(text(key));
    if (since.isValid()) q.addBindValue(isoTime(since));
    QList<VersionRow> out;
    if (!q.exec()) return out;
    while (q.next())
        out.append(versionFrom(q));
    return out;
}

std::optional<VersionRow> RecordsDb::version(qint64 id) {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT %1 FROM records WHERE id = ?").arg(QLatin1String(kVersionColumns)));
    q.addBindValue(id);
    if (!q.exec() || !q.next()) return std::nullopt;
    return versionFrom(q);
}

QByteArray RecordsDb::image(qint64 id, QString* error) {
    const auto hashes = chunkList(id, error);
    // An unreadable chain gives an empty array with error set. A version without an image also
    // gives an empty array.
    if (!hashes || hashes->isEmpty()) return {};
    // Each distinct chunk is fetched once, however often it repeats in the image.
    QSet<QByteArray> distinct(hashes->begin(), hashes->end());
    const QList<QByteArray> all(distinct.begin(), distinct.end());
    QHash<QByteArray, QByteArray> data;
    ChunkCodec codec;
    QSqlQuery q(m_db);
    for (qsizetype from = 0; from < all.size(); from += 200) {
        const QList<QByteArray> part = all.mid(from, 200);
        QStringList marks(part.size(), QStringLiteral("?"));
        q.prepare(QStringLiteral("SELECT hash, data FROM chunks WHERE hash IN (%1)").arg(marks.join(',')));
        for (const QByteArray& h : part)
            q.addBindValue(h);
        if (!exec(q, error)) return {};
        while (q.next())
            data.insert(q.value(0).toByteArray(), codec.uncompress(q.value(1).toByteArray(), kChunkSize));
    }
    QByteArray out;
    out.reserve(hashes->size() * kChunkSize);
    for (const QByteArray& h : *hashes) {
        const auto it = data.constFind(h);
        // Each chunk is checked against its hash before it is put in place. A missing or
        // mismatched chunk, including one that failed to inflate, fails the whole image.
        if (it == data.cend() || chunkHash(it->constData(), it->size()) != h) {
            if (error) *error = QStringLiteral("version %1: a chunk is missing or damaged").arg(id);
            return {};
        }
        out.append(*it);
    }
    return out;
}

// Each term is a name and a value. The result is the modules matching every term, found by
// intersecting per-term sets, and the loop stops once the set is empty. No terms gives an empty
// list.
QList<ModuleRow> RecordsDb::find(const QList<QPair<QString, QString>>& terms) {
    std::optional<QSet<QString>> keys;
    QSqlQuery q(m_db);
    for (const auto& [name, value] : terms) {
        // The names the term may mean: a control's name, or a caption it was shown with.
        QStringList names{name};
        q.prepare(
            QStringLiteral("SELECT DISTINCT name FROM setting_names WHERE folded = ? OR lower(name) = ?"));
        q.addBindValue(fold(name));
        q.addBindValue(name.toLower());
        if (q.exec())
            while (q.next())
                if (!names.contains(q.value(0).toString())) names << q.value(0).toString();
        QStringList marks(names.size(), QStringLiteral("?"));
        QSet<QString> found;
        // A value matches either exactly or after folding, and the modules found through both
        // columns are merged.
        for (const char* column : {"value", "folded"}) {
            q.prepare(QStringLiteral("SELECT s.module_key FROM setting_values s JOIN module_latest l "
                                     "ON l.module_key = s.module_key AND l.record_id = s.record_id "
                                     "WHERE s.name IN (%1) AND s.%2 = ?")
                          .arg(marks.join(','), QLatin1String(column)));
            for (const QString& n : names)
                q.addBindValue(n);
            q.addBindValue(QLatin1String(column) == QLatin1String("value") ? value : fold(value));
            if (q.exec())
                while (q.next())
                    found.insert(q.value(0).toString());
        }
        keys = keys ? keys->intersect(found) : found;
        if (keys->isEmpty()) break;
    }
    if (!keys) return {};
    QList<ModuleRow> out = modulesWithKeys(QStringList(keys->begin(), keys->end()));
    // Sorted by module key, so the order does not depend on set iteration.
    std::sort(out.begin(), out.end(), [](const ModuleRow& a, const ModuleRow& b) { return a.key < b.key; });
    return out;
}

qint64 RecordsDb::sizeBytes() {
    // SQLite: the database file plus its WAL file. PostgreSQL: the size of the whole current
    // database. Returns 0 when PostgreSQL cannot report it.
    if (!m_postgres) {
        qint64 total = 0;
        for (const char* suffix : {"", "-wal"})
            total += QFileInfo(m_file + QLatin1String(suffix)).size();
        return total;
    }
    QSqlQuery q(m_db);
    if (q.exec(QStringLiteral("SELECT pg_database_size(current_database())")) && q.next())
        return q.value(0).toLongLong();
    return 0;
}

} // namespace kt::records
