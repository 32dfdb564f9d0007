#pragma once
// The program's own icon (data/icons/hu.gsm.ktsetuper.svg, compiled in): every window's icon and the
// main window's logo. It is drawn with Qt SVG, so no icon theme or image plugin is needed.

#include <QIcon>
#include <QPixmap>

namespace kt::gui {

inline constexpr const char* kAppId = "hu.gsm.ktsetuper"; // desktop file, icon and AppStream id

// The icon at the sizes window managers, task bars and docks ask for.
QIcon appIcon();
// The logo, `size` device-independent pixels square, sharp at the device pixel ratio `dpr`.
QPixmap appLogo(int size, qreal dpr = 1.0);

} // namespace kt::gui
