#pragma once

#include "kvip/platform/Services.hpp"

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
    explicit CursorGlow(const Services& services, QObject* parent = nullptr);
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

    Services services_;
    QColor color_ = QColor::fromRgbF(1.0f, 122.0f / 255.0f, 26.0f / 255.0f, 1.0f);
    double deadline_ = 0;
    bool previewing_ = false;
    std::unique_ptr<GlowWindow> window_;
    QVariantAnimation* breath_ = nullptr; // made with the window, started per showing
    QTimer* timer_ = nullptr;             // exists exactly while the glow shows
    bool overlayImageSet_ = false;        // the overlay has the halo in the current colour
    bool overlayBreathing_ = false;
};

} // namespace kvip
