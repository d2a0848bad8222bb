#include "ShellGlowOverlay.hpp"

#include "PngBytes.hpp"

namespace kvip::gnome {

ShellGlowOverlay::ShellGlowOverlay(ShellConnection& shell) : shell_(shell) {
    QObject::connect(&shell_, &ShellConnection::appeared, &context_, [this] { sendImage(); });
}

void ShellGlowOverlay::setImage(const QImage& image, int diameter) {
    png_ = pngBytes(image);
    diameter_ = diameter;
    sendImage();
}

void ShellGlowOverlay::sendImage() {
    if (!png_.isEmpty())
        shell_.send(QStringLiteral("SetGlowImage"),
                    {png_, QVariant::fromValue(static_cast<uint>(diameter_))});
}

void ShellGlowOverlay::show(bool breathing) {
    shell_.send(QStringLiteral("ShowGlow"), {breathing});
}

void ShellGlowOverlay::hide() {
    shell_.send(QStringLiteral("HideGlow"));
}

} // namespace kvip::gnome
