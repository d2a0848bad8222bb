#pragma once

#include <QScrollArea>
#include <QWidget>

namespace kvip {

// A vertical scroll area `width` wide holding `content`, min(maxHeight, max(height, 48)) high.
QScrollArea* scrolling(QWidget* content, int width, int maxHeight, int height);

} // namespace kvip
