/*
 * Drives the choice of an action through tables of short action lists. One group gives a held
 * modifier and held key codes to the matcher and compares the action it picks, another compares
 * the per-row duplicate check with its one-pass counterpart, and the last runs the whole shake
 * decision. That decision goes from refusal to a callback that reports held letters and then to
 * the match, so the callbacks here count or record their calls to pin that order. The tables share
 * constant actions, no two of them equal, so a result shows which row won.
 */
#include "kvip/core/ActionMatcher.hpp"

#include "kvip/core/ShakeDecision.hpp"

#include <gtest/gtest.h>

namespace kvip {
namespace {

using Modifier = ShakeAction::Modifier;

// The fields are modifier, key code and app. The option actions with code 46 differ in the app
// alone, so a test can tell which of several rows with the same trigger was picked.
const ShakeAction optionMForA{Modifier::option, 46, "A"};
const ShakeAction optionForB{Modifier::option, std::nullopt, "B"};
const ShakeAction noneForC{Modifier::none, std::nullopt, "C"};
// Key code and app are left out and stay empty, so this has the same trigger as optionForB but
// names no app.
const ShakeAction optionNoApp{Modifier::option};
const ShakeAction optionMForB{Modifier::option, 46, "B"};
const ShakeAction optionKForD{Modifier::option, 40, "D"};
const ShakeAction commandForB{Modifier::command, std::nullopt, "B"};
const ShakeAction commandKForF{Modifier::command, 40, "F"};
const ShakeAction optionMForG{Modifier::option, 46, "G"};
const std::vector<std::string> ignored = {"com.example.Game", "com.example.Editor"};

// The held keys are a set and carry no order, so any preference between two held letters has to
// come from the action list. An empty expected value means that nothing is chosen.
struct MatchCase {
    const char* name;
    std::vector<ShakeAction> actions;
    Modifier held;
    std::unordered_set<std::uint16_t> heldKeys;
    std::optional<ShakeAction> expected;
};

class MatchTest : public testing::TestWithParam<MatchCase> {};

TEST_P(MatchTest, ChoosesTheAction) {
    const auto& c = GetParam();
    EXPECT_EQ(ActionMatcher::match(c.actions, c.held, c.heldKeys), c.expected);
}

// A held letter beats a plain action wherever it stands: with {optionForB, optionMForA} and 46
// held, the second row wins. Among held letters the list order decides, so with 40 and 46 both
// down the K row wins because it comes first. A letter without an action, such as 40 against an M
// row, falls back to the plain action. A row without an app is still chosen and hides a later
// plain row. The lambda's result becomes the test name, so names must be unique and free of
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Orderings, MatchTest,
    testing::Values(
        MatchCase{"emptyList", {}, Modifier::none, {}, std::nullopt},
        MatchCase{"letterHeld", {optionMForA, optionForB}, Modifier::option, {46}, optionMForA},
        MatchCase{"noLetterHeld", {optionMForA, optionForB}, Modifier::option, {}, optionForB},
        MatchCase{
            "unusedLetterHeld", {optionMForA, optionForB}, Modifier::option, {40}, optionForB},
        MatchCase{"letterWinsFromLaterInList",
                  {optionForB, optionMForA},
                  Modifier::option,
                  {46},
                  optionMForA},
        MatchCase{"earliestHeldLetterWins",
                  {optionKForD, optionMForA},
                  Modifier::option,
                  {46, 40},
                  optionKForD},
        MatchCase{"earliestOfSameLetterWins",
                  {optionMForA, optionMForB},
                  Modifier::option,
                  {46},
                  optionMForA},
        MatchCase{
            "letterOnlyListNeedsTheLetter", {optionMForA}, Modifier::option, {}, std::nullopt},
        MatchCase{"noneNeedsNoModifier", {noneForC}, Modifier::option, {}, std::nullopt},
        MatchCase{"noneWhenNoneHeld", {noneForC}, Modifier::none, {}, noneForC},
        MatchCase{"otherModifierIsNoCandidate", {commandForB}, Modifier::option, {}, std::nullopt},
        MatchCase{"actionWithoutAppShadowsLater",
                  {optionNoApp, optionForB},
                  Modifier::option,
                  {},
                  optionNoApp}),
    [](const auto& info) { return info.param.name; });

// The index is signed so that a row before the start of the list, -1, can be asked about as well.
struct DuplicateCase {
    const char* name;
    std::vector<ShakeAction> actions;
    std::int64_t index;
    bool duplicate;
};

class DuplicateTest : public testing::TestWithParam<DuplicateCase> {};

TEST_P(DuplicateTest, OnlyEarlierEntriesCount) {
    EXPECT_EQ(ActionMatcher::isDuplicate(GetParam().index, GetParam().actions),
              GetParam().duplicate);
}

// Runs on the same table as the per-row test, so both answers are held to the same expected value.
TEST_P(DuplicateTest, TheWholeListAtOnceAgrees) {
    const auto& [name, actions, index, duplicate] = GetParam();
    const std::vector<bool> flags = ActionMatcher::duplicates(actions);
    // Must be a fatal check: with too few flags the indexing below would read past the end.
    ASSERT_EQ(flags.size(), actions.size());
    // The table also asks about -1 and about the index equal to the length. These have no flag to
    // compare and are left to the per-row test.
    if (index >= 0 && index < static_cast<std::int64_t>(actions.size())) {
        EXPECT_EQ(flags[static_cast<std::size_t>(index)], duplicate);
    }
}

// Every modifier with no letter, key code 0 (a letter, not "none") and codes far apart: the
// one-pass answer matches the per-row rule at every index of a long list.
TEST(Duplicates, MatchIsDuplicateAcrossALongMixedList) {
    std::vector<ShakeAction> actions;
    for (int i = 0; i < 3000; ++i) {
        // 7 and 4 share no factor, so the index runs 0, 3, 2, 1 and repeats, which reaches each of
        // the four modifiers.
        const auto modifier = ShakeAction::allCases[static_cast<std::size_t>(i * 7 % 4)];
        std::optional<std::uint16_t> keyCode;
        if (i % 5 != 0) {
            // Every third row that has a key gets code 0. The others get i * 131 cut to 16 bits: i
            // = 502 gives 65762 - 65536 = 226. Because 131 is odd, these codes do not repeat
            // within 3000 rows, so the duplicates come from the rows without a key and the rows
            // with code 0.
            keyCode = static_cast<std::uint16_t>(i % 3 == 0 ? 0 : (i * 131) % 65536);
        }
        actions.push_back(ShakeAction{modifier, keyCode, std::nullopt});
    }
    const std::vector<bool> flags = ActionMatcher::duplicates(actions);
    ASSERT_EQ(flags.size(), actions.size());
    int shown = 0;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        EXPECT_EQ(flags[i], ActionMatcher::isDuplicate(static_cast<std::int64_t>(i), actions)) << i;
        shown += flags[i];
    }
    // Guards against an empty comparison: two functions that both answered false, or both true,
    // for every row would agree in the loop above.
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 3000);
}

// Modifier and key code make the trigger, and the app plays no part: {optionNoApp, optionForB}
// counts as a duplicate at index 1. The earlier row need not be adjacent, as index 2 of
// {optionForB, noneForC, optionNoApp} shows. An index outside the list gives false.
INSTANTIATE_TEST_SUITE_P(
    Combinations, DuplicateTest,
    testing::Values(DuplicateCase{"firstIsNever", {optionMForA, optionMForB}, 0, false},
                    DuplicateCase{"negativeIndex", {optionMForA, optionMForB}, -1, false},
                    DuplicateCase{"indexAtLength", {optionMForA, optionMForB}, 2, false},
                    DuplicateCase{"emptyList", {}, 0, false},
                    DuplicateCase{"sameLetter", {optionMForA, optionMForB}, 1, true},
                    DuplicateCase{"letterAndPlain", {optionMForA, optionForB}, 1, false},
                    DuplicateCase{"otherModifier", {optionForB, commandForB}, 1, false},
                    DuplicateCase{"bothPlainOtherApp", {optionNoApp, optionForB}, 1, true},
                    DuplicateCase{"earlierSeparated", {optionForB, noneForC, optionNoApp}, 2, true},
                    DuplicateCase{"otherLetter", {optionMForA, optionKForD}, 1, false}),
    [](const auto& info) { return info.param.name; });

// Whether shakes count at all, and the whole decision of a completed shake.
struct RefusalCase {
    // An empty front means that no app is in front, and an empty refusal means that the shake
    // counts.
    const char* name;
    bool enabled;
    std::optional<std::string> front;
    std::optional<ShakeOutcome> refusal;
};

class ShakeRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(ShakeRefusal, DetectionOffOrAnIgnoredAppInFront) {
    const RefusalCase& c = GetParam();
    EXPECT_EQ(shakeRefusal(c.enabled, c.front, ignored), c.refusal);
    // The shake's own decision begins with the same answer, and then asks for no letters.
    int asked = 0;
    // The extra list holds an M action and the callback reports 46 as held, so any situation that
    // is not refused must end in optionMForA.
    const ShakeDecision decision =
        decideShake(c.enabled, c.front, ignored, {optionMForA, noneForC}, Modifier::option,
                    [&](const std::vector<std::uint16_t>&) {
                        ++asked;
                        return std::unordered_set<std::uint16_t>{46};
                    });
    if (c.refusal) {
        // The parentheses around the braced value keep its comma from splitting the macro's
        // arguments.
        EXPECT_EQ(decision, (ShakeDecision{*c.refusal, std::nullopt}));
        EXPECT_EQ(asked, 0);
    } else {
        EXPECT_EQ(decision, (ShakeDecision{ShakeOutcome::action, optionMForA}));
        EXPECT_EQ(asked, 1);
    }
}

// Being disabled is reported ahead of an ignored app when both apply. An ignored entry has to
// equal the front app exactly: "com.example.game" differs in case and "com.example.Game.Viewer"
// merely starts with an entry, so neither is refused.
INSTANTIATE_TEST_SUITE_P(
    Situations, ShakeRefusal,
    testing::Values(RefusalCase{"enabledNothingInFront", true, std::nullopt, std::nullopt},
                    RefusalCase{"disabled", false, std::nullopt, ShakeOutcome::disabled},
                    RefusalCase{"disabledWinsOverIgnored", false, "com.example.Game",
                                ShakeOutcome::disabled},
                    RefusalCase{"frontIgnored", true, "com.example.Editor", ShakeOutcome::ignored},
                    RefusalCase{"ignoreIsCaseSensitive", true, "com.example.game", std::nullopt},
                    RefusalCase{"equalityNotPrefix", true, "com.example.Game.Viewer", std::nullopt},
                    RefusalCase{"frontNotIgnored", true, "x.y", std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(ShakeRefusal, WithAnEmptyIgnoreListNothingIsIgnored) {
    EXPECT_EQ(shakeRefusal(true, "com.example.Game", {}), std::nullopt);
}

// Letters are asked for once, with the codes of the modifier's letter actions in list order.
TEST(DecideShake, AsksForTheModifiersLettersOnceInListOrder) {
    // Each element holds the codes of one call, so a single comparison checks both how often
    // letters were asked for and with what.
    std::vector<std::vector<std::uint16_t>> asked;
    const auto held = [&](const std::vector<std::uint16_t>& codes) {
        asked.push_back(codes);
        return std::unordered_set<std::uint16_t>{46};
    };
    const std::vector<ShakeAction> actions = {optionForB, commandKForF, optionMForA, optionMForG};
    EXPECT_EQ(decideShake(true, std::nullopt, ignored, actions, Modifier::option, held),
              (ShakeDecision{ShakeOutcome::action, optionMForA}));
    // optionForB has no letter and commandKForF has another modifier, so neither adds a code. The
    // two M rows each add 46, and the repeat is kept.
    EXPECT_EQ(asked, (std::vector<std::vector<std::uint16_t>>{{46, 46}}));

    // Emptied so that the next decision is judged on its own calls.
    asked.clear();
    EXPECT_EQ(decideShake(true, std::nullopt, ignored, actions, Modifier::none, held),
              (ShakeDecision{ShakeOutcome::noAction, std::nullopt}));
    EXPECT_TRUE(asked.empty()) << "no letter action of that modifier: nothing to ask";
}

// The same empty answer from the callback leads to different outcomes depending on the list: a
// plain row is used if there is one, while a list with just a letter row, or no rows, ends in
// noAction with no action attached.
TEST(DecideShake, NoLettersHeldChoosesThePlainActionOrNothing) {
    const auto none = [](const std::vector<std::uint16_t>&) {
        return std::unordered_set<std::uint16_t>{};
    };
    EXPECT_EQ(decideShake(true, "x.y", ignored, {optionMForA, optionForB}, Modifier::option, none),
              (ShakeDecision{ShakeOutcome::action, optionForB}));
    EXPECT_EQ(decideShake(true, "x.y", ignored, {optionMForA}, Modifier::option, none),
              (ShakeDecision{ShakeOutcome::noAction, std::nullopt}));
    EXPECT_EQ(decideShake(true, "x.y", ignored, {}, Modifier::option, none),
              (ShakeDecision{ShakeOutcome::noAction, std::nullopt}));
}

} // namespace
} // namespace kvip
