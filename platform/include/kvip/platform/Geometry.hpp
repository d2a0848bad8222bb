#pragma once

namespace kvip {

// A position in the platform's global screen space, in points (y downwards on X11).
struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

} // namespace kvip
