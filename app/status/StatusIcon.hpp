#pragma once

#include <QColor>
#include <QIcon>

namespace kvip {

// The tray icon: an arrow pointer in `tint` with a green (active) or red (inactive) star at its
// upper right, drawn at 18 × 18 and 36 × 36.
QIcon statusIcon(bool active, const QColor& tint);

} // namespace kvip
