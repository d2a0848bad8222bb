#include "kvip/kwin/LayerGlowOverlay.hpp"

#include "BreathingGlowWindow.hpp"

#include <LayerShellQt/Window>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace kvip::kwin {

LayerGlowOverlay::LayerGlowOverlay() = default;
LayerGlowOverlay::~LayerGlowOverlay() = default;

void LayerGlowOverlay::setColor(const QColor& color) {
    color_ = color;
    if (glow_)
        glow_->window().setColor(color_);
}

void LayerGlowOverlay::makeWindow() {
    glow_ = std::make_unique<BreathingGlowWindow>(color_);
    GlowWindow& window = glow_->window();
    window.setComposited(true); // a Wayland compositor always blends
    // LayerShellQt takes the native window over only before its first showing.
    window.winId();
    auto* layer = LayerShellQt::Window::get(window.windowHandle());
    layer->setLayer(LayerShellQt::Window::LayerOverlay);
    layer->setKeyboardInteractivity(LayerShellQt::Window::KeyboardInteractivityNone);
    layer->setExclusiveZone(-1);
    layer->setAnchors({LayerShellQt::Window::AnchorTop, LayerShellQt::Window::AnchorLeft});
    layer->setScope(QStringLiteral("kvip-ai-glow"));
}

void LayerGlowOverlay::show(bool breathing) {
    if (!glow_)
        makeWindow();
    if (shown_)
        return;
    shown_ = true;
    glow_->breathe(breathing);
    place();
}

void LayerGlowOverlay::hide() {
    shown_ = false;
    if (glow_)
        glow_->rest();
}

void LayerGlowOverlay::moveTo(Point global) {
    pointer_ = global;
    if (shown_)
        place();
}

void LayerGlowOverlay::place() {
    GlowWindow& window = glow_->window();
    QScreen* screen = QGuiApplication::screenAt(
        {static_cast<int>(std::lround(pointer_.x)), static_cast<int>(std::lround(pointer_.y))});
    if (!screen)
        screen = screen_ ? screen_.data() : QGuiApplication::primaryScreen();
    const QPoint origin = BreathingGlowWindow::originFor(pointer_) - screen->geometry().topLeft();
    LayerShellQt::Window::get(window.windowHandle())->setMargins({origin.x(), origin.y(), 0, 0});
    if (screen == screen_ && window.isVisible()) {
        window.update(); // the margins take effect with the surface's next commit
        return;
    }
    // A layer surface stays on the output it was made for: a new one is made on showing.
    window.hide();
    window.setScreen(screen);
    screen_ = screen;
    window.show();
}

} // namespace kvip::kwin
