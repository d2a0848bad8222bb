#pragma once

#include <QRect>
#include <QString>
#include <optional>

namespace kvip {

// Where the settings window goes when its frame becomes `height` tall: the left and top edges
// stay, the window is pushed down when its top would leave `available` and up when its bottom
// would; a window taller than `available` has its bottom on the bottom of `available`.
QPoint placedFrameOrigin(const QRect& frame, const QRect& available, int height);

// The window's saved frame: "x y width height".
QString encodeFrame(const QRect& frame);
std::optional<QRect> decodeFrame(const QString& text);

} // namespace kvip
