// The replay tool's trace reader on any bytes: rows or an error naming a line of the input.
#include "TraceCsv.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto result = kvip::replay::parseTraceCsv(text);
    if (const auto* error = std::get_if<kvip::replay::TraceError>(&result)) {
        const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
        if (error->line < 1 || error->line > lines || error->message.empty())
            std::abort();
    } else {
        for (const auto& row : std::get<std::vector<kvip::replay::TraceRow>>(result)) {
            if (!std::isfinite(row.time) || !std::isfinite(row.x) || !std::isfinite(row.y))
                std::abort();
        }
    }
    return 0;
}
