#pragma once
// Where the module window shows a setting: its page and the caption beside it, from the window's layout
// (no widgets, so the command line uses it too).

#include "module/config/ConfigDiff.h"

namespace kt {

SettingPlace windowPlace(const FormModel& form, const QString& control);

} // namespace kt
