#pragma once

#include "kvip/platform/Geometry.hpp"

#include <cstdint>
#include <functional>
#include <optional>

namespace kvip {

// The event types the shake monitor watches, numbered as the original platform numbers them (so
// that masks keep their values); a backend maps its own events onto them (on X11: XInput2 raw
// motion, button presses and scroll buttons).
enum class PointerEventType : std::uint8_t {
    leftMouseDown = 1,
    rightMouseDown = 3,
    mouseMoved = 5,
    scrollWheel = 22,
    otherMouseDown = 25,
};

// The mask bit of an event type: 1 << type number.
constexpr std::uint64_t eventMaskBit(PointerEventType type) {
    return std::uint64_t{1} << static_cast<unsigned>(type);
}

// Left, right and other button presses, movement and scrolling: 0x240002A.
inline constexpr std::uint64_t shakeEventMask =
    eventMaskBit(PointerEventType::leftMouseDown) | eventMaskBit(PointerEventType::rightMouseDown) |
    eventMaskBit(PointerEventType::mouseMoved) | eventMaskBit(PointerEventType::scrollWheel) |
    eventMaskBit(PointerEventType::otherMouseDown);
static_assert(shakeEventMask == 0x240002A);

struct PointerEvent {
    PointerEventType type = PointerEventType::mouseMoved;
    // The pointer's position in global screen coordinates (points).
    Point location;
    // Seconds on the monotonic clock (the server's event time on X11).
    double timestamp = 0;
    // ModifierFlag bits held when the event was posted.
    std::uint64_t modifierFlags = 0;
    // Bit set of the mouse buttons held when the event was posted, a press's own button
    // included (bit 0 left, 1 right, 2 middle, 3 and up the others); 0 when none.
    std::uint64_t pressedMouseButtons = 0;
};

struct MonitorToken {
    std::uint64_t id = 0;
    bool operator==(const MonitorToken&) const = default;
};

// Pointer events from anywhere on screen, over the program's own windows as over every other
// one. Handlers run on the main thread.
class PointerMonitors {
public:
    using Handler = std::function<void(const PointerEvent&)>;

    virtual ~PointerMonitors() = default;
    // Every event whose type is in `mask`; none when the desktop cannot deliver any.
    virtual std::optional<MonitorToken> addGlobalMonitor(std::uint64_t mask, Handler handler) = 0;
    virtual void removeMonitor(MonitorToken token) = 0;

    // Set by the user of the events: called when their source turns this program away (the
    // GNOME Shell extension refusing an executable it does not allow, which the log tells), so
    // that none will come.
    std::function<void()> onRefused;
};

} // namespace kvip
