#pragma once

#include "kvip/gnome/ShellConnection.hpp"
#include "kvip/platform/GlowOverlay.hpp"

#include <QByteArray>

namespace kvip::gnome {

// The glow as the extension's overlay actor. The image is sent again whenever the extension
// comes back; a showing cut short by its going is not resumed (the program hides the glow at
// its deadline anyway).
class ShellGlowOverlay : public GlowOverlay {
public:
    explicit ShellGlowOverlay(ShellConnection& shell);
    void setImage(const QImage& image, int diameter) override;
    void show(bool breathing) override;
    void hide() override;

private:
    void sendImage();

    ShellConnection& shell_;
    QByteArray png_;
    int diameter_ = 0;
    QObject context_;
};

} // namespace kvip::gnome
