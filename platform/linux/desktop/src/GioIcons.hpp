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

// The largest icon file read, the most its image may take once decoded, and the side of the
// square it is drawn into at most (menus show icons of 16 to 32 pixels, twice that on a dense
// screen).
constexpr qint64 maxIconFileBytes = 4 * 1024 * 1024;
constexpr int maxIconDecodedMB = 64;
constexpr int maxIconSide = 128;
// The image in the file at `path` as an icon; null unless it is a regular file of at most
// maxIconFileBytes (links followed) holding an image. Never waits on what the path holds.
QIcon fromFile(const QString& path);
// The generic application icon; never null.
QIcon genericApplication();
// The icon of the file at `path` by its content type (for files that are no desktop entries).
QIcon forFileType(const std::string& path);

} // namespace kvip::icons
