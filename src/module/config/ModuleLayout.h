#pragma once
// Where the controls of the module window sit: for each settings page, its groups in reading order
// and the rows of each group. A row is a control with the caption shown beside it (a label control of
// the form, or a plain caption). Controls that name their page or group as parent in the form
// description and appear in no row are added after the groups of that page, in declaration order.

#include <QString>
#include <vector>

namespace kt {

struct LayoutRow {
    QString control;
    QString label; // a label control's name, a caption text, or empty (the control shows its own caption)
    std::vector<QString> beside = {}; // controls on the same line, after the control
};

struct LayoutGroup {
    QString title; // empty: rows without a frame
    std::vector<LayoutRow> rows;
};

struct LayoutPage {
    QString sheet; // tab sheet name
    std::vector<LayoutGroup> groups;
};

const std::vector<LayoutPage>& moduleLayout();

} // namespace kt
