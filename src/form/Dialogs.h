#pragma once
// The one interface through which the core asks the user something or tells him something.
//
// The GUI answers with Qt dialogs, the command line with its options and stderr, and tests with
// ScriptedDialogs, which replays prepared answers and records what was shown.

#include <QString>
#include <QStringList>
#include <cstdio>
#include <deque>
#include <optional>

namespace kt {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A message box with an OK button.
    virtual void message(const QString& text) = 0;
    // A Yes/No question; true for "Yes".
    virtual bool question(const QString& text) = 0;
    // An input box; std::nullopt when cancelled.
    virtual std::optional<QString> inputBox(const QString& caption, const QString& prompt,
                                            const QString& initial) = 0;
    // An input box for a secret (SIM PIN, security code): what is typed is not shown. By default the
    // plain input box.
    virtual std::optional<QString> secretBox(const QString& caption, const QString& prompt) {
        return inputBox(caption, prompt, QString());
    }
    // File choice; an empty string when cancelled. `filter` uses Qt's "Name (*.ext)" form.
    virtual QString openFileName(const QString& filter, const QString& defaultSuffix) = 0;
    virtual QString saveFileName(const QString& filter, const QString& defaultSuffix) = 0;
};

// For headless runs with confirmations off: messages go to stderr, every question is answered "Yes",
// input boxes and file choices are cancelled.
class ConsoleDialogs : public Dialogs {
public:
    void message(const QString& text) override {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        lastMessage = text;
    }
    bool question(const QString&) override { return true; }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    QString openFileName(const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&) override { return {}; }
    QString lastMessage; // the last line message() printed
};

// Replays prepared answers in order and records every text shown. A question or input box without a
// prepared answer answers "No" / cancel, so a test never hangs.
class ScriptedDialogs : public Dialogs {
public:
    void message(const QString& text) override { messages << text; }
    bool question(const QString& text) override {
        questions << text;
        if (answers.empty()) return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<QString> inputBox(const QString&, const QString& prompt, const QString&) override {
        prompts << prompt;
        if (inputs.empty()) return std::nullopt;
        const bool cancelled = !inputs.front().has_value();
        const QString text = cancelled ? QString() : *inputs.front();
        inputs.pop_front();
        if (cancelled) return std::nullopt;
        return text;
    }
    std::optional<QString> secretBox(const QString& caption, const QString& prompt) override {
        secretPrompts << prompt;
        return inputBox(caption, prompt, QString());
    }
    QString openFileName(const QString&, const QString&) override { return take(files); }
    QString saveFileName(const QString&, const QString&) override { return take(files); }

    std::deque<bool> answers;
    std::deque<std::optional<QString>> inputs;
    std::deque<QString> files;
    QStringList messages, questions, prompts;
    QStringList secretPrompts; // the prompts that were asked with hidden input (also in prompts)

private:
    static QString take(std::deque<QString>& q) {
        if (q.empty()) return {};
        QString f = q.front();
        q.pop_front();
        return f;
    }
};

} // namespace kt
