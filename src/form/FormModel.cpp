/*
 * Keeps the state of a window's controls apart from any widget. declare turns each ControlDesc
 * into a Control with its default state and keeps the description beside it, indexed by name, so
 * the reset methods can rebuild controls from it. Getters read through control(), which warns once
 * about an unknown name and returns a blank Control. Setters go through mut(), and most of them
 * return without signalling when nothing changes. Each model adds itself to a process-wide list on
 * construction and removes itself on destruction.
 */
#include "form/FormModel.h"

#include <QDebug>
#include <algorithm>

namespace kt {

// A value outside the listed kinds returns "?".
const char* kindName(Kind kind) {
    switch (kind) {
    case Kind::Label:
        return "Label";
    case Kind::Edit:
        return "Edit";
    case Kind::MaskEdit:
        return "MaskEdit";
    case Kind::Memo:
        return "Memo";
    case Kind::ComboBox:
        return "ComboBox";
    case Kind::RadioGroup:
        return "RadioGroup";
    case Kind::CheckBox:
        return "CheckBox";
    case Kind::CheckList:
        return "CheckList";
    case Kind::SpinEdit:
        return "SpinEdit";
    case Kind::TrackBar:
        return "TrackBar";
    case Kind::Button:
        return "Button";
    case Kind::MenuItem:
        return "MenuItem";
    case Kind::TabSheet:
        return "TabSheet";
    case Kind::PageControl:
        return "PageControl";
    case Kind::GroupBox:
        return "GroupBox";
    case Kind::Grid:
        return "Grid";
    case Kind::ProgressBar:
        return "ProgressBar";
    case Kind::StatusBar:
        return "StatusBar";
    case Kind::Picture:
        return "Picture";
    case Kind::Timer:
        return "Timer";
    }
    return "?";
}

namespace {

// Builds a control in its default state from its description. declare and the reset methods share
// it, so a reset gives the same state as a fresh declaration.
Control fromDesc(const ControlDesc& d) {
    Control c;
    c.name = d.name;
    c.kind = d.kind;
    c.parent = d.parent;
    c.caption = d.caption;
    c.items = d.items;
    c.min = d.min;
    c.max = d.max;
    c.mask = d.mask;
    c.maxLength = d.maxLength;
    c.visible = d.visible;
    c.enabled = d.enabled;
    switch (d.kind) {
    case Kind::ComboBox:
    case Kind::RadioGroup:
    case Kind::PageControl:
        // Lists and page controls take the default as an index, and no default means -1. An index
        // past the items becomes -1 for lists but is kept for a page control.
        c.index = d.def.isValid() ? d.def.toInt() : -1;
        if (c.index >= c.items.size() && d.kind != Kind::PageControl) c.index = -1;
        // A string default selects by text: items {A,B} with default "B" give index 1 and text B.
        // A text not in the list gives index -1 but keeps the text.
        if (d.def.typeId() == QMetaType::QString) { // editable list given by its text
            c.index = static_cast<int>(c.items.indexOf(d.def.toString()));
            c.text = d.def.toString();
        }
        break;
    case Kind::CheckBox:
    case Kind::MenuItem:
        c.checked = d.def.toBool();
        break;
    case Kind::SpinEdit:
    case Kind::TrackBar:
    case Kind::ProgressBar:
    case Kind::Timer:
        c.value = d.def.toInt();
        // Clamps when max > min or max is nonzero. With min 0 and max 0 there is no clamp. With
        // min 5 and max 3 the upper bound becomes max(5,3) = 5, so the value is 5; the std::max
        // keeps std::clamp's low bound at or below its high bound.
        if (c.max > c.min || c.max != 0) c.value = std::clamp(c.value, c.min, std::max(c.min, c.max));
        break;
    case Kind::CheckList: {
        const auto n = c.items.size();
        // Both flag lists match the item count. Extra defaults are ignored, and items without a
        // default start unchecked; every item starts enabled.
        c.itemChecked = QList<bool>(n, false);
        c.itemEnabled = QList<bool>(n, true);
        const QList<bool> def = d.def.value<QList<bool>>();
        for (qsizetype i = 0; i < std::min(n, def.size()); ++i)
            c.itemChecked[i] = def[i];
        break;
    }
    case Kind::Grid:
        // d.rows rows of d.cols empty cells.
        c.cells = QList<QStringList>(d.rows, QStringList(d.cols));
        break;
    default:
        c.text = d.def.toString();
        break;
    }
    // This overrides the default branch for text controls. With no default a label shows its
    // caption, and the other text controls are empty.
    if (d.kind == Kind::Label || d.kind == Kind::Edit || d.kind == Kind::MaskEdit || d.kind == Kind::Memo) {
        c.text = d.def.isValid() ? d.def.toString() : (d.kind == Kind::Label ? d.caption : QString());
    }
    return c;
}

} // namespace

namespace {

// The live models; only the user-interface thread creates and destroys them.
QList<FormModel*>& registry() {
    static QList<FormModel*> models;
    return models;
}

} // namespace

// Each model lists itself for liveModels until its destructor removes it.
FormModel::FormModel(const QString& windowName, QObject* parent) : QObject(parent), m_windowName(windowName) {
    registry().append(this);
}

FormModel::~FormModel() {
    registry().removeOne(this);
}

// Returns a copy, so models created or destroyed later do not change a list already taken.
QList<FormModel*> FormModel::liveModels() {
    return registry();
}

QList<FormModel*> FormModel::liveModels(const QString& windowName) {
    QList<FormModel*> out;
    for (FormModel* m : registry())
        if (m->windowName() == windowName) out.append(m);
    return out;
}

void FormModel::setWindowCaption(const QString& caption) {
    if (caption == m_windowCaption) return;
    m_windowCaption = caption;
    emit windowCaptionChanged(caption);
}

bool FormModel::declare(const ControlDesc& desc) {
    // An empty or repeated name is refused and recorded in m_duplicates; the first declaration
    // stays in force.
    if (desc.name.isEmpty() || m_index.contains(desc.name)) {
        m_duplicates << desc.name;
        qWarning().noquote() << m_windowName << ": control declared twice or unnamed:" << desc.name;
        return false;
    }
    // The index is the position in m_controls. m_controls and m_descs are appended together, so
    // the same position finds a control's description.
    m_index.insert(desc.name, static_cast<int>(m_controls.size()));
    m_controls.push_back(fromDesc(desc));
    m_descs.push_back(desc);
    return true;
}

void FormModel::declare(const std::vector<ControlDesc>& descs) {
    m_controls.reserve(m_controls.size() + descs.size());
    m_descs.reserve(m_descs.size() + descs.size());
    for (const auto& d : descs)
        declare(d);
}

QStringList FormModel::names() const {
    QStringList out;
    out.reserve(static_cast<qsizetype>(m_controls.size()));
    for (const auto& c : m_controls)
        out << c.name;
    return out;
}

const ControlDesc* FormModel::description(const QString& name) const {
    auto it = m_index.constFind(name);
    // The pointer points into the stored list, so a later declare that grows the list can leave it
    // dangling.
    return it == m_index.cend() ? nullptr : &m_descs[static_cast<size_t>(*it)];
}

const Control* FormModel::find(const QString& name) const {
    auto it = m_index.constFind(name);
    return it == m_index.cend() ? nullptr : &m_controls[static_cast<size_t>(*it)];
}

const Control& FormModel::control(const QString& name) const {
    // Unknown names get this shared default control, so callers never receive a null.
    static const Control blank;
    if (const Control* c = find(name)) return *c;
    // Warns only once per unknown name; m_unknown remembers which names were already reported.
    if (!m_unknown.contains(name)) {
        m_unknown.insert(name);
        qWarning().noquote() << m_windowName << ": unknown control" << name;
    }
    return blank;
}

Control* FormModel::mut(const QString& name) {
    auto it = m_index.constFind(name);
    if (it == m_index.cend()) {
        if (!m_unknown.contains(name)) {
            m_unknown.insert(name);
            qWarning().noquote() << m_windowName << ": unknown control" << name;
        }
        return nullptr;
    }
    return &m_controls[static_cast<size_t>(*it)];
}

void FormModel::resetToDefaults() {
    // Signals a change for every control, even one that was already at its default.
    for (size_t i = 0; i < m_controls.size(); ++i) {
        m_controls[i] = fromDesc(m_descs[i]);
        emit changed(m_controls[i].name);
    }
}

void FormModel::resetToDefault(const QString& name) {
    auto it = m_index.constFind(name);
    if (it == m_index.cend()) return;
    m_controls[static_cast<size_t>(*it)] = fromDesc(m_descs[static_cast<size_t>(*it)]);
    emit changed(name);
}

QString FormModel::text(const QString& name) const {
    return control(name).text;
}
QString FormModel::caption(const QString& name) const {
    return control(name).caption;
}
QStringList FormModel::items(const QString& name) const {
    return control(name).items;
}
int FormModel::index(const QString& name) const {
    return control(name).index;
}
bool FormModel::checked(const QString& name) const {
    return control(name).checked;
}
int FormModel::value(const QString& name) const {
    return control(name).value;
}
bool FormModel::enabled(const QString& name) const {
    return control(name).enabled;
}
bool FormModel::visible(const QString& name) const {
    return control(name).visible;
}

bool FormModel::itemChecked(const QString& name, int item) const {
    const auto& c = control(name);
    return item >= 0 && item < c.itemChecked.size() && c.itemChecked[item];
}

bool FormModel::itemEnabled(const QString& name, int item) const {
    const auto& c = control(name);
    return item >= 0 && item < c.itemEnabled.size() && c.itemEnabled[item];
}

QString FormModel::cell(const QString& name, int row, int col) const {
    const auto& c = control(name);
    if (row < 0 || row >= c.cells.size() || col < 0 || col >= c.cells[row].size()) return {};
    return c.cells[row][col];
}

int FormModel::rowCount(const QString& name) const {
    return static_cast<int>(control(name).cells.size());
}

int FormModel::colCount(const QString& name) const {
    const auto& c = control(name);
    // The column count comes from the first row. A grid with no rows falls back to the declared
    // column count, or 0 without a description.
    return c.cells.isEmpty() ? (description(name) ? description(name)->cols : 0)
                             : static_cast<int>(c.cells.first().size());
}

QString FormModel::currentText(const QString& name) const {
    const auto& c = control(name);
    // The selected item's text when the index is valid. Otherwise a combo box gives its free text
    // and other kinds give "".
    if (c.index >= 0 && c.index < c.items.size()) return c.items[c.index];
    return c.kind == Kind::ComboBox ? c.text : QString();
}

void FormModel::setText(const QString& name, const QString& text) {
    Control* c = mut(name);
    if (!c) return;
    // `maxLength` limits what the user can type (the widget enforces it); text the program assigns,
    // e.g. a field decoded from the module, is kept whole so a read and write-back never cuts it.
    const QString& t = text;
    // On a combo box the text also selects the matching item, or index -1 while the text is kept.
    if (c->kind == Kind::ComboBox) {
        const int idx = static_cast<int>(c->items.indexOf(t));
        if (c->text == t && c->index == idx) return;
        c->text = t;
        c->index = idx;
        emitChanged(name);
        return;
    }
    if (c->text == t) return;
    c->text = t;
    emitChanged(name);
}

void FormModel::setCaption(const QString& name, const QString& caption) {
    Control* c = mut(name);
    if (!c || c->caption == caption) return;
    c->caption = caption;
    // A label shows its caption, so the two stay equal.
    if (c->kind == Kind::Label) c->text = caption;
    emitChanged(name);
}

void FormModel::setItems(const QString& name, const QStringList& items) {
    Control* c = mut(name);
    if (!c || c->items == items) return;
    c->items = items;
    // A selection past the new list is dropped. Check-list flags are resized to the new count:
    // existing flags keep their position, and new items start unchecked and enabled.
    if (c->index >= items.size()) c->index = -1;
    if (c->kind == Kind::CheckList) {
        c->itemChecked.resize(items.size(), false);
        c->itemEnabled.resize(items.size(), true);
    }
    emitChanged(name);
}

void FormModel::setItem(const QString& name, int item, const QString& text) {
    Control* c = mut(name);
    if (!c || item < 0 || item >= c->items.size() || c->items[item] == text) return;
    c->items[item] = text;
    emitChanged(name);
}

void FormModel::setIndex(const QString& name, int index) {
    Control* c = mut(name);
    if (!c) return;
    // Lists select an item, page controls a page, grids their current row.
    const int limit =
        c->kind == Kind::Grid ? static_cast<int>(c->cells.size()) : static_cast<int>(c->items.size());
    // Out-of-range indexes become -1, except on page controls. A combo box with 3 items given 5
    // gets -1, while a page control keeps 5. A grid counts its rows.
    const int idx = (index >= 0 && (index < limit || c->kind == Kind::PageControl)) ? index : -1;
    if (c->index == idx) return;
    c->index = idx;
    // A combo box's text follows the selection, and no selection clears it.
    if (c->kind == Kind::ComboBox) c->text = idx >= 0 ? c->items[idx] : QString();
    emitChanged(name);
}

void FormModel::setChecked(const QString& name, bool checked) {
    Control* c = mut(name);
    if (!c || c->checked == checked) return;
    c->checked = checked;
    emitChanged(name);
}

void FormModel::setValue(const QString& name, int value) {
    Control* c = mut(name);
    if (!c) return;
    // Clamps only when max > min; a control with min 0 and max 0 takes any value.
    const int v = (c->max > c->min) ? std::clamp(value, c->min, c->max) : value;
    if (c->value == v) return;
    c->value = v;
    emitChanged(name);
}

void FormModel::setRange(const QString& name, int min, int max) {
    Control* c = mut(name);
    if (!c) return;
    c->min = min;
    c->max = max;
    // Signals even when the range is unchanged. The value is pulled into a valid range, so it is
    // never left outside it.
    if (max > min) c->value = std::clamp(c->value, min, max);
    emitChanged(name);
}

void FormModel::setItemChecked(const QString& name, int item, bool checked) {
    Control* c = mut(name);
    if (!c || item < 0 || item >= c->itemChecked.size() || c->itemChecked[item] == checked) return;
    c->itemChecked[item] = checked;
    emitChanged(name);
}

void FormModel::setItemEnabled(const QString& name, int item, bool enabled) {
    Control* c = mut(name);
    if (!c || item < 0 || item >= c->itemEnabled.size() || c->itemEnabled[item] == enabled) return;
    c->itemEnabled[item] = enabled;
    emitChanged(name);
}

void FormModel::setCell(const QString& name, int row, int col, const QString& text) {
    Control* c = mut(name);
    if (!c || row < 0 || col < 0 || row >= c->cells.size() || col >= c->cells[row].size()) return;
    if (c->cells[row][col] == text) return;
    c->cells[row][col] = text;
    emitChanged(name);
}

void FormModel::setRowCount(const QString& name, int rows) {
    Control* c = mut(name);
    if (!c || rows < 0 || rows == c->cells.size()) return;
    // New rows get the column count of the first row, or the declared count when the grid is
    // empty. Shrinking drops the last rows.
    const int cols = c->cells.isEmpty() ? (description(name) ? description(name)->cols : 0)
                                        : static_cast<int>(c->cells.first().size());
    c->cells.resize(rows, QStringList(cols));
    emitChanged(name);
}

void FormModel::setEnabled(const QString& name, bool enabled) {
    Control* c = mut(name);
    if (!c || c->enabled == enabled) return;
    c->enabled = enabled;
    emitChanged(name);
}

void FormModel::setVisible(const QString& name, bool visible) {
    Control* c = mut(name);
    if (!c || c->visible == visible) return;
    c->visible = visible;
    emitChanged(name);
}

void FormModel::click(const QString& name) {
    const Control* c = find(name);
    if (!c) {
        // mut is called only to warn about the unknown name once.
        mut(name); // records the unknown name
        return;
    }
    // A disabled control swallows the click without any signal.
    if (!c->enabled) return;
    emit clicked(name);
}

} // namespace kt
