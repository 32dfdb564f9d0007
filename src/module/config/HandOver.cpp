/*
 * Applies a product's hand-over to the module window. After hiding three pages, it walks a
 * per-product table in which each cell shows a page, hides it or leaves it as it is. It then shows
 * the extra phone number fields, hides the status window's temperature indicators and hides a
 * per-product set of controls. It also stores the product code, which applyFirmwareGating's
 * product rules test, and writes the product's model name into the status bar.
 */
#include "module/config/HandOver.h"

#include "module/config/ModuleData.h"

#include <QString>
#include <array>

namespace kt {

namespace {

// The blank value marks a table cell that leaves the page's visibility as it is.
enum Show : char { S = 'S', H = 'H', _ = ' ' };

// Pages after the hand-over, per product 72, 73, 74, 75, 76 (S shown, H hidden, blank unchanged).
struct PageRow {
    const char* sheet;
    // show[i] belongs to product 72 + i.
    std::array<Show, 5> show;
};

// clang-format off
constexpr std::array<PageRow, 19> kPages{{
    {"TabSheet4",  {S, H, H, S, H}}, // "Bemenet 3."
    {"TabSheet5",  {S, H, H, S, H}}, // "Bemenet 4."
    {"TabSheet6",  {H, H, H, H, H}}, // "Be5"
    {"TabSheet7",  {H, H, H, H, H}}, // "Be6"
    {"TabSheet8",  {H, H, H, H, H}}, // "Be7"
    {"TabSheet9",  {H, H, H, H, H}}, // "Be8"
    {"TabSheet11", {_, H, S, _, H}}, // "Tamper"
    {"TabSheet12", {S, S, S, S, S}}, // "Tápmonitor"
    {"TabSheet16", {H, H, H, H, H}}, // "Hőméséklet"
    {"TabSheet17", {H, H, H, H, S}}, // "GPS"
    {"TabSheet18", {H, H, H, H, H}}, // "Sebesség"
    {"TabSheet19", {H, H, H, H, H}}, // "Emelés"
    {"TabSheet22", {S, S, S, S, S}}, // "Hangok"
    {"TabSheet21", {H, H, S, H, H}}, // "CID/SMS"
    {"TabSheet25", {H, H, S, H, H}}, // "Vonalszimulátor"
    {"TabSheet31", {_, H, _, _, H}}, // "OUT2"
    {"TabSheet32", {_, H, _, H, H}}, // "OUT3"
    {"TabSheet33", {_, H, _, H, H}}, // "OUT4"
    {"TabSheet20", {H, H, H, H, _}}, // server settings
}};
// clang-format on

void hide(FormModel& form, std::initializer_list<const char*> names) {
    for (const char* n : names)
        form.setVisible(QString::fromLatin1(n), false);
}

// The options the smaller products do not have.
void hideExpansionOptions(FormModel& form) {
    hide(form, {"ComboBox15", "CheckBox12", "CheckEgyeb3", "CheckEgyeb4", "CheckEgyeb5", "CheckEgyeb6"});
}

// The radio group is set to item 0 before it is hidden; the encoder sets byte 81 bit 2 only when
// item 1 is selected, so the bit is stored as 0.
void hideGprsCustomerCode(FormModel& form) {
    form.setIndex("RadioGroup1", 0);
    hide(form, {"RadioGroup1", "CheckBox16", "Label105", "Edit19", "BitBtn15"});
}

} // namespace

// 72 and 75 share model name 0, 73 and 76 share name 1, and 74 uses name 2; value() gives an empty
// string when the list is too short, and so does an unknown code.
QString handOverStatusName(const ModuleData& data, int productCode) {
    switch (productCode) {
    case 72:
        return data.modelNames.value(0);
    case 73:
        return data.modelNames.value(1);
    case 74:
        return data.modelNames.value(2);
    case 75:
        return data.modelNames.value(0);
    case 76:
        return data.modelNames.value(1);
    default:
        return {};
    }
}

void applyHandOver(ModuleData& data, int productCode, FormModel* statusWindow) {
    // The range check comes first, so an unknown code changes neither the form nor
    // data.productCode.
    if (productCode < 72 || productCode > 76) return;
    FormModel& form = data.form;
    // Column into each PageRow; for example, product 74 reads show[2].
    const int column = productCode - 72;

    // Only product 76 skips this; its blank cell for TabSheet20 in the table then leaves the page
    // as it was.
    if (productCode <= 75) form.setVisible("TabSheet20", false);
    // The table below shows TabSheet22 again for every product, and TabSheet21 and TabSheet25 for
    // product 74 only.
    hide(form, {"TabSheet21", "TabSheet22", "TabSheet25"});

    form.setItem("StatusBar1", 1, handOverStatusName(data, productCode));
    data.productCode = productCode;

    // Blank cells are skipped; for example, TabSheet11 keeps its current visibility for products
    // 72 and 75.
    for (const PageRow& row : kPages) {
        const Show s = row.show[column];
        if (s != _) form.setVisible(QString::fromLatin1(row.sheet), s == S);
    }

    // MaskEdit5-MaskEdit8 and Label6-Label9 are shown for every product in range.
    for (int k = 5; k <= 8; ++k) {
        form.setVisible(QStringLiteral("MaskEdit%1").arg(k), true);
        form.setVisible(QStringLiteral("Label%1").arg(k + 1), true);
    }
    form.setVisible("Label96", true);
    form.setVisible("Label98", true);
    if (statusWindow) {
        statusWindow->setVisible("Label11", false);
        statusWindow->setVisible("Edit3", false);
    }

    switch (productCode) {
    case 72:
    case 75:
        form.setVisible("CheckBox16", false);
        // The door-phone window's product label takes model name 3.
        data.dphone.setCaption("Label12", data.modelNames.value(3));
        break;
    case 73:
        hideExpansionOptions(form);
        hideGprsCustomerCode(form);
        break;
    case 74:
        hide(form, {"Label106", "Label107", "SpinEdit15", "SpinEdit16", "Label57", "ComboBox12"});
        hideExpansionOptions(form);
        if (statusWindow)
            for (const char* n : {"Label22", "KFESZ", "LABKI11", "LABBE11"})
                statusWindow->setVisible(n, true);
        break;
    case 76:
        hideExpansionOptions(form);
        hide(form, {"Label57", "ComboBox12", "CheckBox17"});
        hideGprsCustomerCode(form);
        break;
    default:
        break;
    }
}

} // namespace kt
