// Desktop entries as the backend reads them: the first line is the entry's ID (its file name),
// the rest the entry's text. Every key a window is matched by must be usable as it stands.
#include "ValidUtf8.hpp"
#include "kvip/linux/WindowEvidence.hpp"

#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto newline = input.find('\n');
    if (newline == std::string_view::npos)
        return 0;
    const std::string id(input.substr(0, newline));
    const auto entry = kvip::desktopEntryFromText(input.substr(newline + 1), id);
    if (!entry)
        return 0;
    if (!kvip::fuzz::validUtf8(entry->foldedID))
        std::abort();
    if (entry->executableName.find('/') != std::string::npos)
        std::abort();
    return 0;
}
