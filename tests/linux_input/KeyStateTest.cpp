/*
 * Presses keys through the session's driver and checks which position codes XKeyState reports as
 * held. Each test builds its own XKeyState on the fixture's connection, and the two that press a
 * key follow one cycle: key down, sync, query, key up, sync. The expected codes assume a US
 * layout, which the fixture sets before each test.
 */
#include "X11Session.hpp"
#include "kvip/linux/XKeyState.hpp"

#include <numeric>

namespace kvip::x11::test {
namespace {

class KeyStateTest : public X11Session {
protected:
    void SetUp() override {
        X11Session::SetUp();
        // A failed assertion here is fatal, so GoogleTest skips the test body instead of comparing
        // codes under an unknown layout.
        ASSERT_EQ(runCommand("setxkbmap", {"-model", "pc105", "-layout", "us"}).exitCode, 0);
    }
};

struct HeldKey {
    const char* keysym; // what the key types on the US layout
    std::uint16_t code;
};

// Every position code, found by the key that types its character on the US layout.
const HeldKey usKeys[] = {
    {"a", 0},
    {"s", 1},
    {"d", 2},
    {"f", 3},
    {"h", 4},
    {"g", 5},
    {"z", 6},
    {"x", 7},
    {"c", 8},
    {"v", 9},
    {"less", 10},
    {"b", 11},
    {"q", 12},
    {"w", 13},
    {"e", 14},
    {"r", 15},
    {"y", 16},
    {"t", 17},
    {"1", 18},
    {"2", 19},
    {"3", 20},
    {"4", 21},
    {"6", 22},
    {"5", 23},
    {"equal", 24},
    {"9", 25},
    {"7", 26},
    {"minus", 27},
    {"8", 28},
    {"0", 29},
    {"bracketright", 30},
    {"o", 31},
    {"u", 32},
    {"bracketleft", 33},
    {"i", 34},
    {"p", 35},
    {"Return", 36},
    {"l", 37},
    {"j", 38},
    {"apostrophe", 39},
    {"k", 40},
    {"semicolon", 41},
    {"backslash", 42},
    {"comma", 43},
    {"slash", 44},
    {"n", 45},
    {"m", 46},
    {"period", 47},
    {"Tab", 48},
    {"space", 49},
    {"grave", 50},
};

TEST_F(KeyStateTest, reportsExactlyTheHeldKeyAmongTheAskedOnes) {
    XKeyState keys(*connection);
    // 51 elements filled by iota give 0 to 50, the same codes that usKeys covers.
    std::vector<std::uint16_t> everyCode(51);
    std::iota(everyCode.begin(), everyCode.end(), std::uint16_t{0});
    everyCode.push_back(51);  // no key
    everyCode.push_back(500); // no key
    for (const HeldKey& held : usKeys) {
        ASSERT_TRUE(driver->keyDown(held.keysym)) << held.keysym;
        driver->sync();
        // Whole sets are compared, so with "a" held the answer must be {0}: a neighbouring code,
        // 51 or 500 in the result fails too.
        EXPECT_EQ(keys.keysDown(everyCode), std::unordered_set<std::uint16_t>{held.code})
            << held.keysym;
        EXPECT_EQ(keys.keysDown({held.code}), std::unordered_set<std::uint16_t>{held.code});
        // Without this release the next round would find two keys down and its one-element set
        // would not match.
        driver->keyUp(held.keysym);
        driver->sync();
        EXPECT_TRUE(keys.keysDown(everyCode).empty()) << held.keysym;
    }
}

TEST_F(KeyStateTest, readsOnlyTheAskedCodes) {
    XKeyState keys(*connection);
    ASSERT_TRUE(driver->keyDown("m"));
    driver->sync();
    EXPECT_TRUE(keys.keysDown({}).empty());
    // "m" is code 46, so a held key that was not asked for must not appear.
    EXPECT_TRUE(keys.keysDown({0, 12}).empty());
    EXPECT_EQ(keys.keysDown({0, 46}), std::unordered_set<std::uint16_t>{46});
    driver->keyUp("m");
    driver->sync();
}

TEST_F(KeyStateTest, heldKeysCanBeRead) {
    XKeyState keys(*connection);
    EXPECT_TRUE(keys.canReadHeldKeys());
}

} // namespace
} // namespace kvip::x11::test
