/*
 * Reads window properties from the X server and turns them into plain values. The readers send all
 * their requests before they wait for the first reply, so many windows cost about as much waiting
 * as one. Replies pass through reply(), which owns them, and then cardinals() or text(), which
 * turn a missing or wrongly formatted property into an empty value. Because waiting for a reply
 * can also pull events into xcb's queue, the public readers end by scheduling a dispatch, directly
 * or through rootCardinals().
 */
#include "EwmhWindows.hpp"

#include "kvip/linux/WindowEvidence.hpp"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <xcb/res.h>

namespace kvip {

namespace {

using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

// A failed request (a window that has gone) gives no reply; its error is dropped here so that
// it never reaches the event queue.
PropertyReply reply(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    xcb_generic_error_t* error = nullptr;
    PropertyReply value(xcb_get_property_reply(c, cookie, &error), &std::free);
    std::free(error);
    return value;
}

std::vector<std::uint32_t> cardinals(const PropertyReply& r) {
    // A property that is not set still gets a reply, with format 0, so this test covers both a
    // gone window and an absent property.
    if (!r || r->format != 32)
        return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
    // The length is in bytes and xcb packs format 32 values as four bytes each: a length of 12
    // gives three values.
    return {values, values + xcb_get_property_value_length(r.get()) / 4};
}

std::string text(const PropertyReply& r) {
    if (!r || r->format != 8)
        return {};
    const auto* bytes = static_cast<const char*>(xcb_get_property_value(r.get()));
    std::string value(bytes, static_cast<std::size_t>(xcb_get_property_value_length(r.get())));
    // Only trailing NULs go. WM_CLASS holds two NUL-terminated strings, so "a\0B\0" becomes "a\0B"
    // and the separator between its parts survives.
    while (!value.empty() && value.back() == '\0')
        value.pop_back();
    return value;
}

// 65536 units of four bytes, so at most 256 KiB of a property is fetched; a longer value is cut
// there.
constexpr std::uint32_t maxLength = 1 << 16; // in 32-bit units

} // namespace

// Only a reference is kept, so the connection must outlive this object.
EwmhWindows::EwmhWindows(x11::XConnection& x) : x_(x) {}

std::vector<std::vector<std::uint32_t>>
EwmhWindows::rootCardinals(std::initializer_list<const char*> names) {
    xcb_connection_t* c = x_.connection();
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(names.size());
    for (const char* name : names)
        cookies.push_back(xcb_get_property(c, 0, x_.root(), x_.atom(name),
                                           XCB_GET_PROPERTY_TYPE_ANY, 0, maxLength));
    // Replies are collected in the order of the requests, so values[i] belongs to the i-th name,
    // and an absent property still takes its place as an empty list.
    std::vector<std::vector<std::uint32_t>> values;
    values.reserve(cookies.size());
    for (const xcb_get_property_cookie_t& cookie : cookies)
        values.push_back(cardinals(reply(c, cookie)));
    x_.scheduleDispatch(); // the wait may have queued events
    return values;
}

std::vector<std::uint32_t> EwmhWindows::rootCardinals(const char* property) {
    // front() is valid even when the property is absent, since one name gives exactly one list.
    return std::move(rootCardinals({property}).front());
}

RootState EwmhWindows::rootState() {
    // The indices below follow the order of these names. An absent property leaves its field at
    // the default, which for the desktop tells "unknown" apart from desktop 0.
    auto values =
        rootCardinals({"_NET_CLIENT_LIST_STACKING", "_NET_ACTIVE_WINDOW", "_NET_CURRENT_DESKTOP"});
    RootState state;
    state.stackingOrder = std::move(values[0]);
    if (!values[1].empty())
        state.activeWindow = values[1].front();
    if (!values[2].empty())
        state.currentDesktop = values[2].front();
    return state;
}

std::vector<xcb_window_t> EwmhWindows::clientList() {
    return rootCardinals("_NET_CLIENT_LIST");
}

xcb_window_t EwmhWindows::activeWindow() {
    const auto values = rootCardinals("_NET_ACTIVE_WINDOW");
    return values.empty() ? xcb_window_t{XCB_WINDOW_NONE} : values.front();
}

std::vector<WindowFacts> EwmhWindows::facts(const std::vector<xcb_window_t>& windows) {
    xcb_connection_t* c = x_.connection();
    // The order matters: the replies are picked out by position further down, so a new property
    // needs its own reply line and index there.
    const xcb_atom_t properties[] = {
        XCB_ATOM_WM_CLASS,
        x_.atom("_NET_WM_NAME"),
        x_.atom("_NET_WM_PID"),
        XCB_ATOM_WM_TRANSIENT_FOR,
        x_.atom("_NET_WM_WINDOW_TYPE"),
        x_.atom("_NET_WM_STATE"),
        x_.atom("_NET_WM_DESKTOP"),
        x_.atom("_GTK_APPLICATION_ID"),
        x_.atom("_KDE_NET_WM_DESKTOP_FILE"),
    };
    constexpr std::size_t count = std::size(properties);
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(windows.size() * count);
    // Cookies lie window by window: with nine properties, property 3 of window 2 is at 2 * 9 + 3 =
    // 21.
    for (xcb_window_t window : windows)
        for (xcb_atom_t property : properties)
            cookies.push_back(
                xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, maxLength));

    std::vector<WindowFacts> all;
    all.reserve(windows.size());
    for (std::size_t w = 0; w < windows.size(); ++w) {
        // Every cookie is redeemed, also for a window that has gone, so no reply or error is left
        // behind in xcb.
        PropertyReply replies[count] = {
            reply(c, cookies[w * count + 0]), reply(c, cookies[w * count + 1]),
            reply(c, cookies[w * count + 2]), reply(c, cookies[w * count + 3]),
            reply(c, cookies[w * count + 4]), reply(c, cookies[w * count + 5]),
            reply(c, cookies[w * count + 6]), reply(c, cookies[w * count + 7]),
            reply(c, cookies[w * count + 8]),
        };
        WindowFacts facts;
        facts.window = windows[w];
        // A live window without WM_CLASS still gives a non-null reply, so it counts as existing.
        facts.exists = replies[0] != nullptr; // a vanished window answers with an error
        auto [instance, windowClass] = windowClassNames(text(replies[0]));
        facts.instance = std::move(instance);
        facts.windowClass = std::move(windowClass);
        facts.title = text(replies[1]);
        // A PID of 0 is treated as not given, which leaves the window to the X-Resource query
        // below.
        if (const auto pid = cardinals(replies[2]); !pid.empty() && pid.front() > 0)
            facts.pid = static_cast<int>(pid.front());
        if (const auto owner = cardinals(replies[3]); !owner.empty())
            facts.transientFor = owner.front();
        facts.types = cardinals(replies[4]);
        facts.states = cardinals(replies[5]);
        if (const auto desktop = cardinals(replies[6]); !desktop.empty())
            facts.desktop = desktop.front();
        facts.gtkApplicationID = text(replies[7]);
        facts.kdeDesktopFile = text(replies[8]);
        all.push_back(std::move(facts));
    }
    // Gone windows are left out, as there is no client to ask about. The second round trip is made
    // only when some live window lacks a PID.
    std::vector<std::size_t> withoutPID;
    for (std::size_t w = 0; w < all.size(); ++w)
        if (all[w].exists && !all[w].pid)
            withoutPID.push_back(w);
    if (!withoutPID.empty())
        pidsFromResource(all, withoutPID);
    x_.scheduleDispatch(); // the waits may have queued events
    return all;
}

WindowFacts EwmhWindows::facts(xcb_window_t window) {
    return facts(std::vector{window}).front();
}

void EwmhWindows::pidsFromResource(std::vector<WindowFacts>& all,
                                   const std::vector<std::size_t>& indices) {
    xcb_connection_t* c = x_.connection();
    std::vector<xcb_res_query_client_ids_cookie_t> cookies;
    cookies.reserve(indices.size());
    for (std::size_t index : indices) {
        // The server finds the client that owns this window ID; the mask limits the answer to its
        // local process ID.
        xcb_res_client_id_spec_t spec{all[index].window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        cookies.push_back(xcb_res_query_client_ids(c, 1, &spec));
    }
    for (std::size_t i = 0; i < indices.size(); ++i) {
        xcb_generic_error_t* error = nullptr;
        std::unique_ptr<xcb_res_query_client_ids_reply_t, decltype(&std::free)> ids(
            xcb_res_query_client_ids_reply(c, cookies[i], &error), &std::free);
        std::free(error);
        // The window may have gone since its properties were read; its PID then stays empty.
        if (!ids)
            continue;
        for (auto it = xcb_res_query_client_ids_ids_iterator(ids.get()); it.rem;
             xcb_res_client_id_value_next(&it)) {
            // Checks that the item is a PID and holds at least one value before that value is
            // read.
            if (!(it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) ||
                xcb_res_client_id_value_value_length(it.data) < 1)
                continue;
            if (const std::uint32_t pid = *xcb_res_client_id_value_value(it.data); pid > 0) {
                // `i` counts requests while indices[i] is the place in `all`: with indices {1, 4},
                // the second reply fills all[4].
                all[indices[i]].pid = static_cast<int>(pid);
                break;
            }
        }
    }
}

bool EwmhWindows::isRegular(const WindowFacts& facts) {
    if (!facts.exists)
        return false;
    // Tested before the type, so a normal window that asks to stay off the taskbar is not regular.
    const xcb_atom_t skipTaskbar = x_.atom("_NET_WM_STATE_SKIP_TASKBAR");
    if (std::find(facts.states.begin(), facts.states.end(), skipTaskbar) != facts.states.end())
        return false;
    // Without a type, being transient for another window is what marks a dialog.
    if (facts.types.empty())
        return facts.transientFor == XCB_WINDOW_NONE;
    // The first type the window manager understands counts; normal is the one every WM knows.
    return facts.types.front() == x_.atom("_NET_WM_WINDOW_TYPE_NORMAL");
}

} // namespace kvip
