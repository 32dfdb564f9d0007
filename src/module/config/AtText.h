#pragma once
// Text that becomes part of an AT line to the module's GSM chip: SIM phone book numbers and names,
// own-memory entries, the SMS centre number, the test SMS number and text, the balance code and the
// call-test number. Each is checked before anything is sent, so no typed or imported text can end
// the line early and carry a second command to the chip.
//
//  - A number holds only digits, "*" and "#", and a "+" as its first character.
//  - A name or text holds no double quote, no control character (CR, LF, Ctrl-Z, ESC and the rest
//    below 32, and DEL) and no character outside the chip's character set (Windows-1250 here, the
//    code page the lines are sent in).

#include "i18n/MessageKeys.h"

#include <QString>
#include <functional>
#include <optional>

namespace kt {

class FormModel;

enum class AtTextProblem { None, NumberCharacter, Quote, Control, Charset };

AtTextProblem checkAtNumber(const QString& number);
// A SIM PIN as AT+CPIN and AT+CLCK take it: exactly four digits 0-9.
bool isSimPin(const QString& pin);
AtTextProblem checkAtText(const QString& text);

// The reason as a message text ("" for None).
QString atProblemText(AtTextProblem problem, const MessageLookup& msg = {});
// "Telefonszám: <reason>" / "Szöveg: <reason>" for a single value.
QString atNumberProblemText(AtTextProblem problem, const MessageLookup& msg = {});
QString atTextProblemText(AtTextProblem problem, const MessageLookup& msg = {});

// The first bad row of a phone list grid, with what is wrong in it.
struct AtRowProblem {
    int row = 0;
    bool name = false; // the name column (else the number column)
    AtTextProblem problem = AtTextProblem::None;
};

// SIM phone book StringGrid1: rows with a number, number in column 1 and the part of the name in
// column 2 that is sent (its first 16 characters).
std::optional<AtRowProblem> checkSimRows(const FormModel& form);
// Own-memory list StringGrid4: the numbers in column 1.
std::optional<AtRowProblem> checkOwnRows(const FormModel& form);
// "<row>. sor, telefonszám: <reason>" / "<row>. sor, név: <reason>".
QString atRowProblemText(const AtRowProblem& p, const MessageLookup& msg = {});

} // namespace kt
