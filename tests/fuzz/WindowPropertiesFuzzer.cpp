// What any X client may set on its windows and the backend matches by: WM_CLASS, and the IDs
// of _GTK_APPLICATION_ID and _KDE_NET_WM_DESKTOP_FILE (the same bytes read as each).
#include "ValidUtf8.hpp"
#include "kvip/linux/WindowEvidence.hpp"

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// GLib's folding reads UTF-8 only (past the end of the text on a cut-off sequence): what reaches
// it, and so what comes out, must be UTF-8 whatever the window set.
void checkFolded(std::string_view text) {
    if (!kvip::fuzz::validUtf8(kvip::foldedForMatching(text)))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string property(reinterpret_cast<const char*>(data), size);
    const auto names = kvip::windowClassNames(property);
    if (names.instance.find('\0') != std::string::npos ||
        names.windowClass.find('\0') != std::string::npos || !property.starts_with(names.instance))
        std::abort();
    checkFolded(names.instance);
    checkFolded(names.windowClass);
    if (const auto id = kvip::desktopIDFromKdeProperty(property))
        checkFolded(*id);
    return 0;
}
