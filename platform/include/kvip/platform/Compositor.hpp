#pragma once

namespace kvip {

class Compositor {
public:
    virtual ~Compositor() = default;
    // Whether a compositing manager runs now, so translucent windows blend with what lies below.
    virtual bool isActive() const = 0;
};

} // namespace kvip
