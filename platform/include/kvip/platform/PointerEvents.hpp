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

// A window of this program that an event belongs to; converts window points to screen points.
class EventWindow {
public:
    virtual ~EventWindow() = default;
    virtual Point convertPointToScreen(Point inWindow) const = 0;
};

struct PointerEvent {
    PointerEventType type = PointerEventType::mouseMoved;
    // The window the event belongs to, or none; global-monitor events never have one.
    const EventWindow* window = nullptr;
    // In the window's coordinates, or global screen coordinates when there is no window.
    Point locationInWindow;
    // Seconds on the monotonic clock (the server's event time on X11).
    double timestamp = 0;
    // ModifierFlag bits held when the event was posted.
    std::uint64_t modifierFlags = 0;
};

struct MonitorToken {
    std::uint64_t id = 0;
    bool operator==(const MonitorToken&) const = default;
};

// Pointer events from anywhere on screen. Handlers run on the main thread.
class PointerMonitors {
public:
    using GlobalHandler = std::function<void(const PointerEvent&)>;
    // Returns the event to be dispatched to the program's own window.
    using LocalHandler = std::function<PointerEvent(const PointerEvent&)>;

    virtual ~PointerMonitors() = default;
    // Events posted to other applications (on X11: every event, the program's own included).
    // A global monitor watches the whole screen; a local one only events bound for the
    // program's own windows.
    virtual std::optional<MonitorToken> addGlobalMonitor(std::uint64_t mask,
                                                         GlobalHandler handler) = 0;
    // Events bound for this program's windows that the global monitor does not see.
    virtual std::optional<MonitorToken> addLocalMonitor(std::uint64_t mask,
                                                        LocalHandler handler) = 0;
    virtual void removeMonitor(MonitorToken token) = 0;
    // Bit set of the mouse buttons held now (bit 0 left, 1 right, 2 middle, ...); 0 when none.
    virtual std::uint64_t pressedMouseButtons() const = 0;
    // The pointer's global position now.
    virtual Point mouseLocation() const = 0;

    // Set by the user of the events: called when their source turns this program away (the
    // GNOME Shell extension refusing an executable it does not allow, which the log tells), so
    // that none will come.
    std::function<void()> onRefused;
};

} // namespace kvip
