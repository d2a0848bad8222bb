#include "GioIcons.hpp"

#include "GLibPointers.hpp"
#include "kvip/platform/RegularFileRead.hpp"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

namespace kvip::icons {

void useFallbackThemeWhenBare() {
    const QString theme = QIcon::themeName();
    if (theme.isEmpty() || theme == QLatin1String("hicolor"))
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
}

QIcon fromGIcon(GIcon* icon) {
    if (!icon)
        return {};
    if (G_IS_THEMED_ICON(icon)) {
        for (const gchar* const* name = g_themed_icon_get_names(G_THEMED_ICON(icon)); *name;
             ++name) {
            const QIcon themed = QIcon::fromTheme(QString::fromUtf8(*name));
            if (!themed.isNull())
                return themed;
        }
        return {};
    }
    if (G_IS_FILE_ICON(icon)) {
        glib::String path(g_file_get_path(g_file_icon_get_file(G_FILE_ICON(icon))));
        if (path)
            return fromFile(QString::fromUtf8(path.get()));
    }
    return {};
}

QIcon fromFile(const QString& path) {
    // Read here, whole and once, not by the toolkit from the path: its open would wait for a
    // FIFO's writer, and it loads lazily, long after any look at what the path holds.
    RegularFileRead file = readRegularFile(path, maxIconFileBytes);
    if (file.outcome != RegularFileRead::Outcome::read)
        return {};
    QBuffer buffer(&file.bytes);
    QImageReader reader(&buffer); // the format by the content, whatever the name says
    reader.setAllocationLimit(maxIconDecodedMB);
    // Drawn at the size the menus need at most: a scalable image at that size, a larger one
    // scaled down to it.
    const QSize natural = reader.size();
    const QSize largest(maxIconSide, maxIconSide);
    const bool scalable = reader.format().startsWith("svg");
    if (natural.isValid() &&
        (scalable || natural.width() > maxIconSide || natural.height() > maxIconSide))
        reader.setScaledSize(natural.scaled(largest, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

QIcon genericApplication() {
    const QIcon themed = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    if (!themed.isNull())
        return themed;
    // No icon theme at all: a plain drawn tile still gives every row an icon.
    QPixmap tile(32, 32);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x80, 0x80, 0x80));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(3, 3, 26, 26), 5, 5);
    painter.end();
    return QIcon(tile);
}

QIcon forFileType(const std::string& path) {
    glib::Object<GFile> file(g_file_new_for_path(path.c_str()));
    glib::Object<GFileInfo> info(g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_ICON,
                                                   G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    return info ? fromGIcon(g_file_info_get_icon(info.get())) : QIcon();
}

} // namespace kvip::icons
