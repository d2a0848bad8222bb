/*
 * Owns the X connection and hands its events to the registered handlers from the Qt event loop. A
 * socket notifier starts dispatchEvents() when data arrives. Waiting for a reply can also read
 * events off the socket into xcb's queue, where the notifier no longer sees them, so code that
 * waits calls scheduleDispatch() afterwards. Events looked at early through queuedEvents() are
 * kept and dispatched first. Once checkConnection() has set lost_, dispatchEvents() does nothing.
 */
#include "kvip/linux/XConnection.hpp"

#include <QMetaObject>
#include <QSocketNotifier>
#include <cstdlib>

namespace kvip::x11 {

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T> using XcbReply = std::unique_ptr<T, FreeDeleter>;

} // namespace

std::unique_ptr<XConnection> XConnection::open(const char* display) {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(display, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        // xcb_connect returns an object even on failure, and it has to be released.
        xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // For display :0.1 screenNumber is 1, so one step is made; rem reaches 0 when there are fewer
    // screens.
    for (int i = 0; i < screenNumber && it.rem > 0; ++i)
        xcb_screen_next(&it);
    if (it.rem == 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<XConnection>(new XConnection(connection, it.data));
}

XConnection::XConnection(xcb_connection_t* connection, const xcb_screen_t* screen)
    : connection_(connection), screen_(screen),
      notifier_(std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection),
                                                  QSocketNotifier::Read)) {
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { dispatchEvents(); });
}

XConnection::~XConnection() {
    // The notifier goes first: calls that scheduleDispatch() queued on it are dropped with it, so
    // none runs on a destroyed object.
    notifier_.reset();
    for (xcb_generic_event_t* event : queued_)
        std::free(event);
    xcb_disconnect(connection_);
}

xcb_atom_t XConnection::atom(std::string_view name) {
    std::string key(name);
    if (auto found = atoms_.find(key); found != atoms_.end())
        return found->second;
    auto cookie =
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(key.size()), key.data());
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection_, cookie, nullptr));
    scheduleDispatch();
    if (!reply)
        return XCB_ATOM_NONE; // a broken connection: not cached, so a new one would ask again
    atoms_.emplace(std::move(key), reply->atom);
    return reply->atom;
}

int XConnection::addEventHandler(EventHandler handler) {
    return static_cast<int>(handlers_.add(std::move(handler)));
}

void XConnection::removeEventHandler(int id) {
    handlers_.remove(static_cast<std::uint64_t>(id));
}

void XConnection::scheduleDispatch() {
    if (dispatching_ || dispatchScheduled_ || lost_)
        return; // the running dispatch loop reads xcb's queue before it returns
    // Many requests share one queued call. The flag is cleared before that call dispatches.
    dispatchScheduled_ = true;
    QMetaObject::invokeMethod(
        notifier_.get(),
        [this] {
            dispatchScheduled_ = false;
            dispatchEvents();
        },
        Qt::QueuedConnection);
}

void XConnection::flush() {
    xcb_flush(connection_);
    checkConnection();
}

const std::deque<xcb_generic_event_t*>& XConnection::queuedEvents() {
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(connection_))
        queued_.push_back(event);
    if (!queued_.empty())
        scheduleDispatch();
    return queued_;
}

xcb_generic_event_t* XConnection::nextEvent() {
    // Events in queued_ left xcb's queue earlier, so they go first to keep the server's order.
    if (queued_.empty())
        return xcb_poll_for_event(connection_);
    xcb_generic_event_t* event = queued_.front();
    queued_.pop_front();
    return event;
}

void XConnection::sync() {
    // The focus is not used: the reply shows that the server has handled the requests sent before
    // it.
    XcbReply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    scheduleDispatch();
    checkConnection();
}

void XConnection::dispatchEvents() {
    // A handler that runs a nested event loop can lead back here; the outer loop then goes on with
    // the queue.
    if (dispatching_ || lost_)
        return;
    dispatching_ = true;
    while (xcb_generic_event_t* event = nextEvent()) {
        // The event is freed once its handlers return, so a handler must copy what it needs later.
        std::unique_ptr<xcb_generic_event_t, FreeDeleter> owned(event);
        dispatch(*event);
    }
    dispatching_ = false;
    checkConnection();
}

void XConnection::dispatch(const xcb_generic_event_t& event) {
    handlers_.forEach([&event](const EventHandler& handler) { handler(event); });
}

bool XConnection::checkConnection() {
    if (lost_)
        return false;
    if (!xcb_connection_has_error(connection_))
        return true;
    // Set before the callback, so a call back into this object does not report the loss twice.
    lost_ = true;
    notifier_->setEnabled(false); // a dead socket stays readable: stop listening to it
    if (onConnectionLost)
        onConnectionLost();
    return false;
}

} // namespace kvip::x11
