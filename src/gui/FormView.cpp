/*
 * Turns form model controls into Qt widgets and keeps the two in step by object name. createWidget
 * picks a widget class by the control's kind and names it after the control. FormBinder records
 * each bound object in m_bound and pushes model state into it through refresh, which runs on every
 * model change. connectWidget writes user edits back to the model. While refresh pushes, m_pushing
 * is set, so the widget signals it causes are not echoed into the model. Tab sheets are kept apart
 * in m_tabs, because their state lives on the owning QTabWidget.
 */
#include "gui/FormView.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace kt::gui {

namespace {

// Radio groups are QGroupBoxes that carry their QButtonGroup as a property.
QButtonGroup* radioButtons(QWidget* w) {
    // Only a direct child group counts, so the group of a nested group box is never picked up.
    return w->findChild<QButtonGroup*>(QString(), Qt::FindDirectChildrenOnly);
}

// Matches the buttons to the items by position: existing buttons are renamed, missing ones are
// added and surplus ones are deleted. For example, 3 buttons and 2 items leave two renamed buttons
// and delete the third. A new button's id is its position, so an id equals the item index.
void fillRadioGroup(QGroupBox* box, const QStringList& items) {
    QButtonGroup* group = radioButtons(box);
    // A box not made by createWidget has no group yet, so one is created here.
    if (!group) {
        group = new QButtonGroup(box);
        group->setExclusive(true);
    }
    auto* layout = qobject_cast<QVBoxLayout*>(box->layout());
    if (!layout) layout = new QVBoxLayout(box);
    // The list is taken before any change, so buttons[i] still addresses the surplus buttons while
    // they are being removed.
    const auto buttons = group->buttons();
    for (int i = 0; i < std::max<int>(items.size(), static_cast<int>(buttons.size())); ++i) {
        if (i < buttons.size() && i < items.size()) {
            buttons[i]->setText(items[i]);
        } else if (i < items.size()) {
            auto* b = new QRadioButton(items[i], box);
            group->addButton(b, i);
            layout->addWidget(b);
        } else {
            group->removeButton(buttons[i]);
            delete buttons[i];
        }
    }
}

} // namespace

QWidget* createWidget(const FormModel& model, const QString& name, QWidget* parent) {
    const Control* c = model.find(name);
    if (!c) return nullptr;
    QWidget* w = nullptr;
    switch (c->kind) {
    case Kind::Label:
    case Kind::Picture: {
        auto* l = new QLabel(parent);
        l->setWordWrap(false);
        w = l;
        break;
    }
    case Kind::Edit:
    case Kind::MaskEdit:
        w = new QLineEdit(parent);
        break;
    case Kind::Memo:
        w = new QPlainTextEdit(parent);
        break;
    case Kind::ComboBox:
        w = new QComboBox(parent);
        break;
    case Kind::RadioGroup: {
        auto* box = new QGroupBox(parent);
        box->setLayout(new QVBoxLayout);
        // The group is made as a direct child of the box with no buttons; refresh fills it from
        // the control's items.
        new QButtonGroup(box);
        w = box;
        break;
    }
    case Kind::CheckBox:
        w = new QCheckBox(parent);
        break;
    case Kind::CheckList: {
        auto* list = new QListWidget(parent);
        // Items are only checked, never selected.
        list->setSelectionMode(QAbstractItemView::NoSelection);
        w = list;
        break;
    }
    case Kind::SpinEdit:
        w = new QSpinBox(parent);
        break;
    case Kind::TrackBar:
        w = new QSlider(Qt::Horizontal, parent);
        break;
    case Kind::Button:
        w = new QPushButton(parent);
        break;
    case Kind::PageControl:
        w = new QTabWidget(parent);
        break;
    case Kind::GroupBox:
        w = new QGroupBox(parent);
        break;
    case Kind::Grid: {
        auto* t = new QTableWidget(parent);
        t->horizontalHeader()->setStretchLastSection(true);
        w = t;
        break;
    }
    case Kind::ProgressBar:
        w = new QProgressBar(parent);
        break;
    case Kind::StatusBar:
        w = new QStatusBar(parent);
        break;
    case Kind::MenuItem:
    case Kind::TabSheet:
    case Kind::Timer:
        // These kinds return before naming, so the caller gets nullptr.
        return nullptr;
    }
    // The object name is the control name; bindAll matches widgets by it.
    w->setObjectName(name);
    return w;
}

FormBinder::FormBinder(FormModel& model, QObject* parent) : QObject(parent), m_model(model) {
    // Every model change reaches refresh, which ignores names that have no bound object.
    connect(&m_model, &FormModel::changed, this, &FormBinder::refresh);
}

int FormBinder::bindAll(QWidget* root) {
    int n = 0;
    if (!root) return n;
    // Only the first bindAll sets the window whose title follows the model.
    if (!m_window) {
        // The window's caption follows the model's (set by the language tables).
        m_window = root->window();
        auto title = [this] {
            // An empty model caption leaves the current title in place.
            if (m_window && !m_model.windowCaption().isEmpty())
                m_window->setWindowTitle(m_model.windowCaption());
        };
        connect(&m_model, &FormModel::windowCaptionChanged, this, title);
        title();
    }
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    // The root is checked too, so a window that is itself a control gets bound.
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        const QString name = w->objectName();
        // Names already bound are skipped, so calling bindAll again does not connect a widget
        // twice.
        if (name.isEmpty() || !m_model.has(name) || m_bound.contains(name)) continue;
        if (m_model.control(name).kind == Kind::TabSheet) {
            // A tab sheet is the page widget inside a QTabWidget's stack.
            for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
                if (auto* tabs = qobject_cast<QTabWidget*>(p)) {
                    bindTab(name, tabs, w);
                    ++n;
                    break;
                }
            }
            continue;
        }
        bindWidget(name, w);
        ++n;
    }
    for (QAction* a : root->findChildren<QAction*>()) {
        const QString name = a->objectName();
        if (name.isEmpty() || !m_model.has(name) || m_bound.contains(name)) continue;
        bindAction(name, a);
        ++n;
    }
    return n;
}

void FormBinder::bindWidget(const QString& name, QWidget* widget) {
    if (!widget || !m_model.has(name)) return;
    widget->setObjectName(name);
    m_bound.insert(name, widget);
    // The first push happens before the signals are connected, so this initial fill cannot reach
    // the model.
    refresh(name);
    connectWidget(name, widget);
}

void FormBinder::bindAction(const QString& name, QAction* action) {
    if (!action || !m_model.has(name)) return;
    action->setObjectName(name);
    m_bound.insert(name, action);
    refresh(name);
    connect(action, &QAction::triggered, this, [this, name, action](bool checked) {
        if (m_pushing) return;
        // A checkable action stores its new check state before the click, so the click handlers
        // see the updated value.
        if (action->isCheckable()) m_model.setChecked(name, checked);
        m_model.click(name);
    });
}

void FormBinder::bindTab(const QString& name, QTabWidget* tabs, QWidget* page) {
    if (!tabs || !page || !m_model.has(name)) return;
    page->setObjectName(name);
    m_bound.insert(name, page);
    m_tabs.insert(name, {tabs, page});
    refresh(name);
}

QStringList FormBinder::unboundControls() const {
    QStringList out;
    for (const QString& name : m_model.names()) {
        // Timers have no widget; menu items and tab sheets count as unbound until an action or a
        // page is bound for them.
        if (m_model.control(name).kind == Kind::Timer) continue;
        if (!m_bound.contains(name)) out << name;
    }
    return out;
}

QStringList FormBinder::unboundNames(QWidget* root, const FormModel& model) {
    QStringList out;
    if (!root) return out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const QString n = w->objectName();
        // Qt's own helper widgets have names starting with "qt_" or sit inside a tab bar.
        if (n.isEmpty() || n.startsWith("qt_") || qobject_cast<QTabBar*>(w->parentWidget())) continue;
        // Lists every named widget whose name is not a control of the model, for example a helper
        // widget named "row".
        if (!model.has(n)) out << n;
    }
    for (QAction* a : root->findChildren<QAction*>()) {
        const QString n = a->objectName();
        if (!n.isEmpty() && !n.startsWith("qt_") && !model.has(n)) out << n;
    }
    return out;
}

void FormBinder::refreshAll() {
    for (auto it = m_bound.cbegin(); it != m_bound.cend(); ++it)
        refresh(it.key());
}

void FormBinder::connectWidget(const QString& name, QWidget* widget) {
    FormModel& m = m_model;
    // The guard reads m_pushing when the signal fires, so pushes made later by refresh are blocked
    // as well.
    auto guard = [this]() { return !m_pushing; };
    if (auto* e = qobject_cast<QLineEdit*>(widget)) {
        // Every change of the text counts, not only typing: text put in by an accessibility client
        // (screen reader, on-screen keyboard, voice control) or by code must reach the model too.
        // Text the model pushes in (a read, a file) is not echoed back, so it is neither cut to the
        // field's typing limit nor run through the rules a second time.
        connect(e, &QLineEdit::textChanged, this, [&m, name, guard](const QString& t) {
            if (guard()) m.setText(name, t);
        });
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(widget)) {
        connect(p, &QPlainTextEdit::textChanged, this, [&m, name, p, guard]() {
            // A read-only memo never writes back.
            if (guard() && !p->isReadOnly()) m.setText(name, p->toPlainText());
        });
    } else if (auto* cb = qobject_cast<QComboBox*>(widget)) {
        // activated is emitted only for a user's choice, not for setCurrentIndex, so index changes
        // made by code stay out of the model.
        connect(cb, &QComboBox::activated, this, [&m, name, guard](int i) {
            if (guard()) m.setIndex(name, i);
        });
        if (cb->isEditable()) {
            connect(cb, &QComboBox::editTextChanged, this, [&m, name, guard](const QString& t) {
                if (guard()) m.setText(name, t);
            });
        }
    } else if (auto* chk = qobject_cast<QCheckBox*>(widget)) {
        // clicked fires on user clicks but not on setChecked. The state is stored before the
        // click, so handlers read the new value.
        connect(chk, &QCheckBox::clicked, this, [&m, name, guard](bool on) {
            if (!guard()) return;
            m.setChecked(name, on);
            m.click(name);
        });
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
        connect(list, &QListWidget::itemChanged, this, [&m, name, list, guard](QListWidgetItem* item) {
            if (guard()) m.setItemChecked(name, list->row(item), item->checkState() == Qt::Checked);
        });
    } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
        // valueChanged also fires when code calls setValue; the guard drops these during a push.
        connect(spin, &QSpinBox::valueChanged, this, [&m, name, guard](int v) {
            if (guard()) m.setValue(name, v);
        });
    } else if (auto* slider = qobject_cast<QSlider*>(widget)) {
        connect(slider, &QSlider::valueChanged, this, [&m, name, guard](int v) {
            if (guard()) m.setValue(name, v);
        });
    } else if (auto* btn = qobject_cast<QPushButton*>(widget)) {
        connect(btn, &QPushButton::clicked, this, [&m, name, guard]() {
            if (guard()) m.click(name);
        });
    } else if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
        connect(tabs, &QTabWidget::currentChanged, this, [&m, name, guard](int i) {
            if (guard()) m.setIndex(name, i);
        });
    } else if (auto* table = qobject_cast<QTableWidget*>(widget)) {
        connect(table, &QTableWidget::itemChanged, this, [&m, name, guard](QTableWidgetItem* item) {
            if (guard()) m.setCell(name, item->row(), item->column(), item->text());
        });
        // Moving to another row stores that row as the control's index; the column is not kept.
        connect(table, &QTableWidget::currentCellChanged, this, [&m, name, guard](int row, int, int, int) {
            if (guard()) m.setIndex(name, row);
        });
    } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        if (QButtonGroup* group = radioButtons(box)) {
            // The clicked id is the item position set by fillRadioGroup, so it is stored directly
            // as the index.
            connect(group, &QButtonGroup::idClicked, this, [&m, name, guard](int id) {
                if (!guard()) return;
                m.setIndex(name, id);
                m.click(name);
            });
        }
    }
}

void FormBinder::refresh(const QString& name) {
    auto it = m_bound.constFind(name);
    // A destroyed widget leaves a null QPointer and is skipped.
    if (it == m_bound.cend() || it->isNull()) return;
    const Control& c = m_model.control(name);
    QObject* obj = it->data();
    // The previous flag is restored on every exit, so a refresh that runs during another push does
    // not clear the outer push's flag.
    const bool wasPushing = m_pushing;
    m_pushing = true;

    // An action takes caption, enabled, visible and check state, then returns before the
    // widget-level enabled and visible step.
    if (auto* a = qobject_cast<QAction*>(obj)) {
        a->setText(c.caption);
        a->setEnabled(c.enabled);
        a->setVisible(c.visible);
        if (a->isCheckable()) a->setChecked(c.checked);
        m_pushing = wasPushing;
        return;
    }
    auto* w = qobject_cast<QWidget*>(obj);
    // Only the tab's text, visibility and enabled state change; the page widget itself is not
    // hidden or disabled.
    if (auto tab = m_tabs.constFind(name); tab != m_tabs.cend()) {
        if (tab->tabs && tab->page) {
            const int i = tab->tabs->indexOf(tab->page);
            // A page that has been removed from its QTabWidget gives -1 and is left alone.
            if (i >= 0) {
                tab->tabs->setTabText(i, c.caption);
                tab->tabs->setTabVisible(i, c.visible);
                tab->tabs->setTabEnabled(i, c.enabled);
            }
        }
        m_pushing = wasPushing;
        return;
    }

    if (auto* l = qobject_cast<QLabel*>(w)) {
        // Picture labels keep their content; the control's text is not applied to them.
        if (c.kind != Kind::Picture) l->setText(c.text);
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // A limit of 0 or below leaves the field's own limit unchanged.
        if (c.maxLength > 0) e->setMaxLength(c.maxLength);
        if (!c.mask.isEmpty() && e->inputMask() != c.mask) e->setInputMask(c.mask);
        // setText moves the cursor to the end, so unchanged text is not set again while the user
        // is typing.
        if (e->text() != c.text) e->setText(c.text);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        if (p->toPlainText() != c.text) p->setPlainText(c.text);
    } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
        QStringList current;
        for (int i = 0; i < cb->count(); ++i)
            current << cb->itemText(i);
        // The list is rebuilt only when the items differ, so an open popup is not cleared by a
        // change of index alone.
        if (current != c.items) {
            cb->clear();
            cb->addItems(c.items);
        }
        cb->setCurrentIndex(c.index);
        // An index of -1 clears the selection; an editable combo then shows the control's text.
        if (cb->isEditable() && c.index < 0) cb->setEditText(c.text);
    } else if (auto* chk = qobject_cast<QCheckBox*>(w)) {
        chk->setText(c.caption);
        chk->setChecked(c.checked);
    } else if (auto* list = qobject_cast<QListWidget*>(w)) {
        // The list is rebuilt only when the count changes; otherwise texts and states are updated
        // in place.
        if (list->count() != c.items.size()) {
            list->clear();
            for (const QString& t : c.items) {
                auto* item = new QListWidgetItem(t, list);
                item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            }
        }
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem* item = list->item(i);
            item->setText(c.items[i]);
            // Flag lists shorter than the items apply defaults: missing entries count as enabled
            // and unchecked.
            const bool on = i < c.itemEnabled.size() ? c.itemEnabled[i] : true;
            // A disabled item keeps the checkable flag, but without ItemIsEnabled the user cannot
            // toggle it.
            item->setFlags(on ? (Qt::ItemIsUserCheckable | Qt::ItemIsEnabled) : Qt::ItemIsUserCheckable);
            const bool checked = i < c.itemChecked.size() && c.itemChecked[i];
            item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        }
    } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
        // Unless max exceeds min, any int is accepted; for example, min = max = 0 gives the full
        // int range.
        if (c.max > c.min)
            spin->setRange(c.min, c.max);
        else
            spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        spin->setValue(c.value);
    } else if (auto* slider = qobject_cast<QSlider*>(w)) {
        if (c.max > c.min) slider->setRange(c.min, c.max);
        slider->setValue(c.value);
    } else if (auto* btn = qobject_cast<QPushButton*>(w)) {
        btn->setText(c.caption);
    } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
        // An index outside the tabs is ignored.
        if (c.index >= 0 && c.index < tabs->count()) tabs->setCurrentIndex(c.index);
    } else if (auto* table = qobject_cast<QTableWidget*>(w)) {
        const int rows = static_cast<int>(c.cells.size());
        // The column count comes from the first row; shorter rows fill only their own cells. With
        // no rows, the current column count is kept.
        const int cols = rows ? static_cast<int>(c.cells.first().size()) : table->columnCount();
        if (table->rowCount() != rows) table->setRowCount(rows);
        if (table->columnCount() != cols) table->setColumnCount(cols);
        for (int r = 0; r < rows; ++r) {
            for (int col = 0; col < cols && col < c.cells[r].size(); ++col) {
                QTableWidgetItem* item = table->item(r, col);
                if (!item) {
                    table->setItem(r, col, new QTableWidgetItem(c.cells[r][col]));
                } else if (item->text() != c.cells[r][col]) {
                    item->setText(c.cells[r][col]);
                }
            }
        }
        // The current cell moves only when the row differs, and the current column is kept where
        // it is (at least 0).
        if (c.index >= 0 && c.index < rows && table->currentRow() != c.index)
            table->setCurrentCell(c.index, std::max(0, table->currentColumn()));
    } else if (auto* bar = qobject_cast<QProgressBar*>(w)) {
        // Unless max exceeds min, the range ends at 100; for example, min 0 and max 0 give 0 to
        // 100.
        bar->setRange(c.min, c.max > c.min ? c.max : 100);
        bar->setValue(c.value);
    } else if (auto* status = qobject_cast<QStatusBar*>(w)) {
        auto labels = status->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        while (labels.size() < c.items.size()) {
            auto* l = new QLabel(status);
            // Labels are added until there is one per item, and only the label for the last item
            // stretches. For example, 3 items and 1 existing label add two more, and only the
            // third stretches. Surplus labels are emptied, not removed.
            status->addPermanentWidget(l, labels.size() + 1 == c.items.size() ? 1 : 0);
            labels << l;
        }
        for (int i = 0; i < labels.size(); ++i)
            labels[i]->setText(i < c.items.size() ? c.items[i] : QString());
    } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
        box->setTitle(c.caption);
        if (c.kind == Kind::RadioGroup) {
            fillRadioGroup(box, c.items);
            if (QButtonGroup* group = radioButtons(box)) {
                // button() returns nullptr for an index of -1 or out of range, and then no button
                // should stay checked.
                if (QAbstractButton* b = group->button(c.index)) {
                    b->setChecked(true);
                } else if (QAbstractButton* checked = group->checkedButton()) {
                    // An exclusive group does not let its checked button be unchecked, so
                    // exclusivity is lifted for that one step.
                    group->setExclusive(false);
                    checked->setChecked(false);
                    group->setExclusive(true);
                }
            }
        }
    }
    // Enabled and visible state reach every widget except actions and tab pages, which returned
    // earlier.
    if (w) {
        w->setEnabled(c.enabled);
        // Only child widgets follow the model's visibility; a top-level window is shown by its owner.
        if (w->parentWidget()) w->setHidden(!c.visible);
    }
    m_pushing = wasPushing;
}

} // namespace kt::gui
