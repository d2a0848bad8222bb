#pragma once

// The pointer position at each raw motion event. Raw events carry no position, only the
// movement the server applied (its accelerated, "transformed" deltas), so the position is
// followed from a known one and asked of the server only when following could go wrong: at
// the start of a gesture (the pointer may have been warped while still), on a change of
// device, for absolute devices, and near the screen edges where the server clamps. Asking for
// every event would cost about as much as receiving it.
//
// A query answers for the moment the server reads it, which may be several events after the
// one being handled: the answer is carried back over the movement of those later events, and
// where that is impossible (clamping, absolute values) the sample gets no position rather
// than a later sample's.

#include "kvip/linux/XConnection.hpp"
#include "kvip/platform/Geometry.hpp"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <xcb/xinput.h>

namespace kvip::x11 {

class PointerPositionTracker {
public:
    PointerPositionTracker(XConnection& connection, std::uint8_t inputOpcode);

    // The position (pixels) at this raw motion event; none when the event moves neither x nor
    // y (a scroll axis), or when its own position cannot be told apart from a later event's.
    std::optional<Point> positionAtMotion(const xcb_input_raw_motion_event_t& event,
                                          std::uint64_t timeMs);
    // The position at a raw button event (buttons do not move the pointer).
    std::optional<Point> positionAtButton(const xcb_input_raw_button_press_event_t& event,
                                          std::uint64_t timeMs);
    // The position now: the followed one during a gesture, else the server's answer.
    std::optional<Point> positionNow() const;

    // Forget the position (events stopped arriving) or also what is known about the devices
    // (they changed).
    void forgetPosition() { known_ = false; }
    void forgetDevices();

    // Motion events closer than this belong to one gesture.
    static constexpr std::uint64_t gestureGapMs = 100;

    // The x and y values of one raw motion event.
    struct Movement {
        bool moves = false;
        double dx = 0;
        double dy = 0;
    };

private:
    static Movement movementOf(const xcb_input_raw_motion_event_t& event);
    bool reportsAbsolute(xcb_input_device_id_t source);
    bool queriedAlways(xcb_input_device_id_t source) const {
        return !queryAlways_.empty() && queryAlways_.contains(source);
    }
    bool awayFromEdges(Point p) const;
    Point clampedToScreen(Point p) const;
    bool mayHaveBeenClamped(Point after, double dx, double dy) const;
    std::optional<Point> query(xcb_input_device_id_t master, unsigned* sequence) const;
    std::optional<Point> queryAt(const xcb_input_raw_motion_event_t& event);
    void follow(Point position, const xcb_input_raw_motion_event_t& event, std::uint64_t timeMs);

    XConnection& connection_;
    std::uint8_t inputOpcode_;
    bool known_ = false;
    Point position_;
    std::uint64_t lastTimeMs_ = 0;
    std::uint64_t lastLocalMs_ = 0;
    xcb_input_device_id_t lastMaster_ = 0;
    xcb_input_device_id_t lastSource_ = 0;
    bool lastSourceAbsolute_ = false;
    std::unordered_map<xcb_input_device_id_t, bool> absoluteDevices_;
    // Devices whose "deltas" were positions at the last answer from the server (XTEST absolute
    // motion looks relative, and the same device sends relative motion too).
    std::unordered_set<xcb_input_device_id_t> queryAlways_;
};

} // namespace kvip::x11
