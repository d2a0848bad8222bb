#include "PointerPositionTracker.hpp"

#include "kvip/linux/ServerTime.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace kvip::x11 {

namespace {

template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

double valueOf(xcb_input_fp3232_t v) {
    return v.integral + v.frac / 4294967296.0;
}
double valueOf(xcb_input_fp1616_t v) {
    return v / 65536.0;
}

// Values of an XTEST event taken as a position: far from the origin, where a small relative
// movement cannot be mistaken for one.
bool absoluteSized(const PointerPositionTracker::Movement& values) {
    return std::abs(values.dx) + std::abs(values.dy) > 16;
}

bool looksLikePosition(const PointerPositionTracker::Movement& values, Point position) {
    return absoluteSized(values) &&
           std::abs(position.x - values.dx) + std::abs(position.y - values.dy) < 1;
}

bool before(std::uint32_t sequence, unsigned reference) {
    return static_cast<std::int32_t>(sequence - static_cast<std::uint32_t>(reference)) < 0;
}

} // namespace

PointerPositionTracker::PointerPositionTracker(XConnection& connection, std::uint8_t inputOpcode)
    : connection_(connection), inputOpcode_(inputOpcode) {}

void PointerPositionTracker::forgetDevices() {
    known_ = false;
    absoluteDevices_.clear();
    queryAlways_.clear();
}

PointerPositionTracker::Movement
PointerPositionTracker::movementOf(const xcb_input_raw_motion_event_t& event) {
    // Axes 0 and 1 are x and y; values are listed for the axes set in the mask, in order.
    Movement movement;
    const int words = xcb_input_raw_button_press_valuator_mask_length(&event);
    if (words < 1)
        return movement;
    const std::uint32_t mask = xcb_input_raw_button_press_valuator_mask(&event)[0];
    const xcb_input_fp3232_t* values = xcb_input_raw_button_press_axisvalues(&event);
    int next = 0;
    if (mask & 1u) {
        movement.dx = valueOf(values[next++]);
        movement.moves = true;
    }
    if (mask & 2u) {
        movement.dy = valueOf(values[next]);
        movement.moves = true;
    }
    return movement;
}

bool PointerPositionTracker::reportsAbsolute(xcb_input_device_id_t source) {
    if (source == lastSource_ && known_)
        return lastSourceAbsolute_;
    if (auto found = absoluteDevices_.find(source); found != absoluteDevices_.end())
        return found->second;
    xcb_connection_t* c = connection_.connection();
    Reply<xcb_input_xi_query_device_reply_t> reply(
        xcb_input_xi_query_device_reply(c, xcb_input_xi_query_device(c, source), nullptr),
        &std::free);
    connection_.scheduleDispatch();
    bool absolute = false;
    if (reply) {
        auto devices = xcb_input_xi_query_device_infos_iterator(reply.get());
        for (; devices.rem; xcb_input_xi_device_info_next(&devices)) {
            auto classes = xcb_input_xi_device_info_classes_iterator(devices.data);
            for (; classes.rem; xcb_input_device_class_next(&classes)) {
                if (classes.data->type != XCB_INPUT_DEVICE_CLASS_TYPE_VALUATOR)
                    continue;
                const auto* valuator =
                    reinterpret_cast<const xcb_input_valuator_class_t*>(classes.data);
                if (valuator->number <= 1 && valuator->mode == XCB_INPUT_VALUATOR_MODE_ABSOLUTE)
                    absolute = true;
            }
        }
    }
    absoluteDevices_.emplace(source, absolute);
    return absolute;
}

bool PointerPositionTracker::awayFromEdges(Point p) const {
    // Within a pixel of the edge the server may have clamped the movement.
    const xcb_screen_t* screen = connection_.screen();
    return p.x >= 1 && p.y >= 1 && p.x < screen->width_in_pixels - 2 &&
           p.y < screen->height_in_pixels - 2;
}

Point PointerPositionTracker::clampedToScreen(Point p) const {
    const xcb_screen_t* screen = connection_.screen();
    return {std::clamp(p.x, 0.0, screen->width_in_pixels - 1.0),
            std::clamp(p.y, 0.0, screen->height_in_pixels - 1.0)};
}

bool PointerPositionTracker::mayHaveBeenClamped(Point after, double dx, double dy) const {
    const xcb_screen_t* screen = connection_.screen();
    return (dx > 0 && after.x > screen->width_in_pixels - 2) || (dx < 0 && after.x < 1) ||
           (dy > 0 && after.y > screen->height_in_pixels - 2) || (dy < 0 && after.y < 1);
}

std::optional<Point> PointerPositionTracker::query(xcb_input_device_id_t master,
                                                   unsigned* sequence) const {
    xcb_connection_t* c = connection_.connection();
    const auto cookie = xcb_input_xi_query_pointer(c, connection_.root(), master);
    Reply<xcb_input_xi_query_pointer_reply_t> reply(
        xcb_input_xi_query_pointer_reply(c, cookie, nullptr), &std::free);
    connection_.scheduleDispatch();
    if (sequence)
        *sequence = cookie.sequence;
    if (!reply || !reply->same_screen)
        return std::nullopt;
    return Point{valueOf(reply->root_x), valueOf(reply->root_y)};
}

std::optional<Point> PointerPositionTracker::queryAt(const xcb_input_raw_motion_event_t& event) {
    // The answer is the position after every event the server made before it read the query.
    // Those already received after this one are in the connection's queue: step back over
    // their movement to reach this event's own position.
    unsigned sequence = 0;
    std::optional<Point> position = query(event.deviceid, &sequence);
    if (!position)
        return std::nullopt;
    std::vector<const xcb_input_raw_motion_event_t*> later;
    for (const xcb_generic_event_t* queued : connection_.queuedEvents()) {
        if (queued->response_type != XCB_GE_GENERIC)
            continue;
        const auto& motion = reinterpret_cast<const xcb_input_raw_motion_event_t&>(*queued);
        if (motion.extension == inputOpcode_ && motion.event_type == XCB_INPUT_RAW_MOTION &&
            motion.deviceid == event.deviceid && before(motion.full_sequence, sequence) &&
            movementOf(motion).moves)
            later.push_back(&motion);
    }
    // XTEST reports absolute motion with a device that says it is relative: the values of
    // the last event then are the position itself. The same device sends relative motion
    // too, so every answer decides anew which of the two its last event was.
    const auto& last = later.empty() ? event : *later.back();
    if (looksLikePosition(movementOf(last), *position))
        queryAlways_.insert(last.sourceid);
    else
        queryAlways_.erase(last.sourceid);
    if (later.empty())
        return position;
    if (queriedAlways(event.sourceid)) {
        // Values too small to be told from a movement give no position rather than a wrong one.
        const Movement own = movementOf(event);
        if (!absoluteSized(own))
            return std::nullopt;
        return Point{own.dx, own.dy};
    }
    for (auto it = later.rbegin(); it != later.rend(); ++it) {
        const Movement movement = movementOf(**it);
        if (reportsAbsolute((*it)->sourceid) || queriedAlways((*it)->sourceid) ||
            mayHaveBeenClamped(*position, movement.dx, movement.dy))
            return std::nullopt; // no way back to this event's position
        position->x -= movement.dx;
        position->y -= movement.dy;
    }
    return position;
}

void PointerPositionTracker::follow(Point position, const xcb_input_raw_motion_event_t& event,
                                    std::uint64_t timeMs) {
    const bool absolute = reportsAbsolute(event.sourceid); // before the fields it reads change
    known_ = true;
    position_ = position;
    lastTimeMs_ = timeMs;
    lastLocalMs_ = monotonicMilliseconds();
    lastMaster_ = event.deviceid;
    lastSource_ = event.sourceid;
    lastSourceAbsolute_ = absolute;
}

std::optional<Point>
PointerPositionTracker::positionAtMotion(const xcb_input_raw_motion_event_t& event,
                                         std::uint64_t timeMs) {
    const Movement movement = movementOf(event);
    if (!movement.moves)
        return std::nullopt;
    const bool gestureStart = !known_ || event.deviceid != lastMaster_ ||
                              event.sourceid != lastSource_ || timeMs > lastTimeMs_ + gestureGapMs;
    if (gestureStart)
        queryAlways_.erase(event.sourceid); // XTEST may be relative again: find out anew
    const Point moved{position_.x + movement.dx, position_.y + movement.dy};
    const auto followable = [&] {
        return !gestureStart && !reportsAbsolute(event.sourceid) && !queriedAlways(event.sourceid);
    };
    if (followable() && awayFromEdges(moved)) {
        follow(moved, event, timeMs);
        return moved;
    }
    std::optional<Point> asked = queryAt(event);
    if (!asked && followable())
        asked = clampedToScreen(moved); // where a single screen confines the pointer
    if (!asked) {
        known_ = false;
        return std::nullopt;
    }
    follow(*asked, event, timeMs);
    return asked;
}

std::optional<Point>
PointerPositionTracker::positionAtButton(const xcb_input_raw_button_press_event_t& event,
                                         std::uint64_t timeMs) {
    if (known_ && event.deviceid == lastMaster_ && timeMs <= lastTimeMs_ + gestureGapMs)
        return position_;
    return queryAt(event);
}

std::optional<Point> PointerPositionTracker::positionNow() const {
    if (known_ && monotonicMilliseconds() <= lastLocalMs_ + gestureGapMs)
        return position_;
    if (lastMaster_)
        return query(lastMaster_, nullptr);
    // No event seen yet, so no master device known: the core pointer.
    xcb_connection_t* c = connection_.connection();
    Reply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, connection_.root()), nullptr), &std::free);
    connection_.scheduleDispatch();
    if (!reply || !reply->same_screen)
        return std::nullopt;
    return Point{static_cast<double>(reply->root_x), static_cast<double>(reply->root_y)};
}

} // namespace kvip::x11
