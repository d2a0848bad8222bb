#pragma once

#include <QIcon>
#include <gio/gio.h>
#include <string>

namespace kvip::icons {

// Makes generic icon names resolve without a desktop environment: Qt's theme is then hicolor,
// which has no generic icons, so Adwaita (installed by the set-up step) becomes the fallback.
void useFallbackThemeWhenBare();
// A GIcon as a QIcon: themed names through the icon theme in order, a file icon from its file;
// null when nothing resolves.
QIcon fromGIcon(GIcon* icon);
// The generic application icon; never null.
QIcon genericApplication();
// The icon of the file at `path` by its content type (for files that are no desktop entries).
QIcon forFileType(const std::string& path);

} // namespace kvip::icons
