/*
 * Runs shakes through an ActionRunner over a fake workspace, fake keys and a fake log, and checks
 * which application it asks to open. A shake passes the enabled setting, the ignore list, the
 * match of held modifiers and, where an action for that modifier has a letter, the held keys. The
 * counters of the key fake show how far a shake came, so that keys are not read without need.
 */
#include "pipeline/ActionRunner.hpp"

#include "PipelineFixture.hpp"
#include "kvip/platform/ModifierFlags.hpp"
#include "kvip/testsupport/StoreOverFakes.hpp"

#include <gtest/gtest.h>

namespace kvip {
namespace {

using Modifier = ShakeAction::Modifier;
using testing::desktopEntry;
namespace Flag = ModifierFlag;

ShakeAction action(Modifier modifier, std::optional<std::uint16_t> keyCode,
                   std::optional<std::string> id) {
    return ShakeAction{modifier, keyCode, std::move(id)};
}

class ActionRunnerTest : public ::testing::Test, protected testing::StoreOverFakes {
protected:
    ActionRunnerTest() {
        // Only these IDs have a desktop entry in the fake workspace. An action with another ID
        // stands for an application that is not installed.
        for (const char* id :
             {"app.None", "app.Option", "app.Command", "app.Control", "app.Letter", "app.Plain"}) {
            platform.workspace.locations[id] = desktopEntry(id);
        }
    }

    // The IDs whose opening was asked for, in order.
    std::vector<std::string> opened() const {
        std::vector<std::string> ids;
        for (const auto& request : platform.workspace.openRequests) {
            ids.push_back(request.appID);
        }
        return ids;
    }

    void shake(std::uint64_t flags, std::optional<std::string> front = std::nullopt) {
        runner.handleShake(flags, front);
    }

    // The store and the fakes come from the base class, which is constructed before this member
    // and destroyed after it, so the runner can use them throughout its life.
    ActionRunner runner{store, platform.workspace, platform.keys, platform.log};
};

struct FlagsCase {
    const char* name;
    std::uint64_t flags;
    std::vector<std::string> opened;
};

class ActionRunnerFlags : public ActionRunnerTest,
                          public ::testing::WithParamInterface<FlagsCase> {};

// There is one action without a letter for each modifier, so the opened ID tells which modifier
// the flags were taken for, and an empty list that they matched none.
TEST_P(ActionRunnerFlags, turnsTheHeldModifiersIntoOneModifierOrNothing) {
    store.setActions({action(Modifier::none, std::nullopt, "app.None"),
                      action(Modifier::option, std::nullopt, "app.Option"),
                      action(Modifier::command, std::nullopt, "app.Command"),
                      action(Modifier::control, std::nullopt, "app.Control")});
    shake(GetParam().flags);
    EXPECT_EQ(opened(), GetParam().opened);
}

// Caps Lock and the bits 0x200000, 0x800000 and 0x1FF are disregarded, so Caps Lock with Option
// still means Option. Shift is not: alone or with Option it stops the shake. Two or more of
// Control, Option and Command match nothing either, rather than the first of them.
INSTANTIATE_TEST_SUITE_P(
    Modifiers, ActionRunnerFlags,
    ::testing::Values(
        FlagsCase{"noModifier", 0, {"app.None"}}, FlagsCase{"option", Flag::option, {"app.Option"}},
        FlagsCase{"command", Flag::command, {"app.Command"}},
        FlagsCase{"control", Flag::control, {"app.Control"}},
        FlagsCase{"capsLockWithOption", Flag::capsLock | Flag::option, {"app.Option"}},
        FlagsCase{"deviceBitsAndNumericPad", 0x200000 | 0x800000 | 0x1FF, {"app.None"}},
        FlagsCase{"shiftAlone", Flag::shift, {}},
        FlagsCase{"shiftWithOption", Flag::shift | Flag::option, {}},
        FlagsCase{"controlAndOption", Flag::control | Flag::option, {}},
        FlagsCase{"optionAndCommand", Flag::option | Flag::command, {}},
        FlagsCase{"allThree", Flag::control | Flag::option | Flag::command, {}}),
    [](const auto& info) { return info.param.name; });

TEST_F(ActionRunnerTest, frontApplicationOnTheIgnoreListStopsBeforeAnyKeyIsRead) {
    store.setActions({action(Modifier::option, 0, "app.Letter"),
                      action(Modifier::option, std::nullopt, "app.Plain")});
    store.setIgnoredAppIDs({"org.gimp.GIMP", "org.inkscape.Inkscape"});
    // The letter of the first action is held, so only the ignore list keeps this shake from
    // opening something.
    platform.keys.down = {0};

    shake(Flag::option, "org.inkscape.Inkscape");
    EXPECT_TRUE(opened().empty());
    EXPECT_EQ(platform.keys.accessChecks, 0);
    EXPECT_EQ(platform.keys.queries, 0);
    EXPECT_TRUE(platform.workspace.frontQueries.empty()) << "the gesture's front is given";
}

TEST_F(ActionRunnerTest, frontApplicationWithoutIDOrNotIgnoredDoesNotStop) {
    store.setActions({action(Modifier::none, std::nullopt, "app.None")});
    store.setIgnoredAppIDs({"org.gimp.GIMP"});
    shake(0, std::nullopt);
    shake(0, "org.gimp.GIMP.Viewer"); // equality, not a prefix
    EXPECT_EQ(opened(), (std::vector<std::string>{"app.None", "app.None"}));
}

// Codes 46 and 5 are both held, but 5 belongs to an action without a modifier and is not asked
// about. The two Option letters go into a single query, duplicates included, hence {46, 46}. Both
// match, and the earlier action in the list wins.
TEST_F(ActionRunnerTest, heldLetterChoosesItsActionAfterOneQueryOfTheModifiersCodes) {
    store.setActions(
        {action(Modifier::none, 5, "app.None"), action(Modifier::option, std::nullopt, "app.Plain"),
         action(Modifier::option, 46, "app.Letter"), action(Modifier::command, 12, "app.Command"),
         action(Modifier::option, 46, "app.Option")});
    platform.keys.down = {46, 5};

    shake(Flag::option);
    EXPECT_EQ(opened(), std::vector<std::string>{"app.Letter"});
    EXPECT_EQ(platform.keys.queries, 1);
    EXPECT_EQ(platform.keys.lastQueried, (std::vector<std::uint16_t>{46, 46}));
}

// The key is down, but without access its state is not even queried; the shake falls back to the
// action that needs no letter.
TEST_F(ActionRunnerTest, withoutListenAccessTheActionWithoutLetterOpens) {
    store.setActions({action(Modifier::option, 0, "app.Letter"),
                      action(Modifier::option, std::nullopt, "app.Plain")});
    platform.keys.granted = false;
    platform.keys.down = {0};

    shake(Flag::option);
    EXPECT_EQ(opened(), std::vector<std::string>{"app.Plain"});
    EXPECT_EQ(platform.keys.accessChecks, 1);
    EXPECT_EQ(platform.keys.queries, 0);
}

// The Command action has a letter, but it does not count when Option is held.
TEST_F(ActionRunnerTest, noLetterForTheModifierMeansNoKeyOrAccessQuery) {
    store.setActions({action(Modifier::command, 46, "app.Command"),
                      action(Modifier::option, std::nullopt, "app.Option")});
    shake(Flag::option);
    EXPECT_EQ(opened(), std::vector<std::string>{"app.Option"});
    EXPECT_EQ(platform.keys.accessChecks, 0);
    EXPECT_EQ(platform.keys.queries, 0);
}

// The first match is final even when it has no application: the second Option action must not step
// in for it.
TEST_F(ActionRunnerTest, chosenActionWithoutApplicationOpensNothingAndLogsNothing) {
    store.setActions({action(Modifier::option, std::nullopt, std::nullopt),
                      action(Modifier::option, std::nullopt, "app.Option")});
    shake(Flag::option);
    EXPECT_TRUE(opened().empty());
    EXPECT_TRUE(platform.log.lines.empty());
}

TEST_F(ActionRunnerTest, chosenApplicationThatIsNotInstalledIsLoggedByTheOpener) {
    store.setActions({action(Modifier::none, std::nullopt, "com.example.Gone")});
    shake(0);
    EXPECT_TRUE(opened().empty());
    EXPECT_EQ(platform.log.lines,
              std::vector<std::string>{"Kvip AI: Appen er ikke installeret: com.example.Gone"});
}

TEST_F(ActionRunnerTest, disabledDetectionDoesNothing) {
    store.setActions({action(Modifier::none, 3, "app.Letter"),
                      action(Modifier::none, std::nullopt, "app.None")});
    // Detection is switched off after the actions are set and with a matching key held, so both
    // actions would otherwise be candidates.
    store.setEnabled(false);
    platform.keys.down = {3};
    shake(0);
    EXPECT_TRUE(opened().empty());
    EXPECT_EQ(platform.keys.accessChecks, 0);
    EXPECT_EQ(platform.keys.queries, 0);
}

TEST_F(ActionRunnerTest, readsTheStoreAfreshOnEveryShake) {
    store.setActions({action(Modifier::none, std::nullopt, "app.None")});
    shake(0);
    // The runner is not told of this edit; the second shake must find it in the store by itself.
    store.editActions([](auto& actions) { actions[0].appID = "app.Plain"; });
    shake(0);
    EXPECT_EQ(opened(), (std::vector<std::string>{"app.None", "app.Plain"}));
}

} // namespace
} // namespace kvip
