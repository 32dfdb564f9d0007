#pragma once
// The settings of a configuration as values: which controls are settings (those the configuration
// image carries), their value in the form `ktsetuper-cli show` prints (a JSON value), a readable text
// for tables, and the way back from such a value into the form model, checked like typing in the
// window (ranges, list items, typing limits).

#include "i18n/MessageKeys.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace kt {

class FormModel;
struct ModuleData;

// The controls a configuration file and the image carry, in declaration order: edits, lists, check
// boxes, spin edits, recipient lists and the zone and event grids (StringGrid2, StringGrid3). The own
// memory list travels through its page commands, not the image, and is left out.
QStringList settingNames(const FormModel& form);
// Whether `name` is one of settingNames(form), without making the list.
bool isSettingName(const FormModel& form, const QString& name);

// Lists that take a typed value besides their items (access point names, DNS servers, keys).
bool isFreeTextList(const FormModel& form, const QString& name);

// The value as `show` prints it: text for edits, the item index for lists (a typed text that is not one
// of a free-text list's items as a string), true/false for check boxes, the number for spin edits, an
// array of booleans for recipient lists and an array of rows for grids. Undefined for other controls.
QJsonValue settingJson(const FormModel& form, const QString& name);

// The same value as a person reads it: the item text of a list, "igen"/"nem" for a check box, the
// checked items of a recipient list joined by ", ".
QString settingText(const FormModel& form, const QString& name);

// JSON value written compactly (strings quoted), for one-line output.
QString compactJson(const QJsonValue& v);

// "NAME=VALUE" with VALUE in the form `show` prints: a JSON value, or a bare text for edits and lists
// ("Edit2=Kiss Ferenc"). Sets the control and returns "" or an error naming the setting: unknown name,
// wrong kind of value, a list index or number out of range, a text longer than the field takes, a
// control character (a newline) in a one-line text; in the language `msg` gives.
QString applySetting(ModuleData& m, const QString& assignment, const MessageLookup& msg = {});

} // namespace kt
