#pragma once

#include "kvip/platform/Clock.hpp"
#include "kvip/platform/Compositor.hpp"
#include "kvip/platform/GlowOverlay.hpp"
#include "kvip/platform/PointerEvents.hpp"
#include "kvip/platform/Workspace.hpp"

#include <QColor>
#include <QObject>
#include <memory>

class QTimer;
class QVariantAnimation;
class QWidget;

namespace kvip {

class GlowWindow;

// The halo that follows the pointer while it waves.
class CursorGlow : public QObject {
    Q_OBJECT
public:
    // `compositor` may be none (then the glow is never composited); `workspace` tells whether
    // the desktop asks for reduced motion. With an `overlay` (a desktop that draws the glow
    // itself) the glow shows there instead of in a window of its own.
    CursorGlow(Clock& clock, PointerMonitors& pointer, Workspace& workspace, Compositor* compositor,
               GlowOverlay* overlay = nullptr, QObject* parent = nullptr);
    ~CursorGlow() override;

    QColor color() const { return color_; }
    void setColor(const QColor& color);

    void pulse();
    void preview();
    void hide();
    bool previewing() const { return previewing_; }
    double deadline() const { return deadline_; }
    bool showing() const;

    // For tests: the glow's window (none before the first showing, and none on a desktop that
    // draws the glow itself) and whether it breathes.
    QWidget* window() const;
    bool breathing() const;

private:
    void show();
    void showOnOverlay();
    void setOverlayImage();
    void makeWindow();
    void startFollowing();
    void follow();

    Clock& clock_;
    PointerMonitors& pointer_;
    Workspace& workspace_;
    Compositor* compositor_;
    GlowOverlay* overlay_;
    QColor color_;
    double deadline_ = 0;
    bool previewing_ = false;
    std::unique_ptr<GlowWindow> window_;
    QVariantAnimation* breath_ = nullptr; // made with the window, started per showing
    QTimer* timer_ = nullptr;             // exists exactly while the glow shows
    bool overlayImageSet_ = false;        // the overlay has the halo in the current colour
    bool overlayBreathing_ = false;
};

} // namespace kvip
