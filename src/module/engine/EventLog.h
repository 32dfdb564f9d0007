#pragma once
// The module's event log and signal history as the event log window Tq7Form5 and the maintenance
// window's chart show them.

#include "i18n/MessageKeys.h"
#include <QString>
#include <cstdint>
#include <functional>

namespace kt {

class Engine;
class FormModel;

constexpr int kEventRecordSize = 64;
constexpr int kEventAnswerSize = 256; // four records, no checksum
constexpr int kEventRecordLimit = 16384;
constexpr int kEventLogPage = 0x1000;      // module page erased by command 1110
constexpr int kSignalHistoryPage = 0x3000; // first signal history page
constexpr int kSignalHistoryPages = 1279;
constexpr int kEventNoteLength = 44;

// Column 1 of the event log: the event name of `code`. Inputs, tamper, power monitor and jammer take
// the current caption of their settings page in `moduleForm`; `msg` looks up the language texts.
QString eventName(int code, const FormModel& moduleForm, const MessageLookup& msg);
// Column 4: the GSM network state of a record.
QString networkStateText(int state, const MessageLookup& msg);
// A record whose bytes 0, 1 and 2 are each 0x00 or 0xFF ends the log.
bool isEndMark(const std::uint8_t* record);
// The header line of the export file (from the language tables).
QString eventLogHeaderLine(const MessageLookup& msg);

// The axis label of the chart point added when `count` points are already there ("" = none).
QString historyPointLabel(int count);

// The event log window's actions on the engine.
void startEventLogRead(Engine& engine);  // "Olvasás" (BitBtn2): command 499
void stopEventLogRead(Engine& engine);   // "Olvasás megállítása" (BitBtn4), closing the window
void startHistoryRead(Engine& engine);   // maintenance window "Olvasás": clear the chart, command 510
void startEventLogErase(Engine& engine); // "Event DELETE": 1110, 1111, then restart (200)

} // namespace kt
