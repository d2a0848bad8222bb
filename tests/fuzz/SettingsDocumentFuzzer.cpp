// The settings file loader on whole files of any bytes: a readable document writes back to a
// document that reads as the same values.
#include "kvip/platform/SettingsDocument.hpp"

#include <cmath>
#include <cstdlib>

namespace {

// NaN never equals itself, so compare doubles by their bits' meaning.
bool sameValue(const kvip::DefaultsValue& a, const kvip::DefaultsValue& b) {
    const auto* x = std::get_if<double>(&a);
    const auto* y = std::get_if<double>(&b);
    if (x && y)
        return (std::isnan(*x) && std::isnan(*y)) || *x == *y;
    return a == b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const auto text =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto values = kvip::decodeSettingsDocument(text);
    if (!values)
        return 0;
    const auto again = kvip::decodeSettingsDocument(kvip::encodeSettingsDocument(*values));
    if (!again || again->size() != values->size())
        std::abort();
    for (const auto& [key, value] : *values) {
        const auto found = again->find(key);
        if (found == again->end() || !sameValue(found->second, value))
            std::abort();
    }
    return 0;
}
