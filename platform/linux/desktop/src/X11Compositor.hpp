#pragma once

#include "kvip/linux/XConnection.hpp"
#include "kvip/platform/Compositor.hpp"

namespace kvip {

// A compositing manager runs while the _NET_WM_CM_Sn selection of the screen has an owner.
class X11Compositor : public Compositor {
public:
    explicit X11Compositor(x11::XConnection& x, int screen = 0);
    bool isActive() const override;

private:
    x11::XConnection& x_;
    xcb_atom_t selection_;
};

} // namespace kvip
