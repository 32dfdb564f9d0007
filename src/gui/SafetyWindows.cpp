/*
 * Adds the archive, compare-with-file and verify-after-write features to the module window. The
 * constructor moves their menu items into place, sets the actions the window runs for them and
 * listens to the engine. Finished full reads and writes are saved to the archive, whose dialog
 * lists entries per customer and opens one into the module data. Comparing with a file and a
 * failed verification both fill a difference table, built once per kind, whose rows lead back to
 * the setting's page and grid row. Every dialog is a child of the module window and is built on
 * first use.
 */
#include "gui/SafetyWindows.h"

#include "form/Settings.h"
#include "gui/ModuleWindow.h"
#include "gui/ModuleWindowHost.h"
#include "gui/QtDialogs.h"
#include "module/config/ConfigArchive.h"
#include "module/config/ConfigFiles.h"
#include "module/config/ModuleData.h"
#include "module/config/Rules.h"
#include "module/config/SettingPlaces.h"
#include "module/engine/Engine.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kt::gui {

namespace {

// These are the object names of the menu items, used both to find each QAction and as the key
// passed to setAction.
constexpr const char* kArchiveItem = "Archvum1";
constexpr const char* kCompareItem = "sszehasonltsfjllal1";
constexpr const char* kVerifyItem = "Kldsutniellenrzs1";

// Puts a menu item of the window right after another item of the same menu.
void placeAfter(ModuleWindow& window, const QString& item, const QString& after) {
    auto* action = window.findChild<QAction*>(item);
    auto* anchor = window.findChild<QAction*>(after);
    if (!action || !anchor) return;
    // Only the first menu holding both items is changed, and nothing moves if either item is
    // missing. With the item after the anchor, [A, B, anchor, C, item] gives at = 2. Removal
    // leaves [A, B, anchor, C], and the item goes in before rest[3] = C.
    for (QMenu* menu : window.findChildren<QMenu*>()) {
        const QList<QAction*> actions = menu->actions();
        const qsizetype at = actions.indexOf(anchor);
        if (at < 0 || !actions.contains(action)) continue;
        menu->removeAction(action);
        const QList<QAction*> rest = menu->actions();
        // When the anchor ends the menu, at + 1 is past the end and the item is appended.
        if (at + 1 < rest.size())
            menu->insertAction(rest[at + 1], action);
        else
            menu->addAction(action);
        return;
    }
}

// Table cells are made read-only because the tables only show values.
QTableWidgetItem* cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

SafetyWindows* attachSafetyWindows(ModuleWindowHost& host) {
    return new SafetyWindows(host);
}

SafetyWindows::SafetyWindows(ModuleWindowHost& host) : QObject(&host), m_host(host) {
    setObjectName(QStringLiteral("SafetyWindows"));
    ModuleWindow& window = host.window();
    Engine& engine = host.engine();
    FormModel& form = host.data().form;

    // The archive item is placed first so that the compare item can then be put after it.
    placeAfter(window, kArchiveItem, QStringLiteral("BitBtn8"));
    placeAfter(window, kCompareItem, kArchiveItem);
    placeAfter(window, kVerifyItem, QStringLiteral("Megerstkrdsektiltva1"));

    // "Küldés utáni ellenőrzés": a check item kept in "VerifyWrite" ("0" when missing).
    const bool verify = host.settings().read(QStringLiteral("VerifyWrite")) == QLatin1String("1");
    // Only "1" turns verification on. The form check, the engine flag and the QAction's checked
    // state all start from this one value.
    form.setChecked(kVerifyItem, verify);
    engine.verifyAfterWrite = verify;
    if (auto* action = window.findChild<QAction*>(kVerifyItem)) {
        action->setCheckable(true);
        action->setChecked(verify);
    }
    // On click, the item's state is read back from the form model and copied to the engine and to
    // "VerifyWrite", which the constructor reads at the next start.
    window.setAction(kVerifyItem, [this, &form, &engine] {
        const bool on = form.checked(kVerifyItem);
        engine.verifyAfterWrite = on;
        m_host.settings().write(QStringLiteral("VerifyWrite"),
                                on ? QStringLiteral("1") : QStringLiteral("0"));
    });
    window.setAction(kArchiveItem, [this] { showArchive(); });
    window.setAction(kCompareItem, [this] {
        const QString path = m_host.dialogs().openFileName(QStringLiteral("Save File (*.dat);;All (*)"),
                                                           QStringLiteral("dat"));
        if (!path.isEmpty()) compareWithFile(path);
    });

    // Each completed full read or full write is archived, and the bool tells which direction the
    // data went.
    connect(&engine, &Engine::fullReadDone, this, [this] { archiveTransfer(false); });
    connect(&engine, &Engine::fullWriteDone, this, [this] { archiveTransfer(true); });
    connect(&engine, &Engine::verifyFailed, this, &SafetyWindows::showVerifyFailure);
}

QString SafetyWindows::text(i18n::MessageKey key, const QString& hungarian) const {
    // Messages go through the engine's lookup, so they follow the current language.
    return m_host.engine().msg(key, hungarian);
}

void SafetyWindows::archiveTransfer(bool write) {
    // Nothing is archived while archiving is switched off in the settings.
    if (!archiveEnabled(m_host.settings())) return;
    const ArchiveResult r =
        saveToArchive(m_host.data(), write ? ArchiveDirection::Write : ArchiveDirection::Read,
                      QDateTime::currentDateTime());
    Engine& e = m_host.engine();
    if (!r.ok) {
        // The transfer itself went well: the failed archive is only a note beside its status text.
        e.setPanel(3, e.panel(3) + QStringLiteral(" (") +
                          text("msgArchiveFailed", QStringLiteral("archiválás sikertelen: ")) + r.error +
                          QStringLiteral(")"));
        return;
    }
    // An open archive window is refilled so the new entry shows at once.
    if (m_archive && m_archive->isVisible()) fillArchiveTable();
}

void SafetyWindows::showArchive() {
    // The dialog is built once as a child of the module window; later calls only refill it.
    if (!m_archive) {
        m_archive = new QDialog(&m_host.window());
        m_archive->setObjectName(QStringLiteral("ArchiveWindow"));
        m_archive->setWindowTitle(text("msgArchiveTitle", QStringLiteral("Archívum")));
        auto* layout = new QVBoxLayout(m_archive);
        auto* label = new QLabel(text("msgArchiveCustomer", QStringLiteral("Ügyfél:")));
        m_customers = new QComboBox;
        m_customers->setObjectName(QStringLiteral("ArchiveCustomers"));
        label->setBuddy(m_customers);
        layout->addWidget(label);
        layout->addWidget(m_customers);
        m_archiveTable = new QTableWidget(0, 3);
        m_archiveTable->setObjectName(QStringLiteral("ArchiveTable"));
        m_archiveTable->setAccessibleName(text("msgArchiveTitle", QStringLiteral("Archívum")));
        m_archiveTable->setHorizontalHeaderLabels({text("msgArchiveDate", QStringLiteral("Dátum")),
                                                   text("msgArchiveProduct", QStringLiteral("Termék")),
                                                   text("msgArchiveDirection", QStringLiteral("Irány"))});
        m_archiveTable->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_archiveTable->setSelectionMode(QAbstractItemView::SingleSelection);
        m_archiveTable->horizontalHeader()->setStretchLastSection(true);
        m_archiveTable->verticalHeader()->hide();
        layout->addWidget(m_archiveTable, 1);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
        QPushButton* open = buttons->addButton(text("msgArchiveOpen", QStringLiteral("Megnyitás")),
                                               QDialogButtonBox::ActionRole);
        open->setObjectName(QStringLiteral("ArchiveOpen"));
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::rejected, m_archive, &QDialog::close);
        connect(open, &QPushButton::clicked, this,
                [this] { openArchiveEntry(m_archiveTable->currentRow()); });
        connect(m_archiveTable, &QTableWidget::cellDoubleClicked, this,
                [this](int row, int) { openArchiveEntry(row); });
        connect(m_customers, &QComboBox::currentIndexChanged, this, [this] { fillArchiveTable(); });
        m_archive->resize(520, 360);
    }
    // The customers in the archive; the one on screen first in line.
    // Each folder shows the customer text it stands for.
    const QString current = archiveCustomerName(m_host.data().form.text(QStringLiteral("Edit2")));
    // Signals are blocked while the list is rebuilt, so clearing and adding items do not refill
    // the table each time; it is filled once below.
    const QSignalBlocker block(m_customers);
    m_customers->clear();
    for (const QString& folder : archiveCustomers())
        m_customers->addItem(archiveCustomerText(folder), folder);
    // Each item carries its folder as data, so the customer on screen is found by folder name.
    // Without a match, the first customer is chosen.
    const int at = m_customers->findData(current);
    m_customers->setCurrentIndex(at >= 0 ? at : 0);
    fillArchiveTable();
    m_archive->show();
    m_archive->raise();
}

void SafetyWindows::fillArchiveTable() {
    if (!m_archiveTable) return;
    const QString customer = m_customers->currentData().toString();
    // An empty combo box yields no data and therefore an empty table.
    QList<ArchiveEntry> entries = customer.isEmpty() ? QList<ArchiveEntry>() : listArchive(customer);
    std::reverse(entries.begin(), entries.end()); // newest first
    m_archiveTable->setRowCount(int(entries.size()));
    for (int r = 0; r < entries.size(); ++r) {
        const ArchiveEntry& e = entries[r];
        auto* date = cell(e.time.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss")));
        // The entry's file path is stored on the date cell, which is where openArchiveEntry reads
        // it.
        date->setData(Qt::UserRole, e.path);
        m_archiveTable->setItem(r, 0, date);
        m_archiveTable->setItem(r, 1, cell(e.product));
        m_archiveTable->setItem(r, 2,
                                cell(e.direction == QLatin1String("write")
                                         ? text("msgArchiveWrite", QStringLiteral("Elküldés"))
                                         : text("msgArchiveRead", QStringLiteral("Olvasás"))));
    }
    m_archiveTable->resizeColumnsToContents();
    // Selecting the first row lets Open act on the newest entry without a click.
    if (!entries.isEmpty()) m_archiveTable->selectRow(0);
}

void SafetyWindows::openArchiveEntry(int row) {
    // This also guards the Open button, whose currentRow is -1 when no row is current.
    if (!m_archiveTable || row < 0 || row >= m_archiveTable->rowCount()) return;
    const QString path = m_archiveTable->item(row, 0)->data(Qt::UserRole).toString();
    ModuleWindow& window = m_host.window();
    ModuleData& data = m_host.data();
    // As "Megnyitás fájlból": texts from a file bring no accent warning.
    // The entry is decoded for the product it was made with, which its name tells.
    window.rules().imageLoading = true;
    int product = data.productCode;
    // product returns as the product the entry was decoded for, and is compared below with the
    // window's product.
    const FileResult r = kt::openArchiveEntry(data, path, &product);
    // The flag is cleared before the result is checked, so a failed load does not leave it set.
    window.rules().imageLoading = false;
    if (!r) {
        m_host.dialogs().message(r.error);
        return;
    }
    // The Contact ID rules are given the StringGrid3 row that the loaded data now selects.
    window.contactId().selectEventRow(data.form.index(QStringLiteral("StringGrid3")));
    m_host.engine().setPanel(3, text("msgArchiveOpened", QStringLiteral("Megnyitva az archívumból: ")) +
                                    QFileInfo(path).fileName());
    if (product != data.productCode)
        m_host.dialogs().message(
            text("msgArchiveOtherProduct",
                 QStringLiteral("A bejegyzés %1 termékhez készült, az ablak %2 termékhez "
                                "van megnyitva; a beállítások a bejegyzés termékével "
                                "lettek beolvasva."))
                .arg(archiveProductName(product), archiveProductName(data.productCode)));
}

bool SafetyWindows::compareWithFile(const QString& path) {
    ModuleData& data = m_host.data();
    QString error;
    const auto file = openForCompare(path, data.productCode, data.firmwareVersion, &error);
    // On failure, openForCompare's error text is shown and no window opens.
    if (!file) {
        m_host.dialogs().message(error);
        return false;
    }
    // a = the file, b = the screen (its captions are in the language shown).
    m_compareDiffs = compareSettings(*file, data, windowPlace);
    QList<SettingDifference> shown = m_compareDiffs;
    for (SettingDifference& d : shown) {
        // The swap turns each difference round so that a is the screen and b is the file, matching
        // the order of the headers passed below. A setting that is 1 in the file and 0 on screen
        // shows 0 in the first value column.
        std::swap(d.a, d.b);
        std::swap(d.aText, d.bText);
    }
    // The member keeps the swapped list, so a double-clicked row finds the same difference it
    // shows.
    m_compareDiffs = shown;
    differenceWindow(m_compare, QStringLiteral("CompareWindow"),
                     text("msgCompareTitle", QStringLiteral("Összehasonlítás fájllal: ")) +
                         QFileInfo(path).fileName(),
                     text("msgCompareScreen", QStringLiteral("Képernyőn")),
                     text("msgCompareFile", QStringLiteral("Fájlban")), m_compareDiffs);
    return true;
}

void SafetyWindows::showVerifyFailure() {
    Engine& e = m_host.engine();
    const ModuleData& data = m_host.data();
    // Built from the sent image, the read-back image and the engine's mismatch list. It is stored
    // in m_verifyDiffs because the table's double-click handler reads that member.
    m_verifyDiffs = writeDifferences(e.sentImage, e.readBackImage, e.verifyMismatches, data.productCode,
                                     data.firmwareVersion, windowPlace);
    differenceWindow(m_verify, QStringLiteral("VerifyWindow"),
                     text("msgVerifyTitle", QStringLiteral("Ellenőrzés: a modul mást tárolt")),
                     text("msgVerifySent", QStringLiteral("Elküldve")),
                     text("msgVerifyStored", QStringLiteral("Modulban")), m_verifyDiffs);
}

QDialog* SafetyWindows::differenceWindow(QPointer<QDialog>& window, const QString& name, const QString& title,
                                         const QString& aHeader, const QString& bHeader,
                                         const QList<SettingDifference>& diffs) {
    // QPointer turns null if the dialog is deleted, and the window is then built again. Otherwise
    // only the title, headers and rows are renewed.
    if (!window) {
        window = new QDialog(&m_host.window());
        window->setObjectName(name);
        auto* layout = new QVBoxLayout(window);
        auto* summary = new QLabel;
        summary->setObjectName(name + QStringLiteral("Summary"));
        layout->addWidget(summary);
        auto* table = new QTableWidget(0, 4);
        table->setObjectName(name + QStringLiteral("Table"));
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->horizontalHeader()->setStretchLastSection(true);
        table->verticalHeader()->hide();
        summary->setBuddy(table);
        layout->addWidget(table, 1);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
        connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::close);
        layout->addWidget(buttons);
        // The handler holds a pointer to the member list, not a copy, so it reads the differences
        // last stored there. Callers therefore pass m_verifyDiffs or m_compareDiffs as diffs,
        // matching the name.
        const QList<SettingDifference>* source =
            name == QLatin1String("VerifyWindow") ? &m_verifyDiffs : &m_compareDiffs;
        connect(table, &QTableWidget::cellDoubleClicked, this, [this, source](int row, int) {
            // Row indexes match list positions because the table is filled in list order.
            if (row >= 0 && row < source->size()) goTo(source->at(row));
        });
        window->resize(720, 420);
    }
    window->setWindowTitle(title);
    auto* table = window->findChild<QTableWidget*>(name + QStringLiteral("Table"));
    auto* summary = window->findChild<QLabel*>(name + QStringLiteral("Summary"));
    table->setHorizontalHeaderLabels({text("msgDiffPage", QStringLiteral("Oldal")),
                                      text("msgDiffSetting", QStringLiteral("Beállítás")), aHeader, bHeader});
    table->setRowCount(int(diffs.size()));
    for (int r = 0; r < diffs.size(); ++r) {
        const SettingDifference& d = diffs[r];
        // The label is the caption, or else the control name, and a grid row adds its number, so
        // caption X with row 2 reads "X (2)". The internal name is used only when both are empty
        // and there is no row, and is always the tooltip.
        QString setting = d.place.caption.isEmpty() ? d.control : d.place.caption;
        if (d.row >= 0) setting += QStringLiteral(" (%1)").arg(d.row);
        if (setting.isEmpty()) setting = d.name;
        table->setItem(r, 0, cell(d.place.page));
        table->setItem(r, 1, cell(setting));
        table->setItem(r, 2, cell(d.aText));
        table->setItem(r, 3, cell(d.bText));
        table->item(r, 1)->setToolTip(d.name);
    }
    table->resizeColumnsToContents();
    summary->setText(diffs.isEmpty()
                         ? text("msgDiffNone", QStringLiteral("Nincs eltérés."))
                         : text("msgDiffCount", QStringLiteral("Eltérő beállítások: %1")).arg(diffs.size()));
    window->show();
    window->raise();
    return window;
}

void SafetyWindows::goTo(const SettingDifference& d) {
    FormModel& form = m_host.data().form;
    // A difference without a sheet leaves the page as it is, and a row is selected only when the
    // control is a grid.
    if (!d.place.sheet.isEmpty()) showPage(form, d.place.sheet);
    if (d.row >= 0 && form.control(d.control).kind == Kind::Grid) form.setIndex(d.control, d.row);
    // The module window is raised and activated so the selected setting comes in front of the
    // difference window.
    m_host.window().raise();
    m_host.window().activateWindow();
}

} // namespace kt::gui
