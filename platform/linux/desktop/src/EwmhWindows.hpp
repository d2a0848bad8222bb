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

class EwmhWindows {
public:
    explicit EwmhWindows(x11::XConnection& x);

    // _NET_CLIENT_LIST: the managed windows, in the order they were mapped.
    std::vector<xcb_window_t> clientList();
    // _NET_CLIENT_LIST_STACKING: the managed windows, bottom to top.
    std::vector<xcb_window_t> stackingOrder();
    // _NET_ACTIVE_WINDOW now (XCB_WINDOW_NONE while none or without a window manager).
    xcb_window_t activeWindow();
    std::optional<std::uint32_t> currentDesktop();

    // Reads every window's facts with one round trip for them all.
    std::vector<WindowFacts> facts(const std::vector<xcb_window_t>& windows);
    WindowFacts facts(xcb_window_t window);

    // A window the user thinks of as an application window: of type normal (or untyped and
    // not transient) and not kept off the taskbar. Only call it for managed windows.
    bool isRegular(const WindowFacts& facts);

    x11::XConnection& connection() { return x_; }

private:
    std::vector<std::uint32_t> rootCardinals(const char* property);
    std::optional<int> pidFromResource(xcb_window_t window);

    x11::XConnection& x_;
};

} // namespace kvip
