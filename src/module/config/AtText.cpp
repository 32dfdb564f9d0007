/*
 * Checks the numbers, names and texts that go into AT lines for the GSM chip and turns a problem
 * into a message. checkAtNumber and checkAtText look at one value and report its first bad
 * character. checkSimRows and checkOwnRows run them over the phone list grids and stop at the
 * first bad row. The *ProblemText functions wrap the reason from atProblemText in a message, with
 * the Hungarian text given to messageText as the default.
 */
#include "module/config/AtText.h"

#include "form/FormModel.h"
#include "module/config/Encodings.h"

#include <algorithm>

namespace kt {

namespace {

constexpr int kSimNameWidth = 16; // the part of a name the phone book write sends

} // namespace

// Goes character by character and stops at the first one outside the rule. An empty number passes.
// A "+" anywhere but index 0 fails, so "+3620" is fine and "36+20" gives NumberCharacter.
AtTextProblem checkAtNumber(const QString& number) {
    for (qsizetype i = 0; i < number.size(); ++i) {
        const QChar c = number[i];
        const bool ok = (c >= u'0' && c <= u'9') || c == u'*' || c == u'#' || (c == u'+' && i == 0);
        if (!ok) return AtTextProblem::NumberCharacter;
    }
    return AtTextProblem::None;
}

bool isSimPin(const QString& pin) {
    return pin.size() == 4 &&
           std::all_of(pin.begin(), pin.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

AtTextProblem checkAtText(const QString& text) {
    // The checks run in this order for each character, so a text's first offending character
    // decides which problem is reported.
    for (const QChar c : text) {
        if (c == u'"') return AtTextProblem::Quote;
        // Besides the C0 controls below 0x20 and DEL, the C1 range 0x80-0x9F counts as control
        // too.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || (c.unicode() >= 0x80 && c.unicode() < 0xA0))
            return AtTextProblem::Control;
        // A character the code page lacks would reach the chip as something else.
        if (fromAnsi(toAnsi(QString(c))) != QString(c)) return AtTextProblem::Charset;
    }
    return AtTextProblem::None;
}

QString atProblemText(AtTextProblem problem, const MessageLookup& msg) {
    switch (problem) {
    case AtTextProblem::None:
        return {};
    case AtTextProblem::NumberCharacter:
        return messageText(msg, "msgAtNumberRule",
                           QStringLiteral("csak számjegy, * és # állhat benne, + jel csak az elején"));
    case AtTextProblem::Quote:
        return messageText(msg, "msgAtTextQuote", QStringLiteral("nem lehet benne idézőjel (\")"));
    case AtTextProblem::Control:
        return messageText(msg, "msgAtTextControl",
                           QStringLiteral("nem lehet benne vezérlőkarakter (CR, LF, Ctrl-Z, ESC)"));
    case AtTextProblem::Charset:
        return messageText(msg, "msgAtTextCharset",
                           QStringLiteral("a GSM modul karakterkészletén kívüli karakter van benne"));
    }
    // Reached only for a value outside the enum's named cases.
    return {};
}

QString atNumberProblemText(AtTextProblem problem, const MessageLookup& msg) {
    return messageText(msg, "msgAtNumber", QStringLiteral("Telefonszám: %1"))
        .arg(atProblemText(problem, msg));
}

QString atTextProblemText(AtTextProblem problem, const MessageLookup& msg) {
    return messageText(msg, "msgAtText", QStringLiteral("Szöveg: %1")).arg(atProblemText(problem, msg));
}

std::optional<AtRowProblem> checkSimRows(const FormModel& form) {
    const int rows = form.rowCount("StringGrid1");
    // Row 0 is never checked. Rows with an empty number are skipped because they are not written.
    for (int r = 1; r < rows; ++r) {
        const QString number = form.cell("StringGrid1", r, 1);
        if (number.isEmpty()) continue; // not sent
        // The number is checked before the name, so a row that is bad in both reports the number
        // (name false).
        if (const auto p = checkAtNumber(number); p != AtTextProblem::None) return AtRowProblem{r, false, p};
        // Only the first kSimNameWidth characters are checked, so a bad character past them is not
        // reported.
        const QString name = form.cell("StringGrid1", r, 2).left(kSimNameWidth);
        if (const auto p = checkAtText(name); p != AtTextProblem::None) return AtRowProblem{r, true, p};
    }
    return std::nullopt;
}

std::optional<AtRowProblem> checkOwnRows(const FormModel& form) {
    const int rows = form.rowCount("StringGrid4");
    // An empty number passes checkAtNumber, so empty rows never fail here.
    for (int r = 1; r < rows; ++r)
        if (const auto p = checkAtNumber(form.cell("StringGrid4", r, 1)); p != AtTextProblem::None)
            return AtRowProblem{r, false, p};
    return std::nullopt;
}

QString atRowProblemText(const AtRowProblem& p, const MessageLookup& msg) {
    const QString format =
        p.name ? messageText(msg, "msgAtRowName", QStringLiteral("%1. sor, név: %2"))
               : messageText(msg, "msgAtRowNumber", QStringLiteral("%1. sor, telefonszám: %2"));
    // The first arg fills %1 with the row and the second fills %2 with the reason. For example,
    // row 3 with a quote in the name gives "3. sor, név: nem lehet benne idézőjel".
    return format.arg(p.row).arg(atProblemText(p.problem, msg));
}

} // namespace kt
