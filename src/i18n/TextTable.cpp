/*
 * Turns a language's text table into a list of entries and keeps each parsed table for the rest of
 * the run. parseTextTable walks the lines once and carries the current window from the last
 * bracketed header. textTable parses a code's table on its first request and returns the cached
 * list after that.
 */
#include "i18n/TextTable.h"

#include "i18n/Languages.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

namespace kt::i18n {

QList<TextEntry> parseTextTable(const QByteArray& utf8, QStringList* errors) {
    QList<TextEntry> out;
    QString window;
    int lineNo = 0;
    // Group 1 is @caption or a name; group 2 is a [n] list index and group 3 a #n header column,
    // e.g. ComboBox1[0] gives "0" in group 2.
    static const QRegularExpression keyForm(
        QStringLiteral(R"(^(@caption|[A-Za-z_][A-Za-z0-9_]*)(?:\[(\d+)\]|#(\d+))?$)"));
    for (const QByteArray& raw : utf8.split('\n')) {
        ++lineNo;
        // Only the line end is cut: a text may end (or begin) with blanks that belong to it.
        QString line = QString::fromUtf8(raw);
        while (line.endsWith('\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#')) continue;
        auto fail = [&](const QString& why) {
            if (errors) errors->append(QStringLiteral("line %1: %2").arg(lineNo).arg(why));
        };
        if (trimmed.startsWith('[') && trimmed.endsWith(']')) {
            window = trimmed.mid(1, trimmed.size() - 2).trimmed();
            continue;
        }
        // The raw line is searched, so a key needs a blank before "="; eq <= 0 rejects lines with
        // no key, and lines before any window header fail too.
        const qsizetype eq = line.indexOf(QLatin1String(" ="));
        if (eq <= 0 || window.isEmpty()) {
            fail(QStringLiteral("not an assignment"));
            continue;
        }
        const QString key = line.left(eq).trimmed();
        QString text = line.mid(eq + 2);
        // Only one blank after "=" is dropped: "Label13 =  Típus" keeps the text " Típus".
        if (text.startsWith(' ')) text.remove(0, 1);
        text.replace(QLatin1String("\\n"), QLatin1String("\n"));
        TextEntry e;
        // Message keys skip the key pattern check and leave the window empty.
        if (window == QLatin1String("messages")) {
            e.kind = EntryKind::Message;
            e.control = key;
            e.text = text;
            out.append(e);
            continue;
        }
        const auto m = keyForm.match(key);
        if (!m.hasMatch()) {
            fail(QStringLiteral("bad key '%1'").arg(key));
            continue;
        }
        e.window = window;
        e.control = m.captured(1);
        e.text = text;
        if (e.control == QLatin1String("@caption")) {
            e.kind = EntryKind::WindowCaption;
            e.control.clear();
        } else if (!m.captured(2).isEmpty()) {
            e.kind = EntryKind::Item;
            e.index = m.captured(2).toInt();
        } else if (!m.captured(3).isEmpty()) {
            e.kind = EntryKind::Header;
            e.index = m.captured(3).toInt();
        }
        out.append(e);
    }
    return out;
}

const QList<TextEntry>& textTable(const QString& code) {
    static QHash<QString, QList<TextEntry>> tables;
    static const QList<TextEntry> none;
    // Invalid codes get the shared empty list, so callers can always iterate the result.
    if (!isLanguageCode(code)) return none;
    auto it = tables.find(code);
    if (it == tables.end()) {
        QFile f(QStringLiteral(":/i18n/lang_%1.txt").arg(code));
        QList<TextEntry> entries;
        // A resource that cannot be opened is cached as an empty table and not tried again.
        if (f.open(QIODevice::ReadOnly)) entries = parseTextTable(f.readAll());
        it = tables.insert(code, entries);
    }
    return *it;
}

} // namespace kt::i18n
