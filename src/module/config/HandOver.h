#pragma once
// What the launcher's hand-over does to the module window for a product: the pages shown and hidden,
// the controls set for the product, the product name in the status bar and the product code.

class QString;

namespace kt {

struct ModuleData;
class FormModel;

// Product name the module window's status bar (panel 1) shows after the hand-over of `productCode`.
QString handOverStatusName(const ModuleData& data, int productCode);

// Applies the hand-over of `productCode` (72-76; other codes change nothing) to the module window's
// form, its `productCode` and the door-phone window's product label. `statusWindow` is the module
// status window's form (TQ7Form2), or null when it has none.
void applyHandOver(ModuleData& data, int productCode, FormModel* statusWindow = nullptr);

} // namespace kt
