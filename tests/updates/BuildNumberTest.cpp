/*
 * Pins down which texts parseBuildNumber accepts as a 64-bit build number and that it answers the
 * rest with 0.
 */
#include "updates/BuildNumber.hpp"

#include <gtest/gtest.h>

namespace kvip {
namespace {

TEST(BuildNumber, ReadsSignedDecimalIntegersAndOtherwiseZero) {
    // INT64_MIN has a magnitude one above INT64_MAX, so negating a positive reading would
    // overflow; 9223372036854775808 must give 0, not the nearest limit.
    const std::pair<std::string_view, std::int64_t> cases[] = {
        {"42", 42},
        {"+42", 42},
        {"-42", -42},
        {"007", 7},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", 0}, // overflow
        {"", 0},
        {"+", 0},
        {"-", 0},
        {"+-1", 0},
        {"--1", 0},
        {" 1", 0},
        {"1 ", 0},
        {"1.5", 0},
        {"12a", 0},
        {"0x10", 0},
        {"١٢", 0}, // digits of another script
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(parseBuildNumber(text), value) << '"' << text << '"';
    }
}

} // namespace
} // namespace kvip
