#pragma once

#include "kvip/gnome/ShellConnection.hpp"
#include "kvip/platform/GlowOverlay.hpp"

#include <QByteArray>

namespace kvip::gnome {

// The glow as the extension's overlay actor, which the shell keeps on the pointer. The halo's
// image goes to the extension with the first showing and again with each later colour, and
// again whenever the extension comes back; a showing cut short by its going is not resumed (the
// program hides the glow at its deadline anyway).
class ShellGlowOverlay : public GlowOverlay {
public:
    explicit ShellGlowOverlay(ShellConnection& shell);
    void setColor(const QColor& color) override;
    void show(bool breathing) override;
    void hide() override;

private:
    void makeImage();
    void sendImage();

    ShellConnection& shell_;
    QColor color_;
    QByteArray png_; // empty until the first showing
    QObject context_;
};

} // namespace kvip::gnome
