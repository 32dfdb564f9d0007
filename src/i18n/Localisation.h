#pragma once
// Language application: the current language code, the message table, and the two ways a language
// is applied to every live form model (FormModel::liveModels).
//
// - activationApplication(): step 8 of the module window's activation (also run at once after a
//   choice in its language menu). Reads "Language"; any value but "0"-"8" applies English ("1") and
//   leaves the setting as it is. Unticks the language menu items, applies the table, ticks the item,
//   then runs the text propagation and the language-dependent visibility.
// - deferredApplication(): the one-shot timer `Language` (300 ms), started by the main window's
//   activation and language list and by the door-phone window's list. Starting it while it runs does
//   not restart it, so quick changes give one application with the value stored last. Reads
//   "Language" without a fallback (an unknown value applies nothing) and applies the table, the
//   propagation and the visibility in the same order as the activation, without touching the ticks.
//
// Table entries a language lacks leave the text as it was. The message table starts empty; a message
// is read by key at the moment it is shown (message()), so it is always in the language applied last.
// Until a first application, message() gives the Hungarian text the caller passes.

#include "i18n/MessageKeys.h"
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

class QTranslator;

namespace kt {
class SettingsStore;
class FormModel;
} // namespace kt

namespace kt::i18n {

class Localisation : public QObject {
    Q_OBJECT
public:
    explicit Localisation(SettingsStore& settings, QObject* parent = nullptr);
    ~Localisation() override;

    // The code of the language applied last ("" before the first application).
    const QString& currentCode() const { return m_code; }

    // The message table entry `key` of the languages applied so far. Keys outside the message table
    // (texts that are the same in every language) give `hungarian`; so does everything before the
    // first application (the command line, tests without a window).
    QString message(MessageKey key, const QString& hungarian) const;
    QString message(const QString& key) const { return m_messages.value(key); }
    // True for the keys of the message table.
    static bool isMessageKey(const QString& key);

    void activationApplication();
    void deferredApplication();

    // The one-shot timer `Language` (300 ms); start() does nothing while it is running.
    void startLanguageTimer();
    QTimer& languageTimer() { return m_timer; }

    // The steps, also for tests.
    void applyTable(const QString& code);
    void propagate();
    void applyVisibility(const QString& code);

    // Loads Qt's own translations (standard buttons, file dialogs) for the code where the system has
    // them; off by default so that tests and the command line leave the application's translators alone.
    void setInstallQtTranslations(bool on) { m_installQt = on; }

signals:
    // A language was applied (code as applied).
    void applied(const QString& code);

private:
    void applyQtTranslations(const QString& code);
    void setModuleTicks(int code);

    SettingsStore& m_settings;
    QString m_code;
    QHash<QString, QString> m_messages;
    bool m_anyApplied = false;
    bool m_installQt = false;
    QTimer m_timer;
    std::unique_ptr<QTranslator> m_qtTranslator;
    QString m_qtLocale;
};

// The message `key` of one language's table, for texts shown outside the windows (the command line):
// a key the language lacks gives the English text, and the Hungarian one if English lacks it too.
QString tableMessage(const QString& code, MessageKey key, const QString& hungarian);

// Applies one language's table to the controls of every live form model, without a Localisation
// (the command line: texts the engine takes from controls, such as page captions in event texts).
void applyTableToLiveModels(const QString& code);

// The text propagation and visibility work on these (exposed for the coverage tests).
void propagateTexts(const QHash<QString, QString>& messages, const QStringList& openTexts,
                    const QStringList& closeTexts);
void applyLanguageVisibility(const QString& code);

} // namespace kt::i18n
