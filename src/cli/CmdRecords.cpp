// The workshop records on the command line (records/Records.h), each with --json:
//   records modules [SEARCH]          every module met: IMEI, product, firmware, site, last seen, action
//   records history IMEI|SITE         the module's versions (records with a configuration)
//   records find NAME=VALUE...        modules whose latest configuration holds every value
//   records events IMEI|SITE [--since DATE]   the event log entries of the module's exports
//   records show VERSION              the version's settings, as `show` prints a file's
//   records export VERSION OUT.dat    the version as a configuration file
//   records diff V1 V2                as `diff` of the two versions' files
//   records sync                      delivers the outbox
//   records import DIR                the configuration archive folder DIR (idempotent)
// The records live where --records or the "Records" setting says (default: the SQLite file in the
// per-user data folder). Exit 0, 1 for usage, 2 when the records cannot be reached, 3 for a version
// or file that is not there.
#include "cli/Cli.h"
#include "cli/Recording.h"
#include "form/Settings.h"
#include "module/config/ConfigArchive.h"
#include "module/config/ConfigFiles.h"
#include "records/Records.h"
#include "records/RecordsDb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cstdio>

namespace kt::cli {

namespace {

using records::ModuleRow;
using records::RecordsDb;
using records::VersionRow;

// Arguments of `records` after one pass: the switches, and the plain words, where plain[0] is the
// subcommand and the rest are its operands; a non-empty error means parsing stopped at an unknown
// switch.
struct RecordsArgs {
    bool json = false;
    QString since;
    QStringList plain;
    QString error;
};

// The first unknown switch ends parsing with its message, so words after it are never read.
// --since takes the next word only when one follows; a trailing "--since" falls through to the
// unknown-switch branch. Example: ["history","X","--since","D","--json"] gives plain {history, X},
// since D and json true.
RecordsArgs parse(const QStringList& args) {
    RecordsArgs a;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == "--json") {
            a.json = true;
        } else if (args[i] == "--since" && i + 1 < args.size()) {
            a.since = args[++i];
        } else if (args[i].startsWith("--")) {
            a.error = cliText("msgCliUnknownOption", QStringLiteral("ismeretlen kapcsoló: %1")).arg(args[i]);
            return a;
        } else {
            a.plain << args[i];
        }
    }
    return a;
}

void printLine(const QString& line) {
    // qPrintable converts to the local 8-bit encoding; the line end is added before the conversion
    // so each call prints exactly one line.
    std::fputs(qPrintable(line + "\n"), stdout);
}

void printJson(const QJsonValue& v) {
    // A value that is neither an array nor an object prints as an empty object, since toObject of
    // a non-object is empty; the output is always one compact line.
    const QByteArray text = v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                                        : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
    std::fputs(text.constData(), stdout);
    std::fputs("\n", stdout);
}

QString isoTime(const QDateTime& t) {
    // Converted to UTC first, so every printed time carries the same zone mark, whatever the
    // stored time's zone; an invalid time prints as an empty string.
    return t.toUTC().toString(Qt::ISODate);
}

QJsonObject moduleJson(const ModuleRow& m) {
    // latestVersion stays a number here, 0 when the module has none, while the plain listing shows
    // "-" for it.
    return {{"imei", m.imei},
            {"product", m.product},
            {"productName", archiveProductName(m.product)},
            {"firmware", m.firmware},
            {"site", m.site},
            {"lastSeen", isoTime(m.lastSeen)},
            {"lastAction", m.lastAction},
            {"latestVersion", m.latestVersion}};
}

QJsonObject versionJson(const VersionRow& v) {
    return {{"version", v.id},
            {"date", isoTime(v.at)},
            {"workstation", v.workstation},
            {"user", v.user},
            {"action", v.action},
            {"ok", v.ok},
            {"result", v.result},
            {"imei", v.imei},
            {"product", v.product},
            {"firmware", v.firmware},
            {"processor", v.processor},
            {"site", v.site},
            {"customer", QJsonArray::fromStringList(v.customerTexts)},
            {"configuration", v.imageSize > 0}};
}

// Plain output is one tab-separated line per module. An empty IMEI and a version of 0 show as "-".
// The firmware number splits into tens and units: 88 prints as "8.8".
void printModules(const QList<ModuleRow>& rows, bool json) {
    if (json) {
        QJsonArray a;
        for (const ModuleRow& m : rows)
            a.append(moduleJson(m));
        printJson(a);
        return;
    }
    for (const ModuleRow& m : rows)
        printLine(QStringList{m.imei.isEmpty() ? QStringLiteral("-") : m.imei, archiveProductName(m.product),
                              QStringLiteral("%1.%2").arg(m.firmware / 10).arg(m.firmware % 10), m.site,
                              isoTime(m.lastSeen), m.lastAction,
                              m.latestVersion ? QString::number(m.latestVersion) : QStringLiteral("-")}
                      .join('\t'));
}

// Opens the run's records; null with the reason said.
std::unique_ptr<RecordsDb> openRecords(const Options& opt) {
    const auto settings = openSettings(opt);
    QString error;
    auto db = RecordsDb::open(recordsAddressOf(opt, *settings), &error);
    // fail's return value is dropped here; each caller turns the null result into NoModule itself.
    if (!db)
        fail(NoModule,
             cliText("msgRecUnreachable", QStringLiteral("a nyilvántartás nem érhető el: %1")).arg(error));
    return db;
}

int usage(const QString& syntax) {
    return fail(Usage, cliText("msgCliUsage", QStringLiteral("használat: %1")).arg(syntax));
}

// A version's configuration file in a scratch folder, for the commands that take files.
QString exportTo(RecordsDb& db, qint64 id, const QString& path, VersionRow* row) {
    // A version whose record holds no configuration (imageSize 0) counts as not there. An empty
    // image read means failure with the database's reason. *row is written only on success, so
    // callers read it only after an empty result.
    const auto v = db.version(id);
    if (!v || v->imageSize == 0)
        return cliText("msgRecNoVersion", QStringLiteral("nincs ilyen változat a nyilvántartásban: %1"))
            .arg(id);
    QString error;
    const QByteArray bytes = db.image(id, &error);
    if (bytes.isEmpty()) return error;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return path + ": " + f.errorString();
    *row = *v;
    return {};
}

qint64 versionId(const QString& text) {
    // Anything that is not a positive whole number gives 0, which the callers treat as invalid:
    // "12" gives 12, "-3" and "x" give 0.
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    return ok && id > 0 ? id : 0;
}

// Runs another command of this program (show, diff) on the given arguments.
int runCommand(const Options& opt, const QString& name, const QStringList& args) {
    // The called command runs in this process on a copy of the options with only its arguments
    // replaced, so it finishes before this function returns.
    Options o = opt;
    o.args = args;
    for (const Command& c : commands())
        if (c.name == name) {
            // The other command reads its arguments as it does on the command line.
            if (const auto done = readArgs(c, o.args, &o.arg)) return *done;
            return c.run(o);
        }
    // A name matching no registered command gives Usage.
    return Usage;
}

QStringList decodeArgs(const VersionRow& v) {
    QStringList a;
    // The product is passed only when it lies in the known range and the firmware only when
    // positive; otherwise the option is left out entirely.
    if (v.product >= kFirstProduct && v.product <= kLastProduct)
        a << "--product" << QString::number(v.product);
    if (v.firmware > 0) a << "--firmware" << QString::number(v.firmware);
    return a;
}

int importArchive(const Options& opt, const RecordsArgs& a) {
    // plain[0] is "import", so exactly one operand, the folder, is accepted.
    if (a.plain.size() != 2) return usage("records import DIR");
    const QString root = a.plain[1];
    if (!QFileInfo(root).isDir())
        return fail(BadFile, cliText("msgRecNoFolder", QStringLiteral("nincs ilyen mappa: %1")).arg(root));
    auto db = openRecords(opt);
    if (!db) return NoModule;
    int added = 0, known = 0, skipped = 0;
    for (const ArchiveEntry& e : listArchive({}, root)) {
        QFile f(e.path);
        if (!f.open(QIODevice::ReadOnly)) {
            ++skipped;
            continue;
        }
        // One byte more than a configuration file is read, so a longer file fails the size check
        // as surely as a shorter one; checkConfigFile then prints the reason.
        const QByteArray bytes = f.read(kConfigFileSize + 1);
        if (bytes.size() != kConfigFileSize) {
            std::fprintf(stderr, "%s\n", qPrintable(checkConfigFile(e.path)));
            ++skipped;
            continue;
        }
        // The same entry imported again is the same record: its id comes from its place and content.
        const QByteArray id =
            QCryptographicHash::hash((e.folder + '/' + QFileInfo(e.path).fileName()).toUtf8() + '\0' + bytes,
                                     QCryptographicHash::Sha256);
        records::Record r = records::newRecord(e.direction == QLatin1String("write") ? records::Action::Write
                                                                                     : records::Action::Read);
        // The first 32 hex digits, i.e. 128 bits of the SHA-256, make the uid.
        r.uid = QStringLiteral("archive-") + QString::fromLatin1(id.toHex().left(32));
        r.at = e.time;
        r.product = archiveProductCode(e.product);
        // A product name the archive code does not recognise falls back to the default product.
        if (r.product == 0) r.product = kDefaultProduct;
        r.firmware = 88; // the archive does not keep it: decoded as the newest firmware
        r.site = e.customer;
        r.image = bytes;
        r.customerTexts = records::customerTextsOfFile(bytes);
        // The first customer text of the file, when not empty, wins over the customer name taken
        // from the archive entry.
        if (!r.customerTexts.first().isEmpty()) r.site = r.customerTexts.first();
        r.detail = {{"file", QFileInfo(e.path).absoluteFilePath()}, {"imported", true}};
        r.settings = records::settingsOfFile(bytes, r.product, r.firmware);
        QString error;
        bool isNew = false;
        // A failed add ends the whole import at once with NoModule; the counts are then not
        // printed.
        if (!db->add(r, &error, &isNew))
            return fail(
                NoModule,
                cliText("msgRecUnreachable", QStringLiteral("a nyilvántartás nem érhető el: %1")).arg(error));
        ++(isNew ? added : known);
    }
    if (a.json)
        printJson(QJsonObject{{"added", added}, {"known", known}, {"skipped", skipped}});
    else
        std::fprintf(stderr, "%s\n",
                     qPrintable(cliText("msgRecImported",
                                        QStringLiteral("%1 új bejegyzés, %2 már megvolt, %3 kihagyva"))
                                    .arg(added)
                                    .arg(known)
                                    .arg(skipped)));
    // Any skipped entry makes the exit BadFile, even though every other entry was imported.
    return skipped == 0 ? Ok : BadFile;
}

int recordsCommand(const Options& opt) {
    const RecordsArgs a = parse(opt.args);
    const QString sub = a.plain.value(0);
    const QString syntax =
        QStringLiteral("records modules|history|find|events|show|export|diff|sync|import ... [--json]");
    if (!a.error.isEmpty()) return fail(Usage, a.error);
    if (sub.isEmpty()) return usage(syntax);

    // sync works on the records address directly and never opens the database here; anything still
    // waiting after it makes the exit NoModule with the sync's reason.
    if (sub == "sync") {
        if (a.plain.size() != 1) return usage("records sync");
        const auto settings = openSettings(opt);
        const records::SyncResult r = records::sync(recordsAddressOf(opt, *settings));
        if (a.json)
            printJson(QJsonObject{{"delivered", r.delivered}, {"waiting", r.waiting}});
        else
            std::fprintf(
                stderr, "%s\n",
                qPrintable(cliText("msgRecSynced", QStringLiteral("%1 bejegyzés elküldve, %2 vár még"))
                               .arg(r.delivered)
                               .arg(r.waiting)));
        if (r.waiting > 0)
            return fail(NoModule,
                        cliText("msgRecUnreachable", QStringLiteral("a nyilvántartás nem érhető el: %1"))
                            .arg(r.error));
        return Ok;
    }
    if (sub == "import") return importArchive(opt, a);
    if (sub == "modules") {
        // An optional second word is the search passed to modules().
        if (a.plain.size() > 2) return usage("records modules [SEARCH] [--json]");
        auto db = openRecords(opt);
        if (!db) return NoModule;
        printModules(db->modules(a.plain.value(1)), a.json);
        return Ok;
    }
    if (sub == "find") {
        QList<QPair<QString, QString>> terms;
        for (const QString& t : a.plain.mid(1)) {
            // Terms split at the first '=', so a value may itself hold '=' ("a=b=c" gives name a,
            // value b=c); a term with no '=' or an empty name is a usage error.
            const qsizetype eq = t.indexOf('=');
            if (eq <= 0) return usage("records find NAME=VALUE... [--json]");
            terms.append({t.left(eq), t.mid(eq + 1)});
        }
        if (terms.isEmpty()) return usage("records find NAME=VALUE... [--json]");
        auto db = openRecords(opt);
        if (!db) return NoModule;
        printModules(db->find(terms), a.json);
        return Ok;
    }
    if (sub == "history" || sub == "events") {
        if (a.plain.size() != 2)
            return usage(sub == "history"
                             ? QStringLiteral("records history IMEI|SITE [--json]")
                             : QStringLiteral("records events IMEI|SITE [--since DATE] [--json]"));
        QDateTime since;
        if (!a.since.isEmpty()) {
            // A full ISO date and time is tried first; a bare ISO date then means the start of
            // that day in local time. Anything else is a usage error before the records are
            // opened.
            since = QDateTime::fromString(a.since, Qt::ISODate);
            if (!since.isValid()) since = QDate::fromString(a.since, Qt::ISODate).startOfDay();
            if (!since.isValid())
                return fail(Usage, cliText("msgCliBadOptionValue", QStringLiteral("hibás %1 érték: %2"))
                                       .arg("--since", a.since));
        }
        auto db = openRecords(opt);
        if (!db) return NoModule;
        if (sub == "history") {
            const QList<VersionRow> rows = db->history(a.plain[1], true);
            QJsonArray out;
            for (const VersionRow& v : rows) {
                // JSON collects every version into one array printed at the end; plain output
                // prints one tab-separated line per version as it goes.
                if (a.json)
                    out.append(versionJson(v));
                else
                    printLine(QStringList{QString::number(v.id), isoTime(v.at), v.action, v.imei, v.site,
                                          v.workstation, v.user, v.result}
                                  .join('\t'));
            }
            if (a.json) printJson(out);
            return Ok;
        }
        // The entries of the module's event log exports, each once, oldest first.
        QJsonArray out;
        QSet<QString> seen;
        for (const VersionRow& v : db->history(a.plain[1], false)) {
            // Only records of event log exports are read; their detail holds the entries as arrays
            // of cells.
            if (v.action != records::actionName(records::Action::EventLog)) continue;
            for (const QJsonValue& e : v.detail.value("events").toArray()) {
                const QJsonArray row = e.toArray();
                // The date cell is parsed after collapsing its whitespace; with --since an entry
                // whose date does not parse is dropped, without --since it is kept.
                const QDateTime when = QDateTime::fromString(row.at(2).toString().simplified(),
                                                             QStringLiteral("yyyy.M.d. H:m:s"));
                if (since.isValid() && (!when.isValid() || when < since)) continue;
                // The same entry appears in every later export of the log; keying on IMEI, site
                // and the entry's compact JSON prints it once, with the version where it was first
                // met.
                const QString key = v.imei + v.site + QJsonDocument(row).toJson(QJsonDocument::Compact);
                if (seen.contains(key)) continue;
                seen.insert(key);
                if (a.json)
                    out.append(QJsonObject{{"imei", v.imei},
                                           {"site", v.site},
                                           {"number", row.at(0)},
                                           {"event", row.at(1)},
                                           {"date", row.at(2)},
                                           {"signal", row.at(3)},
                                           {"network", row.at(4)},
                                           {"note", row.at(5)},
                                           {"version", v.id}});
                else {
                    QStringList cells;
                    for (const QJsonValue& c : row)
                        cells << c.toString();
                    printLine(cells.join('\t'));
                }
            }
        }
        if (a.json) printJson(out);
        return Ok;
    }
    if (sub == "show" || sub == "export" || sub == "diff") {
        // show takes one version; export takes a version and an output path, diff two versions.
        const int files = sub == "show" ? 1 : 2;
        if (a.plain.size() != 1 + files)
            return usage(sub == "show"     ? QStringLiteral("records show VERSION")
                         : sub == "export" ? QStringLiteral("records export VERSION OUT.dat")
                                           : QStringLiteral("records diff V1 V2 [--json]"));
        const qint64 first = versionId(a.plain[1]);
        // Outside diff the second id is set to 1 only so that the zero check below tests the first
        // id alone.
        const qint64 second = sub == "diff" ? versionId(a.plain[2]) : 1;
        if (first == 0 || second == 0) return usage(QStringLiteral("records %1 VERSION ...").arg(sub));
        if (sub == "export") {
            // The output path is checked before the records are opened, so a bad path fails
            // without touching the database.
            if (const QString why = checkOutputPath(a.plain[2]); !why.isEmpty()) return fail(BadFile, why);
        }
        auto db = openRecords(opt);
        if (!db) return NoModule;
        VersionRow va, vb;
        if (sub == "export") {
            const QString why = exportTo(*db, first, a.plain[2], &va);
            return why.isEmpty() ? int(Ok) : fail(BadFile, why);
        }
        // The scratch folder and both files are removed when this function returns, after the
        // called command has finished with them.
        QTemporaryDir scratch;
        const QString fa = scratch.filePath("a.dat"), fb = scratch.filePath("b.dat");
        if (const QString why = exportTo(*db, first, fa, &va); !why.isEmpty()) return fail(BadFile, why);
        if (sub == "show") return runCommand(opt, "show", QStringList{fa} + decodeArgs(va));
        if (const QString why = exportTo(*db, second, fb, &vb); !why.isEmpty()) return fail(BadFile, why);
        QStringList args{fa, fb};
        // Only the second version's product and firmware options are passed to diff; the first
        // version's are not added.
        args += decodeArgs(vb);
        if (a.json) args << "--json";
        return runCommand(opt, "diff", args);
    }
    // An unknown subcommand gets the general usage line.
    return usage(syntax);
}

} // namespace

KT_CLI_COMMAND_ABOUT("records",
                     "records modules|history|find|events|show|export|diff|sync|import ... [--json]",
                     "msgCliAboutRecords", "a műhely nyilvántartása: modulok, változatok, keresés, import",
                     recordsCommand);
KT_CLI_HELP("records",
            {KT_CLI_OPT("--json", "", "msgCliOptJson", "kimenet JSON-ként"),
             KT_CLI_OPT("--since", "DATE", "msgCliOptRecordsSince", "csak az ennél újabb bejegyzések")},
            1, -1, exitCodes({Ok, Usage, BadFile}), "records find phone-number-1=+36201234567");

} // namespace kt::cli
