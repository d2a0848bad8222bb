#pragma once

// One xcb connection to the X server, shared by the X11 services. Events are read on the main
// thread when the connection's socket becomes readable (a QSocketNotifier): nothing polls, so an
// idle connection never wakes the process.

#include "kvip/platform/HandlerList.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <xcb/xcb.h>

class QSocketNotifier;

namespace kvip::x11 {

class XConnection {
public:
    // Opens a connection of its own (nullptr display = $DISPLAY); nullptr when there is no X
    // server. Needs a QCoreApplication (the socket notifier lives in its event loop).
    static std::unique_ptr<XConnection> open(const char* display = nullptr);
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    xcb_connection_t* connection() const { return connection_; }
    xcb_window_t root() const { return screen_->root; }
    const xcb_screen_t* screen() const { return screen_; }

    // The atom of this name, interned on first use and cached.
    xcb_atom_t atom(std::string_view name);

    // Every event (errors included) goes to every handler, in the order they were added, on the
    // main thread. Handlers may add and remove handlers while they run.
    using EventHandler = std::function<void(const xcb_generic_event_t&)>;
    int addEventHandler(EventHandler handler);
    void removeEventHandler(int id);

    // Waiting for a reply may have moved events from the socket into xcb's queue, where the
    // socket notifier cannot see them: call this after such a request. Delivery happens on the
    // next event-loop turn (or within the dispatch already running), never inside the caller.
    void scheduleDispatch();

    // The events already read from the server but not yet delivered, oldest first (it takes
    // over xcb's queue without reading the socket). A handler that has just waited for a reply
    // sees here exactly the events that arrived before the reply; they are still delivered.
    const std::deque<xcb_generic_event_t*>& queuedEvents();

    // Server time (ms) of the most recent input event seen; 0 before the first one.
    std::uint32_t lastInputTime() const { return lastInputTime_; }
    void noteInputTime(std::uint32_t serverTime) { lastInputTime_ = serverTime; }

    // Called once, on the main thread, when the connection breaks; nothing is delivered after.
    std::function<void()> onConnectionLost;

    void flush();
    // A round trip: afterwards every event the server sent before is queued for delivery (on
    // the next event-loop turn).
    void sync();

private:
    XConnection(xcb_connection_t* connection, const xcb_screen_t* screen);
    void dispatchEvents();
    xcb_generic_event_t* nextEvent();
    void dispatch(const xcb_generic_event_t& event);
    bool checkConnection();

    xcb_connection_t* connection_;
    const xcb_screen_t* screen_;
    std::unique_ptr<QSocketNotifier> notifier_;
    HandlerList<EventHandler> handlers_;
    std::deque<xcb_generic_event_t*> queued_; // owned; freed once delivered
    std::unordered_map<std::string, xcb_atom_t> atoms_;
    std::uint32_t lastInputTime_ = 0;
    bool dispatching_ = false;
    bool dispatchScheduled_ = false;
    bool lost_ = false;
};

} // namespace kvip::x11
