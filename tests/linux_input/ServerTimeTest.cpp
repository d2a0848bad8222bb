/*
 * Feeds 32-bit server times through a ServerTimeUnwrapper and checks the 64-bit times that come
 * out. A reference picks the period at the start, and the times of a case then pass in order
 * through the same unwrapper.
 */
#include "kvip/linux/ServerTime.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace kvip::x11 {
namespace {

constexpr std::uint64_t wrap = std::uint64_t{1} << 32;

struct UnwrapCase {
    const char* name;
    std::uint64_t reference;
    std::vector<std::uint32_t> times;
    std::vector<std::uint64_t> expected;
};

TEST(ServerTimeUnwrapper, widensTimesAcrossTheirWrap) {
    // With the reference at 3 * wrap - 5, 0xFFFFFFFE is 2 below the wrap and gives 3 * wrap - 2;
    // the 2 after it belongs to the next period, 3 * wrap + 2.
    const std::vector<UnwrapCase> cases = {
        {"first period", 1000, {1005, 1010}, {1005, 1010}},
        {"a later period", 7 * wrap + 500, {510, 520}, {7 * wrap + 510, 7 * wrap + 520}},
        {"wraps forward",
         3 * wrap - 5,
         {0xFFFFFFFE, 2, 40},
         {3 * wrap - 2, 3 * wrap + 2, 3 * wrap + 40}},
        {"steps back a little", 5000, {5010, 5008, 5012}, {5010, 5008, 5012}},
        {"steps back over a wrap", 2 * wrap + 3, {0xFFFFFFFD, 6}, {2 * wrap - 3, 2 * wrap + 6}},
        {"reference a little after the first time", 4 * wrap + 2, {0xFFFFFFF0}, {4 * wrap - 16}},
    };
    for (const UnwrapCase& c : cases) {
        ServerTimeUnwrapper unwrapper(c.reference);
        std::vector<std::uint64_t> got;
        for (std::uint32_t t : c.times)
            got.push_back(unwrapper.unwrap(t));
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(ServerTimeUnwrapper, placesALocalServerTimeOnTheMonotonicClock) {
    const std::uint64_t now = monotonicMilliseconds();
    ServerTimeUnwrapper unwrapper(now);
    EXPECT_EQ(unwrapper.unwrap(static_cast<std::uint32_t>(now + 20)), now + 20);
}

} // namespace
} // namespace kvip::x11
