#pragma once
// Helpers shared by the configuration tests.

#include "module/config/ModuleData.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace kt::test {

inline std::vector<std::uint8_t> bytesAt(const QByteArray& image, int address, int count) {
    std::vector<std::uint8_t> out;
    for (int i = 0; i < count; ++i)
        out.push_back(static_cast<std::uint8_t>(image[address + i]));
    return out;
}

// The value state of every control of a form (what a user sees), one string per control.
inline QMap<QString, QString> snapshot(const FormModel& form) {
    QMap<QString, QString> out;
    for (const QString& name : form.names()) {
        const Control& c = *form.find(name);
        const QString text = c.kind == Kind::ComboBox ? form.currentText(name) : c.text;
        QStringList parts{text, QString::number(c.index), QString::number(c.checked),
                          QString::number(c.value)};
        for (bool b : c.itemChecked)
            parts << QString::number(b);
        for (const auto& row : c.cells)
            parts << row.join('\x1f');
        out.insert(name, parts.join('|'));
    }
    return out;
}

// Names whose state differs between two snapshots.
inline QStringList differences(const QMap<QString, QString>& a, const QMap<QString, QString>& b) {
    QStringList out;
    for (auto it = a.cbegin(); it != a.cend(); ++it)
        if (b.value(it.key()) != it.value()) out << it.key();
    return out;
}

} // namespace kt::test
