/*
 * Turns configuration settings into JSON values and readable text, and back again. applySetting
 * splits "NAME=VALUE" and parses the value with parseValue. It sends eventSmsMask to its own array
 * check and looks every other name up in the configuration window's control list, which
 * configControlNames builds once. A per-kind check (applyList, applyGrid or an inline case) then
 * validates the whole value before writing anything to the form model. A refusal is a message from
 * the lookup with a Hungarian fallback, and an empty string means the value was stored;
 * settingJson and settingText read the same controls the other way.
 */
#include "module/config/SettingValues.h"

#include "module/config/LiveChange.h"

#include "module/config/ModuleData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>

#include <cmath>

namespace kt {

namespace {

// Value-holding kinds count as settings; of the grids only StringGrid2 and StringGrid3 do, so
// every other grid stays out of settingNames and isSettingName.
bool isSettingKind(const Control& c) {
    switch (c.kind) {
    case Kind::Edit:
    case Kind::MaskEdit:
    case Kind::ComboBox:
    case Kind::RadioGroup:
    case Kind::CheckBox:
    case Kind::SpinEdit:
    case Kind::TrackBar:
    case Kind::CheckList:
        return true;
    case Kind::Grid:
        return c.name == QLatin1String("StringGrid2") || c.name == QLatin1String("StringGrid3");
    default:
        return false;
    }
}

// A value as typed after "=": JSON when it parses as JSON, else the bare text.
QJsonValue parseValue(const QString& text) {
    // Wrapping the text in brackets lets bare scalars parse: "5" becomes [5] and yields the number
    // 5, and "true" yields a bool. "Kiss Ferenc" fails to parse and falls back to the plain text.
    // The size test sends "1,2", which parses as a two-item array, back as text.
    const QByteArray wrapped = "[" + text.toUtf8() + "]";
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(wrapped, &error);
    if (error.error == QJsonParseError::NoError && doc.isArray() && doc.array().size() == 1)
        return doc.array().first();
    return QJsonValue(text);
}

// A whole number a control can hold: finite and well inside the range of the integer types, so the
// conversion below is exact (a huge or infinite JSON number is refused, not wrapped).
bool isInteger(const QJsonValue& v) {
    if (!v.isDouble()) return false;
    const double d = v.toDouble();
    // 3.0 passes; 3.5 fails the trunc comparison; NaN and infinity fail isfinite; 1e300 fails the
    // bound.
    return std::isfinite(d) && std::fabs(d) < 1e15 && d == std::trunc(d);
}

// "FROM-TO" ranges read the same in every language.
QString outOfRange(const QString& name, const QString& value, qint64 from, qint64 to,
                   const MessageLookup& msg) {
    // The range goes in as one argument already formatted, so a translated message cannot change
    // it: from 0 and to 3 give "0-3".
    return messageText(msg, "msgSetOutOfRange", QStringLiteral("%1: %2 a tartományon kívül esik (%3)"))
        .arg(name, value, QStringLiteral("%1-%2").arg(from).arg(to));
}

// A one-line text (an edit, a list's typed text, a table cell) holds no control character: a newline
// would end a line of a file or of the module's SMS text, and a folder named after it.
bool hasControlCharacter(const QString& text) {
    // Codes below 32 (newline, tab, carriage return) and DEL (127) count; accented letters and all
    // other characters pass.
    for (const QChar c : text)
        if (c.unicode() < 32 || c.unicode() == 127) return true;
    return false;
}

QString controlCharacterRefusal(const QString& name, const MessageLookup& msg) {
    return messageText(msg, "msgSetControlCharacter",
                       QStringLiteral("%1: nem lehet benne vezérlőkarakter (sortörés, tabulátor)"))
        .arg(name);
}

// A number selects an item by index, and a string selects the first item with exactly that text.
// Only a free-text combo box keeps a string that matches no item, as typed text; a radio group
// refuses it.
QString applyList(FormModel& form, const Control& c, const QJsonValue& v, const MessageLookup& msg) {
    if (isInteger(v)) {
        const qint64 i = qint64(v.toDouble());
        // With 4 items the valid indexes are 0-3; an empty list gives last = -1, so it refuses
        // every index.
        const qint64 last = c.items.size() - 1;
        // The window selects items; it cannot take the selection away (-1), so neither can a script.
        if (i < 0 || i > last) return outOfRange(c.name, QString::number(i), 0, last, msg);
        form.setIndex(c.name, int(i));
        return {};
    }
    if (!v.isString())
        return messageText(msg, "msgSetItemNeeded", QStringLiteral("%1: elem sorszáma vagy szövege kell"))
            .arg(c.name);
    const QString text = v.toString();
    if (const qsizetype i = c.items.indexOf(text); i >= 0) {
        form.setIndex(c.name, int(i));
        return {};
    }
    if (c.kind == Kind::ComboBox && isFreeTextList(form, c.name)) {
        if (hasControlCharacter(text)) return controlCharacterRefusal(c.name, msg);
        form.setText(c.name, text);
        return {};
    }
    return messageText(msg, "msgSetNotAnItem", QStringLiteral("%1: \"%2\" nem eleme a listának"))
        .arg(c.name, text);
}

QString applyGrid(FormModel& form, const Control& c, const QJsonValue& v, const MessageLookup& msg) {
    const QJsonArray rows = v.toArray();
    // toArray of a non-array is empty, so the isArray test is what refuses a non-array for a grid
    // with no rows.
    if (!v.isArray() || rows.size() != c.cells.size())
        return messageText(msg, "msgSetRowsNeeded", QStringLiteral("%1: %2 sorból álló tömb kell"))
            .arg(c.name)
            .arg(c.cells.size());
    // Every row and cell is checked before any cell is written, so a refused grid leaves the form
    // unchanged.
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QJsonArray cols = rows[r].toArray();
        // The row number in the message is the 0-based index r, so the first row shows as 0.
        if (!rows[r].isArray() || cols.size() != c.cells[r].size())
            return messageText(msg, "msgSetRowTexts", QStringLiteral("%1: a(z) %2. sorba %3 szöveg kell"))
                .arg(c.name)
                .arg(r)
                .arg(c.cells[r].size());
        for (qsizetype col = 0; col < cols.size(); ++col) {
            if (!cols[col].isString())
                return messageText(msg, "msgSetRowTexts", QStringLiteral("%1: a(z) %2. sorba %3 szöveg kell"))
                    .arg(c.name)
                    .arg(r)
                    .arg(c.cells[r].size());
            if (hasControlCharacter(cols[col].toString()))
                return controlCharacterRefusal(QStringLiteral("%1[%2]").arg(c.name).arg(r), msg);
        }
    }
    // Second pass: reached only when the whole value passed the checks above.
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QJsonArray cols = rows[r].toArray();
        for (qsizetype col = 0; col < cols.size(); ++col)
            form.setCell(c.name, int(r), int(col), cols[col].toString());
    }
    return {};
}

// The event mask is no form control. It takes exactly 256 whole numbers from 0 to 255, and all of
// them are checked before any is stored.
QString applyEventMask(ModuleData& m, const QJsonValue& v, const MessageLookup& msg) {
    const QJsonArray a = v.toArray();
    if (!v.isArray() || a.size() != 256)
        return messageText(msg, "msgSetNumbersNeeded", QStringLiteral("%1: %2 számból álló tömb kell"))
            .arg(QStringLiteral("eventSmsMask"))
            .arg(256);
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!isInteger(a[i]) || a[i].toInt() < 0 || a[i].toInt() > 255)
            return outOfRange(QStringLiteral("eventSmsMask[%1]").arg(i), compactJson(a[i]), 0, 255, msg);
    for (qsizetype i = 0; i < a.size(); ++i)
        m.eventSmsMask[size_t(i + 1)] = std::uint8_t(a[i].toInt());
    return {};
}

// The names of the configuration window's controls, in their order, and as a set: made once, as
// declaring the controls is far slower than a lookup (a sites list checks thousands of names).
const QStringList& configControlNames() {
    // The lambda runs once, on the first call. A separate form named "config" is declared only to
    // read its control names, so the result does not depend on which form the caller passes.
    static const QStringList names = [] {
        FormModel config(QStringLiteral("config"));
        declareConfigControls(config);
        return config.names();
    }();
    return names;
}

const QSet<QString>& configControlSet() {
    // Built once from the cached list; it serves isSettingName's membership test.
    static const QSet<QString> set(configControlNames().cbegin(), configControlNames().cend());
    return set;
}

} // namespace

// Keeps the configuration window's declaration order; it skips names the given form lacks and
// controls whose kind holds no setting.
QStringList settingNames(const FormModel& form) {
    QStringList out;
    for (const QString& n : configControlNames())
        if (form.has(n) && isSettingKind(form.control(n))) out << n;
    return out;
}

bool isSettingName(const FormModel& form, const QString& name) {
    // The set lookup comes first, so a name outside the configuration window is refused before the
    // form is consulted.
    return configControlSet().contains(name) && form.has(name) && isSettingKind(form.control(name));
}

bool isFreeTextList(const FormModel& form, const QString& name) {
    const ControlDesc* d = form.description(name);
    // A control whose description's def value is a QString takes typed text. The prefixes cover
    // every numbered server block's access point, DNS and key lists, e.g. APNNAME1 to APNNAME4.
    if (d && d->def.typeId() == QMetaType::QString) return true;
    for (const char* prefix : {"APNNAME", "DNS1_", "DNS2_", "KULCS"})
        if (name.startsWith(QLatin1String(prefix))) return true;
    return false;
}

QJsonValue settingJson(const FormModel& form, const QString& name) {
    const Control* c = form.find(name);
    if (!c) return QJsonValue::Undefined;
    switch (c->kind) {
    case Kind::Edit:
    case Kind::MaskEdit:
        return c->text;
    case Kind::ComboBox:
        // Typed text that is not one of the items is the setting (as `show` prints it).
        if (c->index < 0 && !c->text.isEmpty()) return c->text;
        // A combo box with no selection and empty text gives -1.
        return c->index;
    case Kind::RadioGroup:
        return c->index;
    case Kind::CheckBox:
        return c->checked;
    case Kind::SpinEdit:
    case Kind::TrackBar:
        return c->value;
    case Kind::CheckList: {
        QJsonArray a;
        // One boolean per item, in item order.
        for (bool b : c->itemChecked)
            a.append(b);
        return a;
    }
    case Kind::Grid: {
        QJsonArray rows;
        for (const QStringList& row : c->cells)
            rows.append(QJsonArray::fromStringList(row));
        return rows;
    }
    default:
        return QJsonValue::Undefined;
    }
}

QString settingText(const FormModel& form, const QString& name) {
    const Control* c = form.find(name);
    if (!c) return {};
    switch (c->kind) {
    case Kind::ComboBox:
    case Kind::RadioGroup:
        return form.currentText(name);
    case Kind::CheckBox:
        // The yes/no words are fixed Hungarian text, not passed through a message lookup.
        return c->checked ? QStringLiteral("igen") : QStringLiteral("nem");
    case Kind::CheckList: {
        QStringList on;
        for (qsizetype i = 0; i < c->itemChecked.size(); ++i)
            if (c->itemChecked[i]) on << c->items.value(i);
        return on.join(QStringLiteral(", "));
    }
    case Kind::SpinEdit:
    case Kind::TrackBar:
        return QString::number(c->value);
    default:
        return c->text;
    }
}

QString compactJson(const QJsonValue& v) {
    // QJsonDocument writes only arrays and objects, so the value goes into a one-item array and
    // mid cuts the brackets off: the string abc becomes "abc" with its quotes, and 5 becomes 5.
    const QByteArray wrapped = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

QString applySetting(ModuleData& m, const QString& given, const MessageLookup& msg) {
    const QString assignment = withControlName(given); // a readable name stands for its control
    const qsizetype eq = assignment.indexOf('=');
    // eq <= 0 refuses both a missing '=' (-1) and an empty name such as "=5" (0).
    if (eq <= 0)
        return messageText(msg, "msgCliAssignmentNeeded", QStringLiteral("%1: NAME=VALUE alakú megadás kell"))
            .arg(assignment);
    const auto noSuchSetting = [&msg](const QString& name) {
        return messageText(msg, "msgCliNoSuchSetting", QStringLiteral("%1: nincs ilyen beállítás")).arg(name);
    };
    const QString name = assignment.left(eq);
    const QJsonValue v = parseValue(assignment.mid(eq + 1));
    // Checked before the control lookup, as eventSmsMask is no form control.
    if (name == QLatin1String("eventSmsMask")) return applyEventMask(m, v, msg);
    FormModel& form = m.form;
    if (!isSettingName(form, name))
        return unknownSettingText(
            name, messageText(msg, "msgCliNoSuchSetting", QStringLiteral("%1: nincs ilyen beállítás")),
            messageText(msg, "msgCliClosestNames", QStringLiteral("a legközelebbi nevek: %1")));
    const Control& c = form.control(name);
    switch (c.kind) {
    case Kind::Edit:
    case Kind::MaskEdit: {
        // A number typed without quotes is the text of its digits; leading zeros are kept.
        if (v.isArray() || v.isObject())
            return messageText(msg, "msgSetTextNeeded", QStringLiteral("%1: szöveg kell")).arg(name);
        // A non-string stores the raw text after '=', not the parsed number: "Edit1=12.50" parses
        // to 12.5 but stores "12.50". "0123" does not parse as JSON, so it arrives as the string
        // itself.
        const QString text = v.isString() ? v.toString() : assignment.mid(eq + 1);
        // A maxLength of 0 or below sets no limit.
        if (c.maxLength > 0 && text.size() > c.maxLength)
            return messageText(msg, "msgSetTooLong", QStringLiteral("%1: a szöveg hosszabb %2 karakternél"))
                .arg(name)
                .arg(c.maxLength);
        if (hasControlCharacter(text)) return controlCharacterRefusal(name, msg);
        form.setText(name, text);
        return {};
    }
    case Kind::ComboBox:
    case Kind::RadioGroup:
        return applyList(form, c, v, msg);
    case Kind::CheckBox:
        if (!v.isBool())
            return messageText(msg, "msgSetBoolNeeded", QStringLiteral("%1: true vagy false kell")).arg(name);
        form.setChecked(name, v.toBool());
        return {};
    case Kind::SpinEdit:
    case Kind::TrackBar: {
        if (!isInteger(v))
            return messageText(msg, "msgSetWholeNumber", QStringLiteral("%1: egész szám kell")).arg(name);
        const qint64 value = qint64(v.toDouble());
        // The control's own min and max bound the value, both inclusive.
        if (value < c.min || value > c.max)
            return outOfRange(name, QString::number(value), c.min, c.max, msg);
        form.setValue(name, int(value));
        return {};
    }
    case Kind::CheckList: {
        const QJsonArray a = v.toArray();
        const QString needed =
            messageText(msg, "msgSetBoolsNeeded", QStringLiteral("%1: %2 true/false értékből álló tömb kell"))
                .arg(name)
                .arg(c.items.size());
        // Length and every element's type are checked before any item is set, so a refusal changes
        // nothing.
        if (!v.isArray() || a.size() != c.items.size()) return needed;
        for (const QJsonValue& b : a)
            if (!b.isBool()) return needed;
        for (qsizetype i = 0; i < a.size(); ++i)
            form.setItemChecked(name, int(i), a[i].toBool());
        return {};
    }
    case Kind::Grid:
        return applyGrid(form, c, v, msg);
    default:
        // Other kinds get the unknown-setting message.
        return noSuchSetting(name);
    }
}

} // namespace kt
