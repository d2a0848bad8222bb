#pragma once

#include "kvip/linux/XConnection.hpp"
#include "kvip/platform/Compositor.hpp"
#include "kvip/platform/SystemTrayProbe.hpp"

namespace kvip {

// Whether some client owns the selection now: managers of the screen (compositing manager,
// system tray) announce themselves by owning a selection named for the screen.
bool selectionHasOwner(x11::XConnection& x, xcb_atom_t selection);

// A compositing manager runs while the _NET_WM_CM_Sn selection of the screen has an owner.
class X11Compositor : public Compositor {
public:
    explicit X11Compositor(x11::XConnection& x, int screen = 0);
    bool isActive() const override;

private:
    x11::XConnection& x_;
    xcb_atom_t selection_;
};

// An XEmbed system tray runs while the _NET_SYSTEM_TRAY_Sn selection has an owner.
class X11SystemTrayProbe : public SystemTrayProbe {
public:
    explicit X11SystemTrayProbe(x11::XConnection& x, int screen = 0);
    bool embeddingTrayPresent() const override;

private:
    x11::XConnection& x_;
    xcb_atom_t selection_;
};

} // namespace kvip
