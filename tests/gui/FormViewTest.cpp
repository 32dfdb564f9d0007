/*
 * Builds a small form from a FormModel declaration, creates its widgets with createWidget under
 * one root, and lets FormBinder connect model and widgets by object name. The three tests check
 * that binding covers exactly the declared controls, that model setters reach the widgets, and
 * that user edits and clicks reach the model without pushed state coming back as another change.
 */
#include "gui/FormView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace kt;
using namespace kt::gui;

namespace {

struct Window {
    // Declared before binder, so the model already exists when binder is constructed from it;
    // members initialize in declaration order.
    FormModel model{"TTest"};
    QWidget root;
    FormBinder binder{model};
    QTabWidget* tabs = nullptr;

    Window() {
        // Every control is declared before any widget is made, since createWidget is handed the
        // model and a control name.
        model.declare(std::vector<ControlDesc>{
            {.name = "PageControl1", .kind = Kind::PageControl},
            {.name = "TabSheet1", .kind = Kind::TabSheet, .caption = "Bemenet 1."},
            {.name = "TabSheet2", .kind = Kind::TabSheet, .caption = "Bemenet 2."},
            {.name = "ComboBox1", .kind = Kind::ComboBox, .items = {"a", "b"}, .def = 0},
            {.name = "SpinEdit1", .kind = Kind::SpinEdit, .min = 1, .max = 255, .def = 7},
            {.name = "Edit1", .kind = Kind::Edit, .def = QString("8527"), .maxLength = 4},
            {.name = "SMSst1", .kind = Kind::CheckList, .items = {"Szám 1.", "Szám 2."}},
            {.name = "RadioGroup1",
             .kind = Kind::RadioGroup,
             .caption = "GPRS",
             .items = {"x", "y"},
             .def = 0},
            {.name = "CheckBox1", .kind = Kind::CheckBox, .caption = "Életjel küldés"},
            {.name = "StringGrid2", .kind = Kind::Grid, .rows = 2, .cols = 2},
            {.name = "Mentes1", .kind = Kind::MenuItem, .caption = "Mentés fájlba"},
        });
        auto* layout = new QVBoxLayout(&root);
        // The cast relies on createWidget returning a QTabWidget for a PageControl.
        tabs = static_cast<QTabWidget*>(createWidget(model, "PageControl1", &root));
        layout->addWidget(tabs);
        // Pages are plain widgets named after the TabSheet controls so the binder can match them;
        // tab texts start empty here, and the caption check below expects model captions to reach
        // them.
        auto* page1 = new QWidget;
        page1->setObjectName("TabSheet1");
        auto* page2 = new QWidget;
        page2->setObjectName("TabSheet2");
        tabs->addTab(page1, "");
        tabs->addTab(page2, "");
        auto* pl = new QVBoxLayout(page1);
        for (const char* n :
             {"ComboBox1", "SpinEdit1", "Edit1", "SMSst1", "RadioGroup1", "CheckBox1", "StringGrid2"})
            pl->addWidget(createWidget(model, n, page1));
        // The menu item exists only as a QAction on the root, found through its object name.
        auto* action = new QAction(&root);
        action->setObjectName("Mentes1");
        root.addAction(action);
        // Binding runs after every widget and the action exist under root, so each declared name
        // has something to find.
        binder.bindAll(&root);
    }
    // Finds a descendant of root by object name and type; yields null when the name is missing or
    // the type differs.
    template <class T> T* w(const char* name) { return root.findChild<T*>(name); }
};

} // namespace

TEST(FormBinder, BindsEveryControlAndNothingElse) {
    Window win;
    EXPECT_TRUE(win.binder.unboundControls().isEmpty())
        << win.binder.unboundControls().join(",").toStdString();
    // unboundNames looks the other way: widgets under root whose names the model does not declare,
    // as the Edit99 check below shows.
    EXPECT_TRUE(FormBinder::unboundNames(&win.root, win.model).isEmpty());
    auto* stray = new QLineEdit(&win.root);
    stray->setObjectName("Edit99");
    EXPECT_EQ(FormBinder::unboundNames(&win.root, win.model), QStringList{"Edit99"});
}

TEST(FormBinder, ModelChangesReachWidgets) {
    Window win;
    win.model.setIndex("ComboBox1", 1);
    // 300 lies above the declared max of 255; the widget check below expects 255.
    win.model.setValue("SpinEdit1", 300);
    win.model.setItemChecked("SMSst1", 1, true);
    win.model.setItemEnabled("SMSst1", 0, false);
    win.model.setIndex("RadioGroup1", 1);
    win.model.setCell("StringGrid2", 1, 1, "E130");
    win.model.setVisible("TabSheet2", false);
    win.model.setCaption("TabSheet1", "Input 1");
    win.model.setEnabled("Mentes1", false);

    EXPECT_EQ(win.w<QComboBox>("ComboBox1")->currentIndex(), 1);
    EXPECT_EQ(win.w<QSpinBox>("SpinEdit1")->value(), 255);
    EXPECT_EQ(win.w<QListWidget>("SMSst1")->item(1)->checkState(), Qt::Checked);
    // A disabled checklist item has Qt::ItemIsEnabled cleared from its flags.
    EXPECT_FALSE(win.w<QListWidget>("SMSst1")->item(0)->flags() & Qt::ItemIsEnabled);
    // The radio buttons are children of the group box; model index 1 must check the second one.
    EXPECT_TRUE(win.w<QGroupBox>("RadioGroup1")->findChildren<QRadioButton*>().at(1)->isChecked());
    EXPECT_EQ(win.w<QTableWidget>("StringGrid2")->item(1, 1)->text(), "E130");
    // TabSheet2 is the second page added, so its visibility is that of tab index 1.
    EXPECT_FALSE(win.tabs->isTabVisible(1));
    EXPECT_EQ(win.tabs->tabText(0), "Input 1");
    EXPECT_FALSE(win.root.findChild<QAction*>("Mentes1")->isEnabled());
}

TEST(FormBinder, UserEditsReachModelAndClicksAreReported) {
    Window win;
    QSignalSpy clicked(&win.model, &FormModel::clicked);
    // In Qt, setText alone does not emit textEdited, so the signal is emitted here to act as
    // typing.
    win.w<QLineEdit>("Edit1")->setText("12");
    emit win.w<QLineEdit>("Edit1")->textEdited("12");
    EXPECT_EQ(win.model.text("Edit1"), "12");
    // QSpinBox::setValue emits valueChanged, which the model must pick up.
    win.w<QSpinBox>("SpinEdit1")->setValue(9);
    EXPECT_EQ(win.model.value("SpinEdit1"), 9);
    // One click toggles the box; the model must then report it checked.
    win.w<QCheckBox>("CheckBox1")->click();
    EXPECT_TRUE(win.model.checked("CheckBox1"));
    win.w<QListWidget>("SMSst1")->item(0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(win.model.itemChecked("SMSst1", 0));
    win.w<QTableWidget>("StringGrid2")->item(0, 1)->setText("x");
    EXPECT_EQ(win.model.cell("StringGrid2", 0, 1), "x");
    win.w<QGroupBox>("RadioGroup1")->findChildren<QRadioButton*>().at(1)->click();
    EXPECT_EQ(win.model.index("RadioGroup1"), 1);
    win.root.findChild<QAction*>("Mentes1")->trigger();
    // Other clicks may be reported as well, so only a lower bound and the last entry's name are
    // checked.
    ASSERT_GE(clicked.count(), 2);
    EXPECT_EQ(clicked.last().at(0).toString(), "Mentes1");
    // Pushing model state into widgets does not echo back as user edits.
    QSignalSpy changed(&win.model, &FormModel::changed);
    win.model.setValue("SpinEdit1", 20);
    // Exactly one: the setter's own signal; the spin box's valueChanged caused by the push must
    // not add a second.
    EXPECT_EQ(changed.count(), 1);
}
