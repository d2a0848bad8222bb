#include "kvip/backends/Backends.hpp"

#include "UnsupportedDesktopPlatform.hpp"
#include "kvip/gnome/GnomePlatform.hpp"
#include "kvip/linux/LinuxPlatform.hpp"
#if KVIP_WITH_KWIN
#include "kvip/kwin/KWinPlatform.hpp"
#endif

#include <array>

namespace kvip {

namespace {

// Asked in this order; a new backend is one entry, before those whose sessions would take its
// own in too. The last serves every session.
constexpr std::array list = {
#if KVIP_WITH_KWIN
    kwinBackend,
#endif
    gnomeBackend,
    x11Backend,
    unsupportedDesktopBackend,
};

} // namespace

const Backend& sessionBackend() {
    for (const Backend& backend : list)
        if (backend.servesSession())
            return backend;
    return list.back();
}

} // namespace kvip
