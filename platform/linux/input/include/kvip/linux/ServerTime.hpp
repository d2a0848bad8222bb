#pragma once

// X server event times are the server's monotonic clock in milliseconds, cut to 32 bits: they
// wrap every 49.7 days. This widens them again to 64 bits.

#include <cstdint>

namespace kvip::x11 {

// Milliseconds on this machine's monotonic clock (the clock a local X server stamps events with).
std::uint64_t monotonicMilliseconds();

class ServerTimeUnwrapper {
public:
    // `referenceMs`: a 64-bit time near the first server time to come (monotonicMilliseconds()
    // for a local server), which places it in the right 49.7-day period.
    explicit ServerTimeUnwrapper(std::uint64_t referenceMs) : last_(referenceMs) {}

    // The 64-bit time nearest to the previous one that ends in these 32 bits; times may step
    // back a little (events of different devices) or wrap forwards.
    std::uint64_t unwrap(std::uint32_t serverTime) {
        const auto step = static_cast<std::int32_t>(serverTime - static_cast<std::uint32_t>(last_));
        const bool beforeZero =
            step < 0 && static_cast<std::uint64_t>(-static_cast<std::int64_t>(step)) > last_;
        last_ = beforeZero ? serverTime
                           : last_ + static_cast<std::uint64_t>(static_cast<std::int64_t>(step));
        return last_;
    }

private:
    std::uint64_t last_;
};

} // namespace kvip::x11
