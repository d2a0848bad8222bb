#include "X11Session.hpp"
#include "kvip/linux/XkbKeyboardLayout.hpp"

#include <optional>
#include <string>

namespace kvip::x11::test {
namespace {

class KeyboardLayoutTest : public X11Session {
protected:
    void TearDown() override { runCommand("setxkbmap", {"-option", "", "-layout", "us"}); }

    // Switches the server's layout and lets the services see every event it caused.
    void switchLayout(const QStringList& arguments) {
        ASSERT_EQ(runCommand("setxkbmap", QStringList{"-option", ""} + arguments).exitCode, 0);
        deliverPendingEvents();
    }
};

struct LayoutCase {
    QStringList arguments;
    std::uint16_t code;
    std::optional<std::string> character;
};

TEST_F(KeyboardLayoutTest, typesThePlainCharacterOfTheCurrentLayout) {
    XkbKeyboardLayout layout(*connection);
    const LayoutCase cases[] = {
        {{"-layout", "us"}, 46, "m"},
        {{"-layout", "us"}, 18, "1"},
        {{"-layout", "us"}, 41, ";"},
        {{"-layout", "dk"}, 41, "æ"},
        {{"-layout", "dk"}, 33, "å"},
        {{"-layout", "fr"}, 12, "a"},
        {{"-layout", "fr"}, 0, "q"},
        {{"-layout", "fr"}, 33, std::nullopt}, // a dead key types nothing by itself
        {{"-layout", "de"}, 16, "z"},
        // Russian types no Latin letters: the first group that does answers.
        {{"-layout", "ru,us"}, 0, "a"},
        {{"-layout", "ru,fr"}, 12, "a"},
    };
    for (const LayoutCase& c : cases) {
        switchLayout(c.arguments);
        EXPECT_EQ(layout.plainCharacter(c.code), c.character)
            << c.arguments.join(' ').toStdString() << " code " << c.code;
    }
    EXPECT_EQ(layout.plainCharacter(51), std::nullopt);
}

TEST_F(KeyboardLayoutTest, followsTheActiveGroup) {
    XkbKeyboardLayout layout(*connection);
    switchLayout({"-layout", "us,fr", "-option", "grp:shifts_toggle"});
    ASSERT_EQ(layout.plainCharacter(12), "q");
    // Both Shift keys together switch to the next group.
    ASSERT_TRUE(driver->keyDown("Shift_L"));
    ASSERT_TRUE(driver->keyDown("Shift_R"));
    driver->keyUp("Shift_R");
    driver->keyUp("Shift_L");
    deliverPendingEvents();
    EXPECT_EQ(layout.plainCharacter(12), "a");
    EXPECT_EQ(layout.plainCharacter(0), "q");
}

} // namespace
} // namespace kvip::x11::test
