/*
 * Checks how a key code becomes a letter A to Z and how a shake action becomes its label, both
 * against a fake keyboard layout. Each test builds its own layout and may edit its map from key
 * code to typed text. The letter cases empty that map and fill only code 7, so no default entry
 * can affect them, while the label cases keep the defaults and add one key.
 */
#include "pipeline/Keyboard.hpp"

#include "kvip/fakes/FakePlatform.hpp"

#include <QLocale>
#include <gtest/gtest.h>

namespace kvip {
namespace {

using Modifier = ShakeAction::Modifier;

struct LetterCase {
    const char* typed; // what the layout's key types; nullptr: the key types nothing
    std::optional<std::string> letter;
};

// GoogleTest finds this through the argument's namespace, so it must stay beside the struct.
// Streaming a null `char*` is undefined, hence the substitute text.
void PrintTo(const LetterCase& c, std::ostream* out) {
    *out << (c.typed ? c.typed : "(nothing)");
}

class KeyboardLetter : public ::testing::TestWithParam<LetterCase> {};

TEST_P(KeyboardLetter, isTheUpperCaseLetterAToZOrNothing) {
    fakes::FakeKeyboardLayout layout;
    layout.characters.clear();
    // A null case leaves the map empty, which differs from "", where the key has an entry with no
    // text.
    if (GetParam().typed) {
        layout.characters[7] = GetParam().typed;
    }
    EXPECT_EQ(Keyboard::letter(layout, 7), GetParam().letter)
        << (GetParam().typed ? GetParam().typed : "none");
}

INSTANTIATE_TEST_SUITE_P(
    Characters, KeyboardLetter,
    ::testing::Values(LetterCase{"m", "M"}, LetterCase{"Q", "Q"}, LetterCase{"z", "Z"},
                      LetterCase{"1", std::nullopt}, LetterCase{";", std::nullopt},
                      LetterCase{"ø", std::nullopt}, LetterCase{"Å", std::nullopt},
                      LetterCase{"é", std::nullopt}, LetterCase{"ß", std::nullopt},
                      LetterCase{"ab", std::nullopt}, LetterCase{"", std::nullopt},
                      LetterCase{"\r", std::nullopt}, LetterCase{nullptr, std::nullopt}));

TEST(Keyboard, usLayoutGivesMForCode46AndNothingForTheDigitKey) {
    fakes::FakeKeyboardLayout layout;
    EXPECT_EQ(Keyboard::letter(layout, 46), "M");
    EXPECT_EQ(Keyboard::letter(layout, 0), "A");
    EXPECT_EQ(Keyboard::letter(layout, 18), std::nullopt);
}

TEST(Keyboard, upperCasingIgnoresTheUsersLocale) {
    fakes::FakeKeyboardLayout layout;
    // Turkish rules upper-case "i" to a dotted capital outside A to Z. The default locale is
    // process-wide, so it is reset before the expectation runs.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    auto letter = Keyboard::letter(layout, 34); // the US layout's "i"
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(letter, "I");
}

TEST(Keyboard, looksTheLayoutUpOnEveryCall) {
    fakes::FakeKeyboardLayout layout;
    EXPECT_EQ(Keyboard::letter(layout, 12), "Q");
    // The same layout object changes between the calls, so a letter remembered for code 12 would
    // still give "Q".
    layout.characters[12] = "a"; // the French layout's key at that position
    EXPECT_EQ(Keyboard::letter(layout, 12), "A");
}

struct LabelCase {
    ShakeAction action;
    std::string label;
};

void PrintTo(const LabelCase& c, std::ostream* out) {
    *out << c.label;
}

class KeyboardLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(KeyboardLabel, joinsModifierLetterAndKvip) {
    fakes::FakeKeyboardLayout layout;
    layout.characters[41] = "ø"; // a Danish key that types no letter A to Z
    EXPECT_EQ(Keyboard::label(layout, GetParam().action), GetParam().label);
}

// The application plays no part in the label.
ShakeAction withApplication(ShakeAction action, const char* appID) {
    action.appID.emplace(appID);
    return action;
}

// Without a key code the letter part is left out, but a key that gives no letter shows as "?".
const LabelCase labelCases[] = {
    {{Modifier::none, std::nullopt, std::nullopt}, "kvip"},
    {withApplication({Modifier::option}, "com.example.A"), "⌥ + kvip"},
    {{Modifier::option, 46, std::nullopt}, "⌥ + M + kvip"},
    {{Modifier::none, 46, std::nullopt}, "M + kvip"},
    {{Modifier::control, 0, std::nullopt}, "⌃ + A + kvip"},
    {{Modifier::command, 18, std::nullopt}, "⌘ + ? + kvip"},
    {{Modifier::command, 41, std::nullopt}, "⌘ + ? + kvip"},
    {{Modifier::none, 99, std::nullopt}, "? + kvip"},
};

INSTANTIATE_TEST_SUITE_P(Actions, KeyboardLabel, ::testing::ValuesIn(labelCases));

} // namespace
} // namespace kvip
