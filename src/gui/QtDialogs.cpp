/*
 * Shows the program's message boxes, questions, input boxes and file dialogs as Qt dialogs, each
 * owned by the window that owner() picks. A cancelled input box returns nullopt and a cancelled
 * file dialog returns an empty path. The file dialogs remember the last folder and filter chosen.
 */
#include "gui/QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

namespace kt::gui {

QtDialogs::QtDialogs(QWidget* parent, QString title) : m_parent(parent), m_title(std::move(title)) {}

// Falls back to the parent even when it is hidden, and returns null when there is no parent and no
// active window.
QWidget* QtDialogs::owner() const {
    if (m_parent && m_parent->isVisible()) return m_parent;
    if (QWidget* active = QApplication::activeWindow()) return active;
    return m_parent;
}

void QtDialogs::message(const QString& text) {
    QMessageBox::information(owner(), m_title, text);
}

bool QtDialogs::question(const QString& text) {
    // No is the default button, so anything but Yes, including closing the box, answers false.
    return QMessageBox::question(owner(), m_title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> QtDialogs::inputBox(const QString& caption, const QString& prompt,
                                           const QString& initial) {
    bool ok = false;
    const QString text = QInputDialog::getText(owner(), caption, prompt, QLineEdit::Normal, initial, &ok);
    // Cancel gives nullopt, while an accepted empty text gives an empty string.
    if (!ok) return std::nullopt;
    return text;
}

std::optional<QString> QtDialogs::secretBox(const QString& caption, const QString& prompt) {
    bool ok = false;
    const QString text = QInputDialog::getText(owner(), caption, prompt, QLineEdit::Password, QString(), &ok);
    if (!ok) return std::nullopt;
    return text;
}

QString QtDialogs::openFileName(const QString& filter, const QString& defaultSuffix) {
    return fileDialog(false, filter, defaultSuffix);
}

QString QtDialogs::saveFileName(const QString& filter, const QString& defaultSuffix) {
    return fileDialog(true, filter, defaultSuffix);
}

QString QtDialogs::fileDialog(bool save, const QString& filter, const QString& defaultSuffix) {
    QFileDialog dialog(owner(), QString(), directory, filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(defaultSuffix);
    // The folder and filter are updated only when a file was accepted, so a cancel keeps the last
    // ones.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    m_selectedFilter = dialog.selectedNameFilter();
    const QString path = dialog.selectedFiles().constFirst();
    directory = QFileInfo(path).absolutePath();
    return path;
}

} // namespace kt::gui
