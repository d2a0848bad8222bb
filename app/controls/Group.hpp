#pragma once

#include <QWidget>

namespace kvip {

// Wraps `content` in a rounded box `width` wide; the content is 28 px narrower.
QWidget* group(QWidget* content, int width);

} // namespace kvip
