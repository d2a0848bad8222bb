// One action record read from any JSON value: readable records survive a round trip.
#include "kvip/core/ShakeAction.hpp"

#include <cstdlib>
#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const auto json = nlohmann::json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded())
        return 0;
    if (const auto action = kvip::actionFromJson(json)) {
        const auto again = kvip::actionFromJson(kvip::toJson(*action));
        if (!again || *again != *action)
            std::abort();
    }
    return 0;
}
