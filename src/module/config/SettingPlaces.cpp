/*
 * Finds where the window shows a setting by walking the static module layout page by page, frame
 * by frame, row by row, and taking the first row whose control matches. The page comes from the
 * layout and the caption from the form. Controls the layout does not place fall back to
 * plainPlace.
 */
#include "module/config/SettingPlaces.h"

#include "form/FormModel.h"
#include "module/config/ModuleLayout.h"

namespace kt {

SettingPlace windowPlace(const FormModel& form, const QString& control) {
    for (const LayoutPage& page : moduleLayout()) {
        for (const LayoutGroup& group : page.groups) {
            for (const LayoutRow& row : group.rows) {
                if (row.control != control) continue;
                SettingPlace p{page.sheet, form.caption(page.sheet), {}};
                // Caption sources in order: the control's own caption when the row names no label;
                // a declared label control's caption, or its text when that caption is empty;
                // otherwise the row's label string as written.
                if (row.label.isEmpty())
                    p.caption = form.caption(control);
                else if (form.has(row.label))
                    p.caption =
                        form.caption(row.label).isEmpty() ? form.text(row.label) : form.caption(row.label);
                else
                    p.caption = row.label;
                // A row without a caption of its own (a list under its frame's title) takes the title.
                if (p.caption.isEmpty()) p.caption = group.title;
                // A trailing colon is dropped, so a caption "Típus:" gives "Típus".
                if (p.caption.endsWith(':')) p.caption.chop(1);
                return p;
            }
        }
    }
    return plainPlace(form, control);
}

} // namespace kt
