// The pure parts of the GNOME backend: the shell's masks, its clock and the menu's JSON form.

#include "MonotonicClock.hpp"
#include "kvip/gnome/ExtensionInstaller.hpp"
#include "kvip/gnome/ShellSamples.hpp"
#include "kvip/gnome/StatusMenuJson.hpp"
#include "kvip/platform/ModifierFlags.hpp"

#include <glib.h>
#include <gtest/gtest.h>

namespace kvip::gnome {
namespace {

namespace flag = ModifierFlag;

// Each row's mask goes through modifierFlagsOfMask and the whole flag word is compared, so a stray
// extra flag fails a row just as a missing one does.
TEST(ShellMask, ModifiersMapAsOnX11) {
    struct Case {
        const char* held;
        std::uint32_t mask;
        std::uint64_t flags;
    };
    // Super may arrive as mod4, as its own bit or as both, and each form must give the one command
    // flag. Button bits share the mask with the modifiers but add no flag: mod1 | button1 gives
    // option alone.
    const Case cases[] = {
        {"nothing", 0, 0},
        {"Alt", shellMask::mod1, flag::option},
        {"AltGr", shellMask::mod5, flag::option},
        {"Super as Mod4", shellMask::mod4, flag::command},
        {"Super as its own bit", shellMask::super, flag::command},
        {"Super with both bits", shellMask::mod4 | shellMask::super, flag::command},
        {"Control", shellMask::control, flag::control},
        {"Shift", shellMask::shift, flag::shift},
        {"Caps Lock with Alt", shellMask::lock | shellMask::mod1, flag::capsLock | flag::option},
        {"Control and Alt", shellMask::control | shellMask::mod1, flag::control | flag::option},
        {"a button alone", shellMask::button1 | shellMask::button3, 0},
        {"Alt during a drag", shellMask::mod1 | shellMask::button1, flag::option},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and c.held names the
    // row that failed.
    for (const Case& c : cases)
        EXPECT_EQ(modifierFlagsOfMask(c.mask), c.flags) << c.held;
}

// The shell's button numbers are not in the order of the program's bits: button3 (right) becomes 2
// and button2 (middle) becomes 4, while button4 and button5 become 8 and 16.
TEST(ShellMask, ButtonsAndTheirPresses) {
    EXPECT_EQ(pressedButtonsOfMask(shellMask::button1), 1u);
    EXPECT_EQ(pressedButtonsOfMask(shellMask::button3), 2u);
    EXPECT_EQ(pressedButtonsOfMask(shellMask::button2), 4u);
    EXPECT_EQ(pressedButtonsOfMask(shellMask::button4 | shellMask::button5), 8u | 16u);
    EXPECT_EQ(pressedButtonsOfMask(shellMask::mod1 | shellMask::shift), 0u);

    struct Case {
        const char* what;
        std::uint64_t before;
        std::uint64_t now;
        PointerEventType type;
    };
    // Both columns use the bits that pressedButtonsOfMask returns. Only a newly set bit makes a
    // press: from 1 to 3 the new bit is 2, hence rightMouseDown. An unchanged or cleared bit
    // counts as movement, so a drag and a release both give mouseMoved.
    const Case cases[] = {
        {"plain movement", 0, 0, PointerEventType::mouseMoved},
        {"left pressed", 0, 1, PointerEventType::leftMouseDown},
        {"right pressed", 0, 2, PointerEventType::rightMouseDown},
        {"middle pressed", 0, 4, PointerEventType::otherMouseDown},
        {"drag with left held", 1, 1, PointerEventType::mouseMoved},
        {"right pressed during a left drag", 1, 3, PointerEventType::rightMouseDown},
        {"release", 1, 0, PointerEventType::mouseMoved},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eventTypeOfSample(c.before, c.now), c.type) << c.what;
}

TEST(ShellClock, SampleTimesAreOnTheProgramsClock) {
    // The extension stamps samples with GLib's monotonic clock in milliseconds.
    const double shellNow = static_cast<double>(g_get_monotonic_time()) / 1000.0;
    const double programNow = MonotonicClock().now();
    // The 50 ms margin covers the time between the two clock readings; a conversion with another
    // zero point or unit would miss it.
    EXPECT_NEAR(secondsOfShellTime(shellNow), programNow, 0.05);
    // A difference cancels any offset, so this checks the scale alone: 500 ms must become 0.5 s.
    EXPECT_DOUBLE_EQ(secondsOfShellTime(1500.0) - secondsOfShellTime(1000.0), 0.5);
}

// The comparison is on exact text, so key order, spacing and omitted keys all count. A toggle is
// written as "switch" with its checked state, a separator carries its type alone, and "accel"
// appears only for the row that has a shortcut.
TEST(StatusMenuJson, RowsInTheExtensionsForm) {
    using Kind = StatusPanelRow::Kind;
    const std::vector<StatusPanelRow> rows = {
        {Kind::header, "", "Kvip AI", false, true, ""},
        {Kind::toggle, "enabled", "Aktiv", true, true, ""},
        {Kind::separator, "", "", false, true, ""},
        {Kind::item, "settings", "Indstillinger…", false, true, "Ctrl+,"},
        {Kind::item, "updates", "Søger efter opdateringer…", false, false, ""},
    };
    EXPECT_EQ(
        statusMenuJson(rows).toStdString(),
        R"([{"label":"Kvip AI","type":"header"},)"
        R"({"checked":true,"id":"enabled","label":"Aktiv","type":"switch"},)"
        R"({"type":"separator"},)"
        R"({"accel":"Ctrl+,","enabled":true,"id":"settings","label":"Indstillinger…","type":"item"},)"
        R"({"enabled":false,"id":"updates","label":"Søger efter opdateringer…","type":"item"}])");
    // No rows must still give a valid, empty JSON array.
    EXPECT_EQ(statusMenuJson({}).toStdString(), "[]");
}

} // namespace
} // namespace kvip::gnome

namespace kvip::gnome {
namespace {

TEST(ExtensionVariant, TheRunningShellsVersionPicksIt) {
    struct Case {
        const char* output;
        int major;
        const char* variant;
    };
    // The variant changes between 44 and 45, and 42 has none. "49.rc" shows that the part after
    // the dot need not be a number, and text without a version gives 0, which also maps to no
    // variant.
    const Case cases[] = {
        {"GNOME Shell 43.9", 43, "legacy"}, {"GNOME Shell 44.2\n", 44, "legacy"},
        {"GNOME Shell 45.0", 45, "esm"},    {"GNOME Shell 49.rc", 49, "esm"},
        {"GNOME Shell 42.5", 42, ""},       {"gnome-shell: not found", 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shellMajorVersion(QString::fromLatin1(c.output)), c.major) << c.output;
        // Uses the expected major rather than the parsed one, so a parsing error does not also
        // show up as a wrong variant.
        EXPECT_EQ(extensionVariantFor(c.major).toStdString(), c.variant) << c.output;
    }
}

} // namespace
} // namespace kvip::gnome
