// The settings file loader on whole files of any bytes: the readable values of a document write
// back, in either layout, to a document that reads as the same values, with nothing unreadable,
// and of the size that the writer counts for it.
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
    const auto contents = kvip::decodeSettingsDocument(text);
    if (!contents)
        return 0;
    const auto& values = contents->values;
    for (const auto& key : contents->unreadableKeys)
        if (values.contains(key))
            std::abort();
    for (const auto layout : {kvip::SettingsLayout::indented, kvip::SettingsLayout::compact}) {
        const auto written = kvip::encodeSettingsDocument(values, layout);
        if (kvip::settingsDocumentSize(values, layout, ~std::uint64_t{0}) !=
            static_cast<std::uint64_t>(written.size()))
            std::abort();
        const auto again = kvip::decodeSettingsDocument(written);
        if (!again || again->values.size() != values.size() || !again->unreadableKeys.empty())
            std::abort();
        for (const auto& [key, value] : values) {
            const auto found = again->values.find(key);
            if (found == again->values.end() || !sameValue(found->second, value))
                std::abort();
        }
    }
    return 0;
}
