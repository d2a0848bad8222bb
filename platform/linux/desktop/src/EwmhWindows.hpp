#pragma once

// The top-level windows a window manager manages, read through EWMH and ICCCM properties.

#include "kvip/linux/XConnection.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace kvip {

// What a window says about itself; `exists` is false once it is gone.
struct WindowFacts {
    xcb_window_t window = XCB_WINDOW_NONE;
    bool exists = false;
    std::string instance;    // WM_CLASS, first part
    std::string windowClass; // WM_CLASS, second part
    std::string title;
    std::optional<int> pid; // _NET_WM_PID, else the X-Resource extension's answer
    xcb_window_t transientFor = XCB_WINDOW_NONE;
    std::vector<xcb_atom_t> types;        // _NET_WM_WINDOW_TYPE
    std::vector<xcb_atom_t> states;       // _NET_WM_STATE
    std::optional<std::uint32_t> desktop; // _NET_WM_DESKTOP
    std::string gtkApplicationID;         // _GTK_APPLICATION_ID
    std::string kdeDesktopFile;           // _KDE_NET_WM_DESKTOP_FILE
};

// The root window's state that raising a window needs, read with one round trip.
struct RootState {
    std::vector<xcb_window_t> stackingOrder;     // _NET_CLIENT_LIST_STACKING, bottom to top
    xcb_window_t activeWindow = XCB_WINDOW_NONE; // _NET_ACTIVE_WINDOW
    std::optional<std::uint32_t> currentDesktop; // _NET_CURRENT_DESKTOP
};

class EwmhWindows {
public:
    explicit EwmhWindows(x11::XConnection& x);

    // _NET_CLIENT_LIST: the managed windows, in the order they were mapped.
    std::vector<xcb_window_t> clientList();
    // _NET_ACTIVE_WINDOW now (XCB_WINDOW_NONE while none or without a window manager).
    xcb_window_t activeWindow();
    RootState rootState();

    // Reads every window's facts with one round trip for them all (and one more for the
    // processes of those that do not name theirs).
    std::vector<WindowFacts> facts(const std::vector<xcb_window_t>& windows);
    WindowFacts facts(xcb_window_t window);

    // A window the user thinks of as an application window: of type normal (or untyped and
    // not transient) and not kept off the taskbar. Only call it for managed windows.
    bool isRegular(const WindowFacts& facts);

    x11::XConnection& connection() { return x_; }

private:
    // The values of each property, all asked before the first answer is waited for.
    std::vector<std::vector<std::uint32_t>> rootCardinals(std::initializer_list<const char*> names);
    std::vector<std::uint32_t> rootCardinals(const char* property);
    // The processes of the windows at `indices` of `all`, from the X-Resource extension.
    void pidsFromResource(std::vector<WindowFacts>& all, const std::vector<std::size_t>& indices);

    x11::XConnection& x_;
};

} // namespace kvip
