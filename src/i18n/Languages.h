#pragma once
// The nine user-interface languages: their one-digit codes ("0" Hungarian ... "8" Finnish), the
// captions of the language lists and the module window's language menu items, in code order.

#include <QString>
#include <QStringList>

namespace kt::i18n {

constexpr int kLanguageCount = 9;

// True for "0" to "8" exactly.
bool isLanguageCode(const QString& code);

// The main window's list ComboBox4 and the module window's menu item captions, in code order.
const QStringList& languageCaptions();
// The door-phone window's list: the first eight languages, the fourth spelt "Slovenský SK".
const QStringList& doorPhoneLanguageCaptions();
// The module window's menu items Magyar1 ... Finn1, in code order.
const QStringList& languageMenuItems();
// The locale whose Qt translations (standard buttons, file dialogs) go with a code ("hu", "en" ...).
QString qtLocaleName(const QString& code);

} // namespace kt::i18n
