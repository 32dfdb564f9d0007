/*
 * Applies the language tables to the live form models and keeps the message texts for lookup. Each
 * table entry is sent by its kind: messages go into a hash, and the other kinds go into the
 * controls of every live model of the entry's window. Both application paths run applyTable,
 * propagate and applyVisibility in that order, and applyTable also records the code and swaps Qt's
 * own translator. m_messages is only ever inserted into, so a key that the newest table lacks
 * keeps the text of a language applied earlier.
 */
#include "i18n/Localisation.h"

#include "form/FormModel.h"
#include "form/Settings.h"
#include "i18n/Languages.h"
#include "i18n/TextTable.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSet>
#include <QTranslator>

namespace kt::i18n {

namespace {

// Kinds whose table text is the control's own text rather than a caption beside it.
void applyText(FormModel& form, const QString& name, const QString& text) {
    // Names that the form does not have are skipped without an error.
    const Control* c = form.find(name);
    if (!c) return;
    switch (c->kind) {
    case Kind::Memo:
        form.setText(name, text); // a help memo: cleared, then one paragraph
        break;
    case Kind::ComboBox:
        // A list's text is a prompt shown only while nothing is selected.
        if (c->index < 0) form.setText(name, text);
        break;
    default:
        form.setCaption(name, text);
        break;
    }
}

// Message entries only fill `messages` and touch no form. Every other kind is applied to each live
// model of the entry's window, so a window open twice gets the text in both.
void applyEntry(const TextEntry& e, QHash<QString, QString>& messages) {
    if (e.kind == EntryKind::Message) {
        messages.insert(e.control, e.text);
        return;
    }
    for (FormModel* form : FormModel::liveModels(e.window)) {
        switch (e.kind) {
        case EntryKind::WindowCaption:
            form->setWindowCaption(e.text);
            // Windows that keep their caption in a control of that name.
            if (form->has(QStringLiteral("Caption"))) form->setText(QStringLiteral("Caption"), e.text);
            break;
        case EntryKind::Text:
            applyText(*form, e.control, e.text);
            break;
        case EntryKind::Item:
            // An item index past the end of the list is ignored rather than growing the list.
            if (form->has(e.control) && e.index < form->items(e.control).size())
                form->setItem(e.control, e.index, e.text);
            break;
        case EntryKind::Header:
            // Header texts go into row 0, and only where the grid has that column.
            if (form->has(e.control) && e.index < form->colCount(e.control))
                form->setCell(e.control, 0, e.index, e.text);
            break;
        case EntryKind::Message:
            break;
        }
    }
}

// The texts Edit17 / Edit18 hold as defaults in some language: the design text and every table's
// msgOpen / msgClose. Only these are replaced by the propagation.
QStringList defaultTexts(const char* key, const QString& design) {
    // The design text comes first, then each language's msgOpen or msgClose in code order. A text
    // shared by two languages appears twice in the list.
    QStringList out{design};
    for (int code = 0; code < kLanguageCount; ++code)
        for (const TextEntry& e : textTable(QString::number(code)))
            if (e.kind == EntryKind::Message && e.control == QLatin1String(key)) out << e.text;
    return out;
}

} // namespace

// The timer is a 300 ms single-shot that runs deferredApplication.
Localisation::Localisation(SettingsStore& settings, QObject* parent) : QObject(parent), m_settings(settings) {
    m_timer.setObjectName(QStringLiteral("Language"));
    m_timer.setSingleShot(true);
    m_timer.setInterval(300);
    connect(&m_timer, &QTimer::timeout, this, &Localisation::deferredApplication);
}

// Uninstalled before the unique_ptr deletes it, so the application holds no pointer to a freed
// translator.
Localisation::~Localisation() {
    if (m_qtTranslator) QCoreApplication::removeTranslator(m_qtTranslator.get());
}

bool Localisation::isMessageKey(const QString& key) {
    // Built once from the Hungarian table "0", so only keys of that table count as message keys
    // here.
    static const QSet<QString> keys = [] {
        QSet<QString> s;
        for (const TextEntry& e : textTable(QStringLiteral("0")))
            if (e.kind == EntryKind::Message) s.insert(e.control);
        return s;
    }();
    return keys.contains(key);
}

QString Localisation::message(MessageKey key, const QString& hungarian) const {
    const QString k = QString::fromLatin1(key.name());
    // After the first application, a table key that no applied table has gives an empty string,
    // not the Hungarian text.
    if (!m_anyApplied || !isMessageKey(k)) return hungarian;
    return m_messages.value(k);
}

void applyTableToLiveModels(const QString& code) {
    // The messages go into a local hash that is dropped afterwards, so no Localisation's message
    // table changes.
    QHash<QString, QString> messages;
    for (const TextEntry& e : textTable(code))
        applyEntry(e, messages);
}

QString tableMessage(const QString& code, MessageKey key, const QString& hungarian) {
    const QLatin1String name(key.name());
    // First the requested code, then English. For example, with code "8": if table 8 has no text
    // for the key, table 1 is searched, and if both lack it, the Hungarian argument is returned.
    // Empty texts count as missing.
    for (const QString& c : {code, QStringLiteral("1")})
        for (const TextEntry& e : textTable(c))
            if (e.kind == EntryKind::Message && e.control == name && !e.text.isEmpty()) return e.text;
    return hungarian;
}

void Localisation::startLanguageTimer() {
    // A running timer is not restarted, so repeated changes within 300 ms give one application.
    if (!m_timer.isActive()) m_timer.start();
}

void Localisation::activationApplication() {
    QString code = m_settings.read(QStringLiteral("Language"));
    // Falls back to English for this run only; the stored setting is not rewritten.
    if (!isLanguageCode(code)) code = QStringLiteral("1");
    // -1 matches no index, so every language item is unticked before the table is applied.
    setModuleTicks(-1);
    applyTable(code);
    // Ticks the menu item whose index equals the code, for example "2" ticks German1.
    setModuleTicks(code.toInt());
    propagate();
    applyVisibility(code);
    emit applied(code);
}

void Localisation::deferredApplication() {
    // Stops a pending run, so a direct call does not apply the language a second time 300 ms
    // later.
    m_timer.stop();
    const QString code = m_settings.read(QStringLiteral("Language"));
    if (!isLanguageCode(code)) return; // no table matches
    applyTable(code);
    propagate();
    applyVisibility(code);
    emit applied(code);
}

void Localisation::applyTable(const QString& code) {
    if (!isLanguageCode(code)) return;
    m_code = code;
    // From here on, message() answers from m_messages instead of the caller's Hungarian text.
    m_anyApplied = true;
    for (const TextEntry& e : textTable(code))
        applyEntry(e, m_messages);
    applyQtTranslations(code);
}

void Localisation::propagate() {
    // Both lists are built once, on the first propagation, from all nine tables.
    static const QStringList openTexts = defaultTexts("msgOpen", QStringLiteral("nyitás"));
    static const QStringList closeTexts = defaultTexts("msgClose", QStringLiteral("zárás"));
    propagateTexts(m_messages, openTexts, closeTexts);
}

void Localisation::applyVisibility(const QString& code) {
    applyLanguageVisibility(code);
}

void Localisation::setModuleTicks(int code) {
    const QStringList& items = languageMenuItems();
    // Only the module window's models, TQ7Form1, carry the language menu items.
    for (FormModel* form : FormModel::liveModels(QStringLiteral("TQ7Form1")))
        for (int i = 0; i < items.size(); ++i)
            form->setChecked(items[i], i == code);
}

void Localisation::applyQtTranslations(const QString& code) {
    if (!m_installQt || !QCoreApplication::instance()) return;
    const QString locale = qtLocaleName(code);
    // Skips reloading when the locale has not changed. The locale is recorded even if no file
    // loads below, so a later call with the same code does not retry.
    if (locale == m_qtLocale) return;
    m_qtLocale = locale;
    // The old translator is removed from the application before reset deletes it.
    if (m_qtTranslator) QCoreApplication::removeTranslator(m_qtTranslator.get());
    m_qtTranslator = std::make_unique<QTranslator>();
    // "qt_xx" pulls in qtbase_xx and the other modules Debian ships for the language; English is
    // Qt's own text.
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Tries the qt_ catalogue first and falls back to qtbase_. If neither loads, the new
    // translator is never installed, and the application keeps no Qt translation.
    if (m_qtTranslator->load(QLocale(locale), QStringLiteral("qt"), QStringLiteral("_"), dir) ||
        m_qtTranslator->load(QLocale(locale), QStringLiteral("qtbase"), QStringLiteral("_"), dir))
        QCoreApplication::installTranslator(m_qtTranslator.get());
}

} // namespace kt::i18n
