#pragma once

#include <QColor>
#include <QIcon>

namespace kvip {

// The tray icon: a dark arrow pointer with a mid-grey outline, legible on dark and light panels
// alike (the outline stands out from black and from white), and a green (active) or red
// (inactive) star at its upper right; drawn at 18 × 18 and 36 × 36.
QIcon statusIcon(bool active);

// The arrow's colours. The outline's luminance lies where its contrast ratio against black and
// against white both stay well above 3:1.
inline const QColor statusArrowFill{0x1c, 0x1c, 0x1c};
inline const QColor statusArrowOutline{0x88, 0x88, 0x88};

} // namespace kvip
