#pragma once
// Keeping configurations safe in the module window: the archive entry after every full read and write
// with the "Archívum..." window that lists a customer's entries and opens one, the "Küldés utáni
// ellenőrzés" menu item (setting "VerifyWrite") and the table of settings a verify found different, and
// "Összehasonlítás fájllal...", a table of the settings on screen that differ from a chosen file, where
// a double-click goes to the setting's page.

#include "i18n/MessageKeys.h"
#include "module/config/ConfigDiff.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

class QComboBox;
class QTableWidget;

namespace kt::gui {

class ModuleWindowHost;

class SafetyWindows : public QObject {
    Q_OBJECT
public:
    explicit SafetyWindows(ModuleWindowHost& host);

    // "Archívum...": the window listing the archive, for the customer on screen when there is one.
    void showArchive();
    // Opens entry `row` of the archive table like "Megnyitás fájlból".
    void openArchiveEntry(int row);
    // "Összehasonlítás fájllal..." with the file already chosen; false when it cannot be opened.
    bool compareWithFile(const QString& path);

    QDialog* archiveWindow() const { return m_archive; }
    QDialog* compareWindow() const { return m_compare; }
    QDialog* verifyWindow() const { return m_verify; }

private:
    void archiveTransfer(bool write);
    void fillArchiveTable();
    void showVerifyFailure();
    // A table window of differences: columns page, setting and the two values.
    QDialog* differenceWindow(QPointer<QDialog>& window, const QString& name, const QString& title,
                              const QString& aHeader, const QString& bHeader,
                              const QList<SettingDifference>& diffs);
    void goTo(const SettingDifference& d);
    QString text(i18n::MessageKey key, const QString& hungarian) const;

    ModuleWindowHost& m_host;
    QPointer<QDialog> m_archive, m_compare, m_verify;
    QComboBox* m_customers = nullptr;
    QTableWidget* m_archiveTable = nullptr;
    QList<SettingDifference> m_compareDiffs, m_verifyDiffs;
};

// Creates the safety windows of a host and wires their menu items (one call in the host's constructor).
SafetyWindows* attachSafetyWindows(ModuleWindowHost& host);

} // namespace kt::gui
