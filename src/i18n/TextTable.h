#pragma once
// The text tables: one data file per language (tables/lang_<code>.txt, compiled in as resources),
// each a list of assignments to the controls of the windows and to the message table.
//
// File format (UTF-8, one assignment per line, blank lines and lines starting with '#' ignored):
//   [TQ7Form1]                 the window (form model name) of the lines that follow
//   Label13 = Típus:           a control's caption or text (help memos: the whole help text)
//   ComboBox1[0] = 00/ ...     item 0 of a list (lists keep their length)
//   StringGrid2#1 = Név        header cell (row 0) of grid column 1
//   @caption = Monitor         the window's own caption
//   [messages]                 the message table: key = text
//   msgPinError = PIN kód hiba
// The text is everything after the first " = ", kept as it stands ("\n" stands for a line break).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kt::i18n {

enum class EntryKind {
    Text,          // caption or text of a control
    Item,          // one list item (`index`)
    Header,        // grid header cell (`index` = column)
    WindowCaption, // the window's caption
    Message,       // message table entry (`control` = key)
};

struct TextEntry {
    QString window; // form model name; empty for messages
    QString control;
    EntryKind kind = EntryKind::Text;
    int index = -1;
    QString text;
};

// Parses a table; malformed lines are skipped and described in `errors`.
QList<TextEntry> parseTextTable(const QByteArray& utf8, QStringList* errors = nullptr);

// The compiled-in table of a language code "0"-"8" (empty for any other value).
const QList<TextEntry>& textTable(const QString& code);

} // namespace kt::i18n
