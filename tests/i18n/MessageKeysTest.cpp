// The list of message keys against the Hungarian table and the sources, both ways: every key the
// program reads is in the table, every table key is read somewhere or listed as unused on purpose, and
// no message key outside the list appears in the sources. The texts this program adds exist, non-empty,
// in every language.
#include "i18n/MessageKeys.h"
#include "i18n/Languages.h"
#include "i18n/Localisation.h"
#include "i18n/TextTable.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace kt::i18n;

namespace {

QHash<QString, QString> messagesOf(const QString& code) {
    QHash<QString, QString> out;
    for (const TextEntry& e : textTable(code))
        if (e.kind == EntryKind::Message) out.insert(e.control, e.text);
    return out;
}

QSet<QString> toSet(const auto& keys) {
    QSet<QString> out;
    for (const char* k : keys)
        out.insert(QString::fromLatin1(k));
    return out;
}

// How often each message key is named in the program's sources (the key list itself left out).
QHash<QString, int> keysNamedInSources() {
    static const QRegularExpression keyName(QStringLiteral(R"((?:"|msgkey::)(msg[A-Z][A-Za-z0-9]*)\b)"));
    QHash<QString, int> out;
    for (const char* dir : {"src", "sim"}) {
        QDirIterator it(QStringLiteral(KT_SOURCE_DIR "/") + dir, {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(QLatin1String("i18n/MessageKeys.h"))) continue;
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) continue;
            const QString text = QString::fromUtf8(f.readAll());
            for (const auto& m : keyName.globalMatch(text))
                ++out[m.captured(1)];
        }
    }
    return out;
}

TEST(MessageKeys, ListAndHungarianTableMatchBothWays) {
    const QHash<QString, QString> hungarian = messagesOf("0");
    const QSet<QString> listed = toSet(kMessageKeys);
    const QSet<QString> unused = toSet(kUnusedMessageKeys);
    EXPECT_EQ(listed.size(), int(std::size(kMessageKeys))) << "a key is listed twice";
    for (const QString& k : listed)
        EXPECT_TRUE(hungarian.contains(k))
            << "listed key missing from the Hungarian table: " << k.toStdString();
    for (const QString& k : hungarian.keys()) {
        EXPECT_TRUE(listed.contains(k) || unused.contains(k))
            << "table key neither read nor listed as unused: " << k.toStdString();
        EXPECT_FALSE(listed.contains(k) && unused.contains(k)) << k.toStdString();
    }
    for (const QString& k : unused)
        EXPECT_TRUE(hungarian.contains(k)) << "unused key not in the table: " << k.toStdString();
}

TEST(MessageKeys, SourcesReadEveryListedKeyAndNoOther) {
    const QHash<QString, int> named = keysNamedInSources();
    ASSERT_FALSE(named.isEmpty()) << "sources not found under " KT_SOURCE_DIR;
    const QSet<QString> listed = toSet(kMessageKeys);
    for (const QString& k : listed)
        EXPECT_GT(named.value(k), 0) << "listed key read nowhere: " << k.toStdString();
    for (auto it = named.cbegin(); it != named.cend(); ++it)
        EXPECT_TRUE(listed.contains(it.key())) << "key outside the list: " << it.key().toStdString();
    for (const char* k : kUnusedMessageKeys)
        EXPECT_EQ(named.value(QString::fromLatin1(k)), 0) << "key listed as unused is read: " << k;
}

// The placeholders (%1 .. %9) a text holds, each once, in order.
QStringList placeholdersOf(const QString& text) {
    static const QRegularExpression placeholder(QStringLiteral("%[1-9]"));
    QStringList out;
    for (const auto& m : placeholder.globalMatch(text))
        out.append(m.captured());
    out.sort();
    out.removeDuplicates();
    return out;
}

TEST(MessageKeys, OwnTextsExistInEveryLanguage) {
    for (int code = 0; code < kLanguageCount; ++code) {
        SCOPED_TRACE(code);
        const QHash<QString, QString> messages = messagesOf(QString::number(code));
        for (const char* k : kOwnMessageKeys) {
            const QString key = QString::fromLatin1(k);
            EXPECT_TRUE(messages.contains(key)) << k;
            EXPECT_FALSE(messages.value(key).isEmpty()) << k;
        }
    }
}

// Every placeholder of every Hungarian message is in each table's text of it, and no other: a
// translation without its %2 would drop the value the user needs (the row name to fix). An empty
// text is shown in English and is checked there.
TEST(MessageKeys, EveryMessageKeepsThePlaceholdersOfTheHungarianInEveryTable) {
    const QHash<QString, QString> hungarian = messagesOf("0");
    ASSERT_TRUE(placeholdersOf(hungarian.value("msgAtRowName")).contains("%2")) << "tables not loaded";
    for (int code = 1; code < kLanguageCount; ++code) {
        const QHash<QString, QString> messages = messagesOf(QString::number(code));
        for (auto it = messages.cbegin(); it != messages.cend(); ++it) {
            if (it.value().isEmpty() || !hungarian.contains(it.key())) continue;
            EXPECT_EQ(placeholdersOf(it.value()), placeholdersOf(hungarian.value(it.key())))
                << "language " << code << ", " << it.key().toStdString() << ": " << it.value().toStdString();
        }
    }
}

// The command line names each text by its key with the Hungarian text beside it: that text is the
// Hungarian table's, so the design text in the code and in the table cannot drift apart, and every key
// the command line reads has a text in all nine tables.
TEST(MessageKeys, CommandLineTextsAreTheHungarianTableTextsAndInEveryTable) {
    // cliText("key", QStringLiteral("text")) (doctorText in the port doctor), a command's description in
    // its registration: KT_CLI_COMMAND_ABOUT("name", "syntax", "key", "text", handler), an option in its
    // help: KT_CLI_OPT("--name", "VALUE", "key", "text"), and an exit code: ExitSpec{code, "key", ...}.
    static const QRegularExpression lookup(QStringLiteral(
        R"re(\b(?:(?:cliText|doctorText)\(|KT_CLI_COMMAND_ABOUT\(\s*"[^"]*"\s*,(?:\s*"(?:[^"\\]|\\.)*")+\s*,|KT_CLI_OPT\(\s*"[^"]*"\s*,\s*"[^"]*"\s*,|ExitSpec\{\s*\w+\s*,)\s*"(msg[A-Za-z0-9]+)"\s*,\s*(?:QStringLiteral\()?((?:\s*"(?:[^"\\]|\\.)*")+))re"));
    static const QRegularExpression piece(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    const QHash<QString, QString> hungarian = messagesOf("0");
    QSet<QString> cliKeys;
    QDirIterator it(QStringLiteral(KT_SOURCE_DIR "/src"), {"*.cpp", "*.h"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString text = QString::fromUtf8(f.readAll());
        for (const auto& m : lookup.globalMatch(text)) {
            QString literal;
            for (const auto& p : piece.globalMatch(m.captured(2)))
                literal += p.captured(1);
            literal.replace(QLatin1String("\\\""), QLatin1String("\""))
                .replace(QLatin1String("\\\\"), QLatin1String("\\"));
            const QString key = m.captured(1);
            EXPECT_EQ(literal, hungarian.value(key)) << key.toStdString() << " in " << path.toStdString();
            cliKeys.insert(key);
        }
    }
    EXPECT_FALSE(cliKeys.isEmpty()) << "no cliText lookup found under " KT_SOURCE_DIR "/src";
    // The command line's own keys exist, non-empty, in all nine tables (English is the fallback).
    for (int code = 0; code < kLanguageCount; ++code) {
        const QHash<QString, QString> messages = messagesOf(QString::number(code));
        for (const QString& key : cliKeys)
            EXPECT_FALSE(messages.value(key).isEmpty()) << "language " << code << ": " << key.toStdString();
    }
}

// Texts outside the windows (the command line) read one language's table; what it lacks or leaves
// empty comes from English.
TEST(MessageKeys, TableMessageFallsBackToEnglish) {
    EXPECT_EQ(tableMessage("2", "msgGsmLogged", "GSM feljelentkezve"), "GSM angemeldet");
    EXPECT_EQ(tableMessage("3", "msgGsmErrorNone", "Nincs hiba."), "No error.");      // empty in Slovak
    EXPECT_EQ(tableMessage("5", "msgGsmLogged", "GSM feljelentkezve"), "GSM logged"); // Slovenian lacks it
    EXPECT_EQ(tableMessage("0", "msgGsmLogged", "x"), "GSM feljelentkezve");
}

// A key is checked while compiling: this compiles only because the literal is listed.
static_assert(isListedMessageKey("msgLogCsvHeader"));
static_assert(!isListedMessageKey("msgEventLogHeader"));
static_assert(MessageKey("msgGsmLogged").name()[3] == 'G');

} // namespace
