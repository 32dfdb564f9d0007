#pragma once
// kt::Dialogs answered with Qt dialogs: message boxes, Yes/No questions, input boxes and file dialogs.

#include "form/Dialogs.h"

#include <QPointer>
#include <QString>

class QWidget;

namespace kt::gui {

class QtDialogs : public Dialogs {
public:
    // `title` is the caption of message boxes and questions (the program title).
    explicit QtDialogs(QWidget* parent = nullptr, QString title = QStringLiteral("KT-SETUPER"));

    void setParent(QWidget* parent) { m_parent = parent; }

    void message(const QString& text) override;
    bool question(const QString& text) override;
    std::optional<QString> inputBox(const QString& caption, const QString& prompt,
                                    const QString& initial) override;
    std::optional<QString> secretBox(const QString& caption, const QString& prompt) override;
    QString openFileName(const QString& filter, const QString& defaultSuffix) override;
    QString saveFileName(const QString& filter, const QString& defaultSuffix) override;

    // The filter item chosen in the last file dialog (the phone lists pick their layout by it).
    const QString& selectedFilter() const { return m_selectedFilter; }
    // Folder the file dialogs open in; follows the last chosen file.
    QString directory;

private:
    QString fileDialog(bool save, const QString& filter, const QString& defaultSuffix);
    // The window a dialog belongs to: the parent while it is shown, otherwise the active window (the
    // door-phone window drives the hidden module window).
    QWidget* owner() const;

    QPointer<QWidget> m_parent;
    QString m_title;
    QString m_selectedFilter;
};

} // namespace kt::gui
