#pragma once

#include <QIcon>

namespace kvip {

// A dashed rounded square tinted like text: the icon of "no application".
QIcon dashedAppIcon();

} // namespace kvip
