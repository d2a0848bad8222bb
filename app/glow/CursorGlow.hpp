#pragma once

#include "kvip/platform/Clock.hpp"
#include "kvip/platform/GlowOverlay.hpp"
#include "kvip/platform/Workspace.hpp"

#include <QColor>
#include <QObject>

class QTimer;

namespace kvip {

// When the halo that follows the pointer shows: a short while after each pulse of a gesture
// under way, or two seconds for a preview. The desktop's overlay draws it and keeps it on the
// pointer.
class CursorGlow : public QObject {
    Q_OBJECT
public:
    // `workspace` tells whether the desktop asks for reduced motion.
    CursorGlow(Clock& clock, Workspace& workspace, GlowOverlay& overlay, QObject* parent = nullptr);
    ~CursorGlow() override;

    QColor color() const { return color_; }
    void setColor(const QColor& color);

    void pulse();
    void preview();
    void hide();
    bool previewing() const { return previewing_; }
    double deadline() const { return deadline_; }
    bool showing() const { return timer_ != nullptr; }
    // Whether the showing under way breathes (reduced motion was off when it began).
    bool breathing() const { return showing() && breathing_; }

private:
    void show();
    // Hides at the deadline; a deadline moved meanwhile is waited for in turn.
    void watchDeadline();

    Clock& clock_;
    Workspace& workspace_;
    GlowOverlay& overlay_;
    QColor color_;
    double deadline_ = 0;
    bool previewing_ = false;
    bool breathing_ = false;
    QTimer* timer_ = nullptr; // exists exactly while the glow shows
};

} // namespace kvip
