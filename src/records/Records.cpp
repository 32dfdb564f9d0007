/*
 * Builds records from module data and delivers them to the records database. When the database
 * cannot be opened or refuses a record, the record falls back to a local outbox of serialised
 * files. keep() first empties the outbox into the database and then adds the new record; sync()
 * only empties the outbox. Outbox entries are QDataStream blobs that begin with a format mark, and
 * each file is deleted only after the database has taken its record.
 */
#include "records/Records.h"

#include "form/FormModel.h"
#include "form/Settings.h"
#include "module/config/ConfigArchive.h"
#include "module/config/ConfigFiles.h"
#include "module/config/Encodings.h"
#include "module/config/ModuleData.h"
#include "module/config/SettingPlaces.h"
#include "module/config/SettingValues.h"
#include "records/PgAddress.h"
#include "records/RecordsDb.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUuid>

namespace kt::records {

namespace {

// Indexed by Action's numeric value, so this order must match the enum. actionFromName maps back
// by position.
constexpr const char* kActionNames[] = {"read", "write", "change", "provision", "eventlog"};

QString dataFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("KT-SETUPER"));
}

// An outbox entry: a version mark, then the record's fields.
constexpr quint32 kOutboxFormat = 1;

QByteArray serialise(const Record& r) {
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    // The field order is the file format. deserialise must read the same fields in the same order,
    // and changing the order needs a new kOutboxFormat. The image is stored compressed.
    s << kOutboxFormat << r.uid << r.at << r.workstation << r.user << actionName(r.action) << r.ok << r.result
      << qint32(r.product) << qint32(r.firmware) << r.processor << r.imei << r.site << r.customerTexts
      << QJsonDocument(r.detail).toJson(QJsonDocument::Compact) << qCompress(r.image, 6)
      << qint32(r.settings.size());
    for (const SettingValue& v : r.settings)
        s << v.name << v.caption << v.value << v.text;
    return out;
}

std::optional<Record> deserialise(const QByteArray& in) {
    QDataStream s(in);
    quint32 format = 0;
    s >> format;
    // An entry of another format is refused rather than misread.
    if (format != kOutboxFormat) return std::nullopt;
    Record r;
    QString action;
    QByteArray detail, image;
    qint32 product = 0, firmware = 0, settings = 0;
    s >> r.uid >> r.at >> r.workstation >> r.user >> action >> r.ok >> r.result >> product >> firmware >>
        r.processor >> r.imei >> r.site >> r.customerTexts >> detail >> image >> settings;
    // A stream error, a negative settings count or an unknown action name makes the entry
    // unreadable.
    if (s.status() != QDataStream::Ok || settings < 0 || !actionFromName(action)) return std::nullopt;
    r.action = *actionFromName(action);
    r.product = product;
    r.firmware = firmware;
    // Damaged detail JSON gives an empty object here, and a damaged image gives an empty array,
    // without refusing the entry.
    r.detail = QJsonDocument::fromJson(detail).object();
    r.image = qUncompress(image);
    // The loop stops at the first stream error, and the check below then reports it.
    for (qint32 i = 0; i < settings && s.status() == QDataStream::Ok; ++i) {
        SettingValue v;
        s >> v.name >> v.caption >> v.value >> v.text;
        r.settings.append(v);
    }
    // A record without a uid cannot be matched against stored records by uid, so it is refused.
    if (s.status() != QDataStream::Ok || r.uid.isEmpty()) return std::nullopt;
    return r;
}

// Puts the record into the outbox (a file of its own, readable by its owner only).
bool toOutbox(const Record& r) {
    const QDir dir(outboxFolder());
    if (!QDir().mkpath(dir.path())) return false;
    // The folder is limited to its owner, because entries may carry whole configuration images.
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Files are named by uid, so queuing the same record twice overwrites one file. QSaveFile
    // writes a temporary file and replaces the target on commit, so no half-written entry appears.
    QSaveFile f(dir.filePath(r.uid + QStringLiteral(".rec")));
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(serialise(r));
    return f.commit();
}

QStringList outboxFiles() {
    const QDir dir(outboxFolder());
    QStringList out;
    // Sorted by file name, which is the uid, not by the time an entry was queued.
    for (const QString& name : dir.entryList({QStringLiteral("*.rec")}, QDir::Files, QDir::Name))
        out << dir.filePath(name);
    return out;
}

// Delivers what waits in the outbox; an entry that cannot be read is left for a person to look at.
int deliverOutbox(RecordsDb& db, QString* error) {
    int delivered = 0;
    for (const QString& path : outboxFiles()) {
        QFile f(path);
        // An entry that cannot be opened or read stays in place and is skipped, and the next ones
        // are still tried.
        if (!f.open(QIODevice::ReadOnly)) continue;
        const std::optional<Record> r = deserialise(f.readAll());
        f.close();
        if (!r) continue;
        // Delivery stops at the first database failure, leaving this entry and all later ones
        // queued. error holds the reason.
        if (!db.add(*r, error)) return delivered;
        // The file is removed only after add returned true, which includes the case where the uid
        // was already stored.
        QFile::remove(path);
        ++delivered;
    }
    return delivered;
}

QString userName() {
    // Uses the first non-empty variable among these; if all are empty, the home folder's name.
    for (const char* name : {"USER", "LOGNAME", "USERNAME"})
        if (const QString v = qEnvironmentVariable(name); !v.isEmpty()) return v;
    return QDir::home().dirName();
}

} // namespace

QString actionName(Action a) {
    return QString::fromLatin1(kActionNames[int(a)]);
}

std::optional<Action> actionFromName(const QString& name) {
    for (int i = 0; i < int(std::size(kActionNames)); ++i)
        if (name == QLatin1String(kActionNames[i])) return Action(i);
    return std::nullopt;
}

Record newRecord(Action action) {
    Record r;
    r.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    r.at = QDateTime::currentDateTimeUtc();
    r.workstation = QSysInfo::machineHostName();
    r.user = userName();
    r.action = action;
    r.result = QStringLiteral("OK");
    return r;
}

QList<SettingValue> settingsOf(const ModuleData& m) {
    QList<SettingValue> out;
    for (const QString& name : settingNames(m.form)) {
        if (m.form.control(name).kind == Kind::Grid) continue; // tables are not searched by value
        const QJsonValue v = settingJson(m.form, name);
        if (v.isUndefined()) continue;
        SettingValue s;
        s.name = name;
        s.caption = windowPlace(m.form, name).caption;
        // Strings are kept bare; every other JSON value goes through compactJson.
        s.value = v.isString() ? v.toString() : compactJson(v);
        s.text = settingText(m.form, name);
        // text is kept only when it reads differently from value, such as a list's item text
        // beside its stored value.
        if (s.text == s.value) s.text.clear();
        out.append(s);
    }
    return out;
}

QStringList customerTextsOfFile(const QByteArray& file) {
    QStringList out;
    for (int n = 0; n < 6; ++n) {
        // Six fixed-size blocks starting at kConfigSection1. The first byte of each block is
        // skipped, and the text ends at its first NUL.
        QByteArray block = file.mid(kConfigSection1 + n * kCustomerBlock + 1, kCustomerBlock - 1);
        if (const qsizetype end = block.indexOf('\0'); end >= 0) block.truncate(end);
        out << fromAnsi(block).trimmed();
    }
    return out;
}

QList<SettingValue> settingsOfFile(const QByteArray& file, int product, int firmware) {
    ModuleData m;
    m.productCode = product;
    m.firmwareVersion = firmware;
    if (!applyConfigFileBytes(m, file)) return {};
    return settingsOf(m);
}

void describeModule(Record& r, const ModuleData& m, bool withImage) {
    r.product = m.productCode;
    r.firmware = m.firmwareVersion;
    r.customerTexts.clear();
    for (int n = 2; n <= 7; ++n)
        r.customerTexts << m.form.text(QStringLiteral("Edit%1").arg(n)).trimmed();
    // A site the caller set before, as provisioning does, is kept. Otherwise the first customer
    // text stands for the site.
    if (r.site.isEmpty()) r.site = r.customerTexts.first();
    if (withImage) {
        r.image = archiveFileBytes(m);
        r.settings = settingsOf(m);
    }
}

QString recordsAddress(const QString& option, const SettingsStore& settings) {
    // A given option wins over the setting. The setting is trimmed; the option is used as given.
    return option.isEmpty() ? settings.read(QStringLiteral("Records")).trimmed() : option;
}

QString defaultRecordsFile() {
    return QDir(dataFolder()).filePath(QStringLiteral("records.sqlite"));
}

QString outboxFolder() {
    return QDir(dataFolder()).filePath(QStringLiteral("outbox"));
}

bool isPostgresAddress(const QString& address) {
    return address.startsWith(QLatin1String("postgresql://")) ||
           address.startsWith(QLatin1String("postgres://"));
}

bool carriesPassword(const QString& address) {
    return isPostgresAddress(address) && parsePgAddress(address).passwordGiven;
}

QString checkAddress(const QString& address) {
    // A PostgreSQL address is judged by its parser, which refuses passwords. Any other text
    // containing :// is an unknown scheme, and all remaining text is a file path, with empty
    // meaning the default file.
    if (isPostgresAddress(address)) return parsePgAddress(address).error;
    if (address.contains(QLatin1String("://")))
        return QStringLiteral("the records address is neither a postgresql:// address nor a file");
    return {};
}

KeepResult keep(const Record& r, const QString& address) {
    KeepResult out;
    QString error;
    std::unique_ptr<RecordsDb> db = RecordsDb::open(address, &error);
    if (db) {
        // The outbox goes first, so older records reach the database before this one. A failure
        // here is not final: add below sets error again if it fails too.
        deliverOutbox(*db, &error);
        if (db->add(r, &error)) {
            out.stored = true;
            out.waiting = outboxSize();
            return out;
        }
    }
    out.error = error;
    // The reason stays in error and the record is queued. queued is false when even the outbox
    // file could not be written.
    out.queued = toOutbox(r);
    out.waiting = outboxSize();
    return out;
}

SyncResult sync(const QString& address) {
    SyncResult out;
    std::unique_ptr<RecordsDb> db = RecordsDb::open(address, &out.error);
    // Without a database the outbox stays as it is, and delivered stays 0.
    if (db) out.delivered = deliverOutbox(*db, &out.error);
    out.waiting = outboxSize();
    return out;
}

int outboxSize() {
    return int(outboxFiles().size());
}

} // namespace kt::records
