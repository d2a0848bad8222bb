// The release feed: decoding, validity and the version comparison with both version strings
// taken from the input. The first line is the installed version, the rest the feed document.
#include "kvip/core/AppRelease.hpp"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto newline = input.find('\n');
    const auto installed = input.substr(0, newline);
    const auto document = newline == std::string_view::npos ? input : input.substr(newline + 1);

    // The comparison is antisymmetric and reflexive on any strings.
    if (kvip::compareNumeric(installed, installed) != 0)
        std::abort();
    if (const auto release = kvip::AppRelease::decode(document)) {
        (void)release->isValid();
        (void)release->isNewer(installed, release->build);
        const int forward = kvip::compareNumeric(release->version, installed);
        const int backward = kvip::compareNumeric(installed, release->version);
        if ((forward > 0) != (backward < 0) || (forward == 0) != (backward == 0))
            std::abort();
        const auto again = kvip::AppRelease::decode(release->encode());
        if (!again || *again != *release)
            std::abort();
    }
    return 0;
}
