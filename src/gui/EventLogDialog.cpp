// The event log window Tq7Form5: the records in a table, readout progress, the readout and file
// buttons, and for the tracker the map address of the selected record.
#include "form/Settings.h"
#include "gui/FormView.h"
#include "gui/SideWindows.h"
#include "module/engine/Engine.h"
#include "windows/EventLogWindow.h"

#include <QAbstractTableModel>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace kt::gui {

namespace {

// The grid StringGrid1 of the model as a table: row 0 of the grid holds the column headers, column 0
// the running row numbers. Changes are taken over at most every 50 ms, so a readout of thousands of
// records does not redraw the table for every cell.
class EventGridModel : public QAbstractTableModel {
public:
    EventGridModel(FormModel& form, QObject* parent) : QAbstractTableModel(parent), m_form(form) {
        m_pending.setSingleShot(true);
        m_pending.setInterval(50);
        connect(&m_pending, &QTimer::timeout, this, &EventGridModel::sync);
        connect(&form, &FormModel::changed, this, [this](const QString& n) {
            if (n == QLatin1String(kGrid) && !m_pending.isActive()) m_pending.start();
        });
        m_rows = gridRows();
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 5; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        return m_form.cell(kGrid, index.row() + 1, index.column() + 1);
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (role != Qt::DisplayRole) return {};
        return o == Qt::Horizontal ? m_form.cell(kGrid, 0, section + 1) : m_form.cell(kGrid, section + 1, 0);
    }
    void sync() {
        const int rows = gridRows();
        if (rows < m_rows) {
            beginResetModel();
            m_rows = rows;
            endResetModel();
            return;
        }
        if (rows > m_rows) {
            beginInsertRows({}, m_rows, rows - 1);
            m_rows = rows;
            endInsertRows();
        }
        if (m_rows > 0) emit dataChanged(index(0, 0), index(m_rows - 1, 4));
        emit headerDataChanged(Qt::Horizontal, 0, 4);
        emit headerDataChanged(Qt::Vertical, 0, std::max(0, m_rows - 1));
    }

private:
    static constexpr const char* kGrid = "StringGrid1";
    int gridRows() const { return std::max(0, m_form.rowCount(kGrid) - 1); }
    FormModel& m_form;
    int m_rows = 0;
    QTimer m_pending;
};

} // namespace

SideDialog* createEventLogDialog(EventLogWindow& logic, Engine& engine, SettingsStore& settings) {
    FormModel& f = logic.form();
    auto* d = new SideDialog("Tq7Form5", &settings, true);
    d->setWindowTitle(QStringLiteral("Naplo"));
    auto* root = new QVBoxLayout(d);
    auto* title = qobject_cast<QLabel*>(createWidget(f, "Label1", d));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    root->addWidget(title);
    // The window's caption is the menu item's, as its title label.
    if (!f.caption("Label1").isEmpty()) d->setWindowTitle(f.caption("Label1"));
    QObject::connect(&f, &FormModel::changed, d, [d, &f](const QString& n) {
        if (n == QLatin1String("Label1") && !f.caption("Label1").isEmpty())
            d->setWindowTitle(f.caption("Label1"));
    });

    auto* table = new QTableView(d);
    auto* model = new EventGridModel(f, table);
    table->setModel(model);
    table->setObjectName("StringGrid1"); // shown through the model above, not the binder
    table->setAccessibleName(QStringLiteral("Napló"));
    table->setSelectionBehavior(QAbstractItemView::SelectItems);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setAlternatingRowColors(true);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->setColumnWidth(0, 200);
    table->setColumnWidth(1, 170);
    table->setColumnWidth(2, 80);
    table->setColumnWidth(3, 130);
    title->setBuddy(table);
    root->addWidget(table, 1);
    // One selection, one map view: the current cell changes by mouse and by keyboard alike.
    QObject::connect(table->selectionModel(), &QItemSelectionModel::currentChanged, d,
                     [&logic](const QModelIndex& current) {
                         if (current.isValid()) logic.selectCell(current.row() + 1, current.column() + 1);
                     });

    // The map view of product 76: the address of the selected record, opened in the system browser.
    auto* map = qobject_cast<QLabel*>(createWidget(f, "WebBrowser1", d));
    map->setOpenExternalLinks(false);
    map->setTextFormat(Qt::PlainText);
    map->setWordWrap(true);
    root->addWidget(map);
    logic.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };

    root->addWidget(createWidget(f, "ProgressBar1", d));
    auto* buttons = new QHBoxLayout;
    for (const char* name : {"BitBtn2", "BitBtn4", "BitBtn1", "BitBtn5"})
        buttons->addWidget(createWidget(f, name, d));
    buttons->addStretch();
    buttons->addWidget(createWidget(f, "BitBtn3", d));
    root->addLayout(buttons);

    table->setObjectName(QString());
    auto* binder = new FormBinder(f, d);
    binder->bindAll(d);
    table->setObjectName("StringGrid1");
    QObject::connect(&logic, &EventLogWindow::closeRequested, d, &QDialog::close);
    Q_UNUSED(engine);
    d->resize(900, 665);
    return d;
}

} // namespace kt::gui
