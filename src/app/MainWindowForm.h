#pragma once
// The controls of the main window TForm1 (the launcher), declared from one table.

#include "form/FormModel.h"

#include <QStringList>

namespace kt {

void declareMainWindow(FormModel& form);

// The language list's captions; an item's position is the language code.
QStringList mainWindowLanguages();

// The window's own texts.
inline constexpr const char* kPortListPrompt = "Válaszon COM portot";
inline constexpr int kPortListEntries = 512;

} // namespace kt
