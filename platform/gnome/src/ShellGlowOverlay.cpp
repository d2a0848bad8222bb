/*
 * Keeps the halo as PNG bytes and has the extension draw it. The first show makes the image and
 * sends it ahead of ShowGlow on the same connection, so it arrives first.
 */
#include "ShellGlowOverlay.hpp"

#include "PngBytes.hpp"
#include "kvip/platform/Halo.hpp"

#include <QGuiApplication>

namespace kvip::gnome {

ShellGlowOverlay::ShellGlowOverlay(ShellConnection& shell) : shell_(shell) {
    QObject::connect(&shell_, &ShellConnection::appeared, &context_, [this] { sendImage(); });
}

void ShellGlowOverlay::setColor(const QColor& color) {
    color_ = color;
    // Before the first show only the colour is kept; show makes the image from the latest one.
    if (!png_.isEmpty())
        makeImage();
}

void ShellGlowOverlay::show(bool breathing) {
    if (png_.isEmpty())
        makeImage();
    shell_.send(QStringLiteral("ShowGlow"), {breathing});
}

void ShellGlowOverlay::makeImage() {
    png_ = pngBytes(overlayHaloImage(color_, qGuiApp->devicePixelRatio()));
    sendImage();
}

void ShellGlowOverlay::sendImage() {
    if (!png_.isEmpty())
        shell_.send(QStringLiteral("SetGlowImage"),
                    {png_, QVariant::fromValue(static_cast<uint>(overlaySize))});
}

void ShellGlowOverlay::hide() {
    shell_.send(QStringLiteral("HideGlow"));
}

} // namespace kvip::gnome
