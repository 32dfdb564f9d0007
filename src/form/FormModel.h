#pragma once
// The form model: the state of every named control of one window, without widgets.
//
// Every window of the program (TForm1, TQ7Form1, TDPhone1, ...) has one FormModel. Its controls are
// declared from a form description (a table of ControlDesc) and addressed by their object names
// ("ComboBox1", "SMSst1", "kijelzo", ...). Codecs, editing rules, feature gating, the command engine
// and the language tables read and write only this model; the GUI binds widgets to it by object name.

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace kt {

enum class Kind {
    Label,       // caption shown as text; `text` holds it
    Edit,        // one-line edit; `text`, optional `maxLength` (a typing limit, kept by the widget)
    MaskEdit,    // edit with an input mask (`mask`); `text`
    Memo,        // multi-line text; `text`
    ComboBox,    // `items`, `index` (-1 = no selection), `text` (editable lists)
    RadioGroup,  // `items`, `index`, `caption`
    CheckBox,    // `checked`, `caption`
    CheckList,   // `items`, per-item `itemChecked` / `itemEnabled`
    SpinEdit,    // `value` clamped to `min`..`max`
    TrackBar,    // `value` clamped to `min`..`max`
    Button,      // `caption`; clicks are reported through FormModel::click
    MenuItem,    // `caption`, `checked`; clicks through FormModel::click
    TabSheet,    // a page of a page control; `caption`, `visible` is the tab's visibility
    PageControl, // a set of tab sheets; `index` is the active page
    GroupBox,    // `caption`
    Grid,        // `cells` rows x cols of text; `index` is the current row (-1 = none)
    ProgressBar, // `value` within `min`..`max`
    StatusBar,   // panels as `items`
    Picture,     // an image; `visible`
    Timer,       // a non-visual timer; `value` = interval in ms, `enabled` = running
};

const char* kindName(Kind kind);

// One row of a form description. Fields after `kind` are optional (designated initialisers).
struct ControlDesc {
    QString name;
    Kind kind = Kind::Label;
    QString parent;  // containing page/group ("" = the window itself)
    QString caption; // Hungarian design caption (buttons, check boxes, tabs, groups, labels)
    QStringList items;
    int min = 0;
    int max = 0;
    QVariant def; // default: QString text, int index/value, bool checked, QList<bool> for check lists
    int rows = 0; // grids
    int cols = 0;
    QString mask; // mask edits
    int maxLength = 0;
    bool visible = true;
    bool enabled = true;
};

struct Control {
    QString name;
    Kind kind = Kind::Label;
    QString parent;
    QString caption;
    QString text;
    QStringList items;
    int index = -1;
    bool checked = false;
    int value = 0;
    int min = 0;
    int max = 0;
    QList<bool> itemChecked;
    QList<bool> itemEnabled;
    QList<QStringList> cells;
    QString mask;
    int maxLength = 0;
    bool enabled = true;
    bool visible = true;
};

class FormModel : public QObject {
    Q_OBJECT
public:
    explicit FormModel(const QString& windowName, QObject* parent = nullptr);
    ~FormModel() override;

    const QString& windowName() const { return m_windowName; }

    // Every form model alive in the process, in creation order (all windows, or those of one window
    // class). The language application walks these, so a window gets its texts by having a model.
    static QList<FormModel*> liveModels();
    static QList<FormModel*> liveModels(const QString& windowName);

    // The window's own caption ("" = the view keeps the title it sets itself). The views show it.
    const QString& windowCaption() const { return m_windowCaption; }
    void setWindowCaption(const QString& caption);

    // Declares the controls of a description. A name declared twice is refused (returns false) and
    // recorded in duplicateNames(), so a description with a typo or a clash shows up in the tests.
    bool declare(const ControlDesc& desc);
    void declare(const std::vector<ControlDesc>& descs);

    bool has(const QString& name) const { return m_index.contains(name); }
    QStringList names() const; // in declaration order
    const ControlDesc* description(const QString& name) const;
    const Control* find(const QString& name) const;
    const Control& control(const QString& name) const; // unknown name: a blank control (recorded)

    // Restores every control (or one) to its declared default.
    void resetToDefaults();
    void resetToDefault(const QString& name);

    // --- readers ---
    QString text(const QString& name) const;
    QString caption(const QString& name) const;
    QStringList items(const QString& name) const;
    int index(const QString& name) const;
    bool checked(const QString& name) const;
    int value(const QString& name) const;
    bool itemChecked(const QString& name, int item) const;
    bool itemEnabled(const QString& name, int item) const;
    QString cell(const QString& name, int row, int col) const;
    int rowCount(const QString& name) const;
    int colCount(const QString& name) const;
    bool enabled(const QString& name) const;
    bool visible(const QString& name) const;
    // Text of the selected item of a list ("" when nothing is selected), or the edit text of an
    // editable combo box when it has no selection.
    QString currentText(const QString& name) const;

    // --- writers (each emits changed(name) when the state really changes) ---
    void setText(const QString& name, const QString& text);
    void setCaption(const QString& name, const QString& caption);
    void setItems(const QString& name, const QStringList& items); // keeps index if still valid
    void setItem(const QString& name, int item, const QString& text);
    void setIndex(const QString& name, int index); // outside the items: no selection (-1)
    void setChecked(const QString& name, bool checked);
    void setValue(const QString& name, int value); // clamped to the range
    void setRange(const QString& name, int min, int max);
    void setItemChecked(const QString& name, int item, bool checked);
    void setItemEnabled(const QString& name, int item, bool enabled);
    void setCell(const QString& name, int row, int col, const QString& text);
    void setRowCount(const QString& name, int rows);
    void setEnabled(const QString& name, bool enabled);
    void setVisible(const QString& name, bool visible);

    // A user gesture on a button or menu item (or the same gesture from the CLI or a test).
    void click(const QString& name);

    // Names asked for that were never declared: a test asserts this stays empty.
    const QSet<QString>& unknownNames() const { return m_unknown; }
    const QStringList& duplicateNames() const { return m_duplicates; }

signals:
    void changed(const QString& name);
    void clicked(const QString& name);
    void windowCaptionChanged(const QString& caption);

private:
    Control* mut(const QString& name);
    void emitChanged(const QString& name) { emit changed(name); }

    QString m_windowName;
    QString m_windowCaption;
    std::vector<Control> m_controls;
    std::vector<ControlDesc> m_descs;
    QHash<QString, int> m_index;
    mutable QSet<QString> m_unknown;
    QStringList m_duplicates;
};

} // namespace kt
