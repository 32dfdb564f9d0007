/*
 * Reads and writes the CSV files of workshop provisioning, with parseCsv as the one tokenizer.
 * parseSites picks the separator from the first line, checks the header and turns each row into
 * NAME=VALUE assignments or a row error. reportBytes writes report lines with csvLine, and
 * parseReport reads them back. rowHash fingerprints a row's assignments so a report can tell
 * whether a row changed.
 */
#include "cli/SitesFile.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace kt::cli {

QList<QStringList> parseCsv(const QString& text, QChar separator) {
    QList<QStringList> records;
    QStringList fields;
    QString field;
    // `quoted` means inside a quoted field. `any` means the current record has content, so an
    // empty or whitespace-only line yields no record at all.
    bool quoted = false, any = false;
    const auto endField = [&] {
        fields << field;
        field.clear();
    };
    const auto endRecord = [&] {
        endField();
        if (any) records << fields;
        fields.clear();
        any = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote is one literal quote, and separators and line ends are
            // kept as text: "a""b" gives a"b.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
            any = true;
        } else if (c == separator) {
            endField();
            any = true;
        } else if (c == '\n') {
            endRecord();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        } else {
            field += c;
            if (!c.isSpace()) any = true;
        }
    }
    // The last record needs no line end. A trailing empty line adds nothing, since `any` is false
    // there.
    endRecord();
    return records;
}

QString csvLine(const QStringList& fields, QChar separator) {
    QStringList out;
    for (const QString& f : fields) {
        // Fields holding the separator, a quote or a line end are quoted with inner quotes
        // doubled: say "x" gives """say ""x""""; parseCsv reads it back unchanged.
        if (f.contains(separator) || f.contains('"') || f.contains('\n') || f.contains('\r'))
            out << '"' + QString(f).replace(QLatin1String("\""), QLatin1String("\"\"")) + '"';
        else
            out << f;
    }
    return out.join(separator);
}

SitesList parseSites(const QByteArray& bytes, const SitesTexts& texts) {
    SitesList out;
    QString text = QString::fromUtf8(bytes);
    // A UTF-8 byte order mark decodes to U+FEFF; left in place it would stick to the first column
    // name.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    const QString firstLine = text.section('\n', 0, 0);
    // ';' only when the first line has ';' and no ','. "port;site;APN" gives ';', while "a;b,c"
    // gives ','.
    const QChar separator = firstLine.contains(';') && !firstLine.contains(',') ? ';' : ',';
    const QList<QStringList> records = parseCsv(text, separator);
    if (records.isEmpty()) {
        out.error = texts.noHeader;
        return out;
    }
    const QStringList header = records.first();
    int portColumn = -1, siteColumn = -1;
    QSet<QString> seen;
    for (qsizetype c = 0; c < header.size(); ++c) {
        const QString name = header[c].trimmed();
        if (name.isEmpty()) {
            out.error = texts.unnamedColumn.arg(c + 1);
            return out;
        }
        // Names are compared case-insensitively, so "APN" and "apn" count as one column named
        // twice.
        if (seen.contains(name.toLower())) {
            out.error = texts.duplicateColumn.arg(name);
            return out;
        }
        seen.insert(name.toLower());
        if (name.compare(QLatin1String("port"), Qt::CaseInsensitive) == 0)
            portColumn = int(c);
        else if (name.compare(QLatin1String("site"), Qt::CaseInsensitive) == 0)
            siteColumn = int(c);
        out.settingNames << name;
    }
    QHash<QString, int> sites, ports; // the first row of each
    for (qsizetype r = 1; r < records.size(); ++r) {
        const QStringList& fields = records[r];
        // row.number is the record index under the header. Empty lines were already dropped by
        // parseCsv and do not count; lines of separators only do count, but are skipped here.
        if (std::all_of(fields.begin(), fields.end(), [](const QString& f) { return f.trimmed().isEmpty(); }))
            continue; // a line of separators only
        SiteRow row;
        row.number = int(r);
        if (siteColumn >= 0) row.site = fields.value(siteColumn).trimmed();
        if (portColumn >= 0) row.port = fields.value(portColumn).trimmed();
        // Errors are checked in order: field count, then a repeated site, then a repeated port. A
        // row with an error gets no assignments.
        if (fields.size() != header.size()) {
            row.error = texts.fieldCount.arg(fields.size()).arg(header.size());
        } else if (!row.site.isEmpty() && sites.contains(row.site)) {
            row.error = texts.duplicateSite.arg(row.site).arg(sites.value(row.site));
        } else if (!row.port.isEmpty() && ports.contains(row.port)) {
            row.error = texts.duplicatePort.arg(row.port).arg(ports.value(row.port));
        } else {
            for (qsizetype c = 0; c < header.size(); ++c) {
                // Empty cells are left out so the template keeps its value. The name is trimmed,
                // but the cell value is kept as typed.
                if (c == portColumn || c == siteColumn || fields[c].isEmpty()) continue;
                row.assignments << header[c].trimmed() + '=' + fields[c];
            }
        }
        // A row with an error still claims its site and port when they are first seen, so a later
        // row repeating them is reported against it.
        if (!row.site.isEmpty() && !sites.contains(row.site)) sites.insert(row.site, row.number);
        if (!row.port.isEmpty() && !ports.contains(row.port)) ports.insert(row.port, row.number);
        out.rows << row;
    }
    // The special columns are no settings.
    out.settingNames.removeIf([](const QString& n) {
        return n.compare(QLatin1String("port"), Qt::CaseInsensitive) == 0 ||
               n.compare(QLatin1String("site"), Qt::CaseInsensitive) == 0;
    });
    return out;
}

QString rowHash(const SiteRow& row) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const QString& a : row.assignments) {
        h.addData(a.toUtf8());
        h.addData(QByteArrayView("\n", 1));
    }
    // The first 16 hex digits, that is 8 bytes, of SHA-256 over each assignment followed by a
    // newline. The same values in another column order give another hash.
    return QString::fromLatin1(h.result().toHex().left(16));
}

QStringList reportHeader() {
    return {"row", "site", "port", "product", "firmware", "imei", "result", "start", "end", "hash"};
}

QByteArray reportBytes(const QList<ReportLine>& lines) {
    QString out = csvLine(reportHeader()) + '\n';
    for (const ReportLine& l : lines)
        out += csvLine({QString::number(l.row), l.site, l.port, l.product, l.firmware, l.imei, l.result,
                        l.start, l.end, l.hash}) +
               '\n';
    return out.toUtf8();
}

QList<ReportLine> parseReport(const QByteArray& bytes) {
    QList<ReportLine> out;
    const QList<QStringList> records = parseCsv(QString::fromUtf8(bytes), ',');
    // The header of this version, or the one of earlier versions without the hash.
    const QStringList header = reportHeader(), earlier = header.mid(0, header.size() - 1);
    // Any other first line, or an empty file, gives an empty list rather than an error.
    if (records.isEmpty() || (records.first() != header && records.first() != earlier)) return out;
    const qsizetype columns = records.first().size();
    for (qsizetype r = 1; r < records.size(); ++r) {
        const QStringList& f = records[r];
        bool ok = false;
        const int row = f.value(0).toInt(&ok);
        // Lines whose first field is not an integer, or whose field count differs from the
        // header's, are skipped. With the older header f.value(9) is empty.
        if (!ok || f.size() != columns) continue;
        out << ReportLine{row, f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f.value(9)};
    }
    return out;
}

} // namespace kt::cli
