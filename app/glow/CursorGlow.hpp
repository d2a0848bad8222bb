#pragma once

#include "kvip/platform/Services.hpp"

#include <QColor>
#include <QObject>

namespace kvip {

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

private:
    Services services_;
    QColor color_ = QColor::fromRgbF(1.0f, 122.0f / 255.0f, 26.0f / 255.0f, 1.0f);
    double deadline_ = 0;
    bool previewing_ = false;
};

} // namespace kvip
