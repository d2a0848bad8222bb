#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace kvip::gnome {

// An image as the PNG bytes the extension takes.
inline QByteArray pngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace kvip::gnome
