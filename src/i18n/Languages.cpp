/*
 * Fixed lists for the nine languages, each built once as a static local and returned by reference.
 * A code "0" to "8" is also the index into each list, so the lists must keep the same order. The
 * door-phone list has only eight entries, so code "8" has no entry there.
 */
#include "i18n/Languages.h"

namespace kt::i18n {

bool isLanguageCode(const QString& code) {
    // One character between '0' and '8' only: "", "9" and "10" all fail. This guards the locale
    // index below.
    return code.size() == 1 && code[0] >= QLatin1Char('0') && code[0] <= QLatin1Char('8');
}

const QStringList& languageCaptions() {
    static const QStringList captions{"Magyar",       "English", "Deutsch", "Slovenčina SK", "Italiano",
                                      "Slovenský SI", "Dutch",   "Český",   "Suomi"};
    return captions;
}

const QStringList& doorPhoneLanguageCaptions() {
    static const QStringList captions{"Magyar",   "English",      "Deutsch", "Slovenský SK",
                                      "Italiano", "Slovenský SI", "Dutch",   "Český"};
    return captions;
}

const QStringList& languageMenuItems() {
    static const QStringList items{"Magyar1", "angol1",  "German1",   "Slovensk1", "Italy1",
                                   "Sloven1", "Franch1", "eskjazyk1", "Finn1"};
    return items;
}

QString qtLocaleName(const QString& code) {
    static const QStringList locales{"hu", "en", "de", "sk", "it", "sl", "nl", "cs", "fi"};
    return isLanguageCode(code) ? locales[code.toInt()] : QString();
}

} // namespace kt::i18n
