#include "kvip/backends/Backends.hpp"

#include "kvip/gnome/GnomePlatform.hpp"
#include "kvip/linux/LinuxPlatform.hpp"

#include <array>

namespace kvip {

namespace {

// Asked in this order; a new backend is one entry, before those whose sessions would take its
// own in too. The last serves every session.
constexpr std::array<Backend, 2> list = {
    gnomeBackend,
    x11Backend,
};

} // namespace

const Backend& sessionBackend() {
    for (const Backend& backend : list)
        if (backend.servesSession())
            return backend;
    return list.back();
}

} // namespace kvip
