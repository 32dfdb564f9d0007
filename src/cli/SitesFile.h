#pragma once
// The files of workshop provisioning: the sites list (one row of setting values per module) and the
// report (one line per row with the outcome), both CSV.
//
// Sites list: a header row of setting names as `set` takes them, plus the optional columns `port` (the
// row goes to the module on that port only) and `site` (a label for the report). The separator is ","
// or, when the header has ";" and no ",", ";" (as spreadsheets write it in many countries). Fields may
// be quoted ("..." with "" for a quote), an empty cell leaves the template's value, and blank lines are
// skipped. The file is UTF-8 (a byte order mark is allowed).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kt::cli {

// Splits CSV text into records of fields (quotes removed). Line ends may be LF or CR LF.
QList<QStringList> parseCsv(const QString& text, QChar separator);
// One CSV line (without its line end), quoting the fields that need it.
QString csvLine(const QStringList& fields, QChar separator = QLatin1Char(','));

struct SiteRow {
    int number = 0;          // 1 for the first row under the header
    QString site;            // the `site` column
    QString port;            // the `port` column ("" = any port)
    QStringList assignments; // NAME=VALUE for each non-empty setting cell
    QString error;           // a row that cannot be used as it stands (its field count, a site or port
                             // an earlier row has)
};

// The content of a row as a short hash: its setting values (not its site label or port), so a report
// can tell a row written before from the same row changed since.
QString rowHash(const SiteRow& row);

struct SitesList {
    QStringList settingNames;
    QList<SiteRow> rows;
    QString error; // the file as a whole cannot be used (no header, a column named twice)
};

// The reasons parseSites gives, so the caller can give them in its language.
struct SitesTexts {
    QString noHeader = QStringLiteral("no header row");
    QString unnamedColumn = QStringLiteral("column %1 of the header has no name"); // column number
    QString duplicateColumn = QStringLiteral("column %1 is named twice");          // column name
    QString fieldCount = QStringLiteral("%1 fields where the header has %2");
    QString duplicateSite = QStringLiteral("the site \"%1\" is in row %2 already"); // site, row
    QString duplicatePort = QStringLiteral("the port %1 is in row %2 already");     // port, row
};

SitesList parseSites(const QByteArray& bytes, const SitesTexts& texts = {});

// One line of the report. `result` is "ok" or the reason the row failed; times are local,
// "yyyy-MM-dd HH:mm:ss"; `imei` is the module's that holds the row, `hash` the row's content as written
// (rowHash). Reports of earlier versions have no hash column: their lines read with an empty hash.
struct ReportLine {
    int row = 0;
    QString site, port, product, firmware, imei, result, start, end, hash;
};

inline const QString kReportOk = QStringLiteral("ok");
// The report's header row.
QStringList reportHeader();
QByteArray reportBytes(const QList<ReportLine>& lines);
// The lines of a report written by reportBytes; lines it cannot read are left out.
QList<ReportLine> parseReport(const QByteArray& bytes);

} // namespace kt::cli
