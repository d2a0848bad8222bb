// The stored action list: any bytes either decode to a list that encodes and decodes back to
// itself, or are refused.
#include "kvip/core/ShakeAction.hpp"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto actions = kvip::decodeActions(text);
    if (actions) {
        const auto again = kvip::decodeActions(kvip::encodeActions(*actions));
        if (!again || *again != *actions)
            std::abort();
    }
    return 0;
}
