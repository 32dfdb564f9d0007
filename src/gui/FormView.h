#pragma once
// Widgets for a form model, built and kept in sync by object name.
//
// createWidget() makes the Qt widget that shows one control of a FormModel (by its Kind), named with
// the control's name. FormBinder binds widgets to the model: model changes are pushed to the widget,
// user edits are written to the model, and button / menu clicks go to FormModel::click, where the
// core's handlers listen. Windows build their layout with these widgets and hold no logic.
//
// Kind -> widget: Label QLabel, Edit/MaskEdit QLineEdit, Memo QPlainTextEdit, ComboBox QComboBox,
// RadioGroup QGroupBox of QRadioButtons, CheckBox QCheckBox, CheckList QListWidget (checkable items),
// SpinEdit QSpinBox, TrackBar QSlider, Button QPushButton, MenuItem QAction, TabSheet a page of a
// QTabWidget, PageControl QTabWidget, GroupBox QGroupBox, Grid QTableWidget, ProgressBar QProgressBar,
// StatusBar QStatusBar (one QLabel per panel), Picture QLabel; Timer has no widget.
//
// Line edits write the model on every text change (typed, pasted, set by an accessibility client or
// by code); while the binder itself pushes model state into a widget, nothing is written back.

#include "form/FormModel.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class QAction;
class QTabWidget;
class QWidget;

namespace kt::gui {

// Creates the widget of control `name` (nullptr for kinds without a widget: Timer, MenuItem, TabSheet).
// The widget is not bound yet.
QWidget* createWidget(const FormModel& model, const QString& name, QWidget* parent = nullptr);

class FormBinder : public QObject {
    Q_OBJECT
public:
    explicit FormBinder(FormModel& model, QObject* parent = nullptr);

    FormModel& model() { return m_model; }

    // Binds every descendant of `root` whose object name is a control of the model, and every QAction
    // in it with such a name. Returns the number of newly bound objects.
    int bindAll(QWidget* root);
    // Binds one widget (its kind decides how) or one action.
    void bindWidget(const QString& name, QWidget* widget);
    void bindAction(const QString& name, QAction* action);
    // Binds a tab sheet: `page` is a page of `tabs`; the control's caption is the tab text and its
    // `visible` the tab's visibility.
    void bindTab(const QString& name, QTabWidget* tabs, QWidget* page);

    bool isBound(const QString& name) const { return m_bound.contains(name); }
    // Controls of the model without a bound widget (Timers excluded).
    QStringList unboundControls() const;
    // Named widgets and actions below `root` that look like controls but are not bound to the model.
    static QStringList unboundNames(QWidget* root, const FormModel& model);

    // Pushes the whole model to the widgets again.
    void refreshAll();

private:
    void refresh(const QString& name);
    void connectWidget(const QString& name, QWidget* widget);

    struct TabBinding {
        QPointer<QTabWidget> tabs;
        QPointer<QWidget> page;
    };

    FormModel& m_model;
    QPointer<QWidget> m_window; // the window of the first bindAll root: its title follows the model
    QHash<QString, QPointer<QObject>> m_bound;
    QHash<QString, TabBinding> m_tabs;
    bool m_pushing = false; // true while model state is written into widgets
};

} // namespace kt::gui
