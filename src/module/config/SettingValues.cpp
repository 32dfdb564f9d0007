#include "module/config/SettingValues.h"

#include "module/config/LiveChange.h"

#include "module/config/ModuleData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace kt {

namespace {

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
    return std::isfinite(d) && std::fabs(d) < 1e15 && d == std::trunc(d);
}

QString outOfRange(const QString& name, const QString& value, const QString& range) {
    return QStringLiteral("%1: %2 is out of range (%3)").arg(name, value, range);
}

QString applyList(FormModel& form, const Control& c, const QJsonValue& v) {
    if (isInteger(v)) {
        const qint64 i = qint64(v.toDouble());
        const qint64 last = c.items.size() - 1;
        // The window selects items; it cannot take the selection away (-1), so neither can a script.
        if (i < 0 || i > last)
            return outOfRange(c.name, QString::number(i), QStringLiteral("0 to %1").arg(last));
        form.setIndex(c.name, int(i));
        return {};
    }
    if (!v.isString()) return c.name + ": an item number or an item text is needed";
    const QString text = v.toString();
    if (const qsizetype i = c.items.indexOf(text); i >= 0) {
        form.setIndex(c.name, int(i));
        return {};
    }
    if (c.kind == Kind::ComboBox && isFreeTextList(form, c.name)) {
        form.setText(c.name, text);
        return {};
    }
    return QStringLiteral("%1: \"%2\" is not one of its items").arg(c.name, text);
}

QString applyGrid(FormModel& form, const Control& c, const QJsonValue& v) {
    if (!v.isArray()) return c.name + ": an array of rows is needed";
    const QJsonArray rows = v.toArray();
    if (rows.size() != c.cells.size())
        return QStringLiteral("%1: %2 rows are needed, not %3")
            .arg(c.name)
            .arg(c.cells.size())
            .arg(rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QJsonArray cols = rows[r].toArray();
        if (!rows[r].isArray() || cols.size() != c.cells[r].size())
            return QStringLiteral("%1: row %2 needs %3 texts").arg(c.name).arg(r).arg(c.cells[r].size());
        for (qsizetype col = 0; col < cols.size(); ++col)
            if (!cols[col].isString())
                return QStringLiteral("%1: row %2 holds texts only").arg(c.name).arg(r);
    }
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QJsonArray cols = rows[r].toArray();
        for (qsizetype col = 0; col < cols.size(); ++col)
            form.setCell(c.name, int(r), int(col), cols[col].toString());
    }
    return {};
}

QString applyEventMask(ModuleData& m, const QJsonValue& v) {
    const QJsonArray a = v.toArray();
    if (!v.isArray() || a.size() != 256)
        return QStringLiteral("eventSmsMask: an array of 256 numbers is needed");
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!isInteger(a[i]) || a[i].toInt() < 0 || a[i].toInt() > 255)
            return outOfRange(QStringLiteral("eventSmsMask[%1]").arg(i), compactJson(a[i]),
                              QStringLiteral("0 to 255"));
    for (qsizetype i = 0; i < a.size(); ++i)
        m.eventSmsMask[size_t(i + 1)] = std::uint8_t(a[i].toInt());
    return {};
}

} // namespace

QStringList settingNames(const FormModel& form) {
    FormModel config(QStringLiteral("config"));
    declareConfigControls(config);
    QStringList out;
    for (const QString& n : config.names())
        if (form.has(n) && isSettingKind(form.control(n))) out << n;
    return out;
}

bool isFreeTextList(const FormModel& form, const QString& name) {
    const ControlDesc* d = form.description(name);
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
    const QByteArray wrapped = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

QString applySetting(ModuleData& m, const QString& given) {
    const QString assignment = withControlName(given); // a readable name stands for its control
    const qsizetype eq = assignment.indexOf('=');
    if (eq <= 0) return QStringLiteral("%1: NAME=VALUE is needed").arg(assignment);
    const QString name = assignment.left(eq);
    const QJsonValue v = parseValue(assignment.mid(eq + 1));
    if (name == QLatin1String("eventSmsMask")) return applyEventMask(m, v);
    FormModel& form = m.form;
    if (!settingNames(form).contains(name))
        return unknownSettingText(name, QStringLiteral("%1: no such setting"), QStringLiteral("closest: %1"));
    const Control& c = form.control(name);
    switch (c.kind) {
    case Kind::Edit:
    case Kind::MaskEdit: {
        // A number typed without quotes is the text of its digits; leading zeros are kept.
        if (v.isArray() || v.isObject()) return name + ": a text is needed";
        const QString text = v.isString() ? v.toString() : assignment.mid(eq + 1);
        if (c.maxLength > 0 && text.size() > c.maxLength)
            return QStringLiteral("%1: the text is longer than %2 characters").arg(name).arg(c.maxLength);
        form.setText(name, text);
        return {};
    }
    case Kind::ComboBox:
    case Kind::RadioGroup:
        return applyList(form, c, v);
    case Kind::CheckBox:
        if (!v.isBool()) return name + ": true or false is needed";
        form.setChecked(name, v.toBool());
        return {};
    case Kind::SpinEdit:
    case Kind::TrackBar: {
        if (!isInteger(v)) return name + ": a whole number is needed";
        const qint64 value = qint64(v.toDouble());
        if (value < c.min || value > c.max)
            return outOfRange(name, QString::number(value), QStringLiteral("%1 to %2").arg(c.min).arg(c.max));
        form.setValue(name, int(value));
        return {};
    }
    case Kind::CheckList: {
        const QJsonArray a = v.toArray();
        if (!v.isArray() || a.size() != c.items.size())
            return QStringLiteral("%1: an array of %2 true/false values is needed")
                .arg(name)
                .arg(c.items.size());
        for (const QJsonValue& b : a)
            if (!b.isBool()) return QStringLiteral("%1: true/false values only").arg(name);
        for (qsizetype i = 0; i < a.size(); ++i)
            form.setItemChecked(name, int(i), a[i].toBool());
        return {};
    }
    case Kind::Grid:
        return applyGrid(form, c, v);
    default:
        return name + ": no such setting";
    }
}

} // namespace kt
