// The hand-over's pages and controls per product.
#include "module/config/HandOver.h"
#include "module/config/ModuleData.h"

#include <gtest/gtest.h>

using namespace kt;

TEST(HandOver, PagesAndControlsPerProduct) {
    struct Case {
        int product;
        QStringList shown;
        QStringList hidden;
        QString status;
    };
    // Each case gives a product code, names that must end up visible or hidden, and the text
    // expected at index 1 of StatusBar1's items.
    const std::vector<Case> cases{
        {72,
         {"TabSheet4", "TabSheet12", "TabSheet22", "MaskEdit8", "Label96"},
         {"TabSheet6", "TabSheet21", "TabSheet25", "TabSheet20", "TabSheet17", "CheckBox16"},
         "KT-LIN"},
        {73,
         {"TabSheet12"},
         {"TabSheet4", "TabSheet11", "TabSheet31", "TabSheet33", "ComboBox15", "CheckEgyeb5", "RadioGroup1",
          "Edit19", "BitBtn15"},
         "KT-ROVENS"},
        {74,
         {"TabSheet11", "TabSheet21", "TabSheet25", "TabSheet31"},
         {"TabSheet4", "TabSheet20", "SpinEdit15", "Label57", "ComboBox12", "CheckBox12"},
         "KT-PARVINUS"},
        {75, {"TabSheet4", "TabSheet31"}, {"TabSheet32", "TabSheet21", "CheckBox16"}, "KT-LIN"},
        {76,
         {"TabSheet17", "TabSheet22"},
         {"TabSheet4", "TabSheet32", "CheckBox17", "RadioGroup1"},
         "KT-ROVENS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product);
        // A fresh ModuleData per case keeps one product's changes from leaking into the next.
        ModuleData m;
        // MaskEdit8 starts hidden and RadioGroup1 at 1, so the checks can see product 72 show
        // MaskEdit8 and products 73 and 76 reset the group to 0.
        m.form.setVisible("MaskEdit8", false);
        m.form.setIndex("RadioGroup1", 1);
        applyHandOver(m, c.product);
        EXPECT_EQ(m.productCode, c.product);
        for (const QString& n : c.shown)
            EXPECT_TRUE(m.form.visible(n)) << n.toStdString();
        for (const QString& n : c.hidden)
            EXPECT_FALSE(m.form.visible(n)) << n.toStdString();
        EXPECT_EQ(m.form.items("StatusBar1").value(1), c.status);
        if (c.product == 73 || c.product == 76) {
            EXPECT_EQ(m.form.index("RadioGroup1"), 0);
        }
        // The form must have met no unknown control names; any that turn up are joined into the
        // failure message.
        EXPECT_TRUE(m.form.unknownNames().isEmpty())
            << m.form.unknownNames().values().join(",").toStdString();
    }
    // Blank cells of the table leave a page as it was; other codes change nothing.
    ModuleData m;
    m.form.setVisible("TabSheet11", false);
    applyHandOver(m, 72);
    EXPECT_FALSE(m.form.visible("TabSheet11"));
    // 77 has no entry, so productCode keeps the 72 set just before.
    applyHandOver(m, 77);
    EXPECT_EQ(m.productCode, 72);
    EXPECT_EQ(m.dphone.caption("Label12"), "KT-GATEWIS");
}
