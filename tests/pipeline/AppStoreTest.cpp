/*
 * Checks how the settings store reads, limits, replaces and writes its values. Most tests put raw
 * values into the fake defaults, build a store over them with makeStore, and compare what the
 * store returns with what the defaults then hold. Ranges apply to stored values when they are read
 * at the start, not to values assigned later, which are written as given. The settings-file tests
 * use JsonFileDefaults over a temporary file instead, to see what is left on disk after a value
 * that could not be read.
 */
#include "store/AppStore.hpp"

#include "PipelineFixture.hpp"
#include "kvip/core/ShakeEngine.hpp"
#include "kvip/platform/JsonFileDefaults.hpp"
#include "kvip/testsupport/StoreOverFakes.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace kvip {
namespace {

using Modifier = ShakeAction::Modifier;

// The default actions when none of their applications is found, which is the case with the fake
// workspace unless a test adds entries: three modifiers, no letters, no IDs.
const std::vector<ShakeAction> uninstalledDefaults{{Modifier::none, std::nullopt, std::nullopt},
                                                   {Modifier::option, std::nullopt, std::nullopt},
                                                   {Modifier::command, std::nullopt, std::nullopt}};

class AppStoreTest : public ::testing::Test, protected testing::FakePlatformWithDefaults {
protected:
    std::unique_ptr<AppStore> makeStore() {
        auto store = newStore();
        // Attached only once the store is built, so `changes` counts what happens after
        // construction and not the writes of a first launch.
        store->onChange = [this] { ++changes; };
        return store;
    }

    std::vector<std::string> storedKeys() const { return defaults.storedKeys(); }

    int changes = 0;
};

TEST_F(AppStoreTest, emptyDomainGivesEveryDefaultAndStoresOnlyActionsAndInitialized) {
    auto store = makeStore();
    EXPECT_TRUE(store->firstLaunch());
    EXPECT_TRUE(store->enabled());
    EXPECT_EQ(store->sensitivity(), 1);
    // With nothing stored, the distance and the speed are those of the preset for sensitivity 1.
    EXPECT_EQ(store->minDistance(), 100.0);
    EXPECT_EQ(store->minSpeed(), 1.2);
    EXPECT_EQ(store->timeWindow(), 1.2);
    EXPECT_TRUE(store->glowEnabled());
    EXPECT_EQ(store->glowHex(), "FF7A1A");
    EXPECT_TRUE(store->ignoredAppIDs().empty());
    EXPECT_EQ(store->actions(), uninstalledDefaults);

    // The other settings stay absent from the domain and read as their fallbacks; just the action
    // list and the first-launch mark are written.
    EXPECT_EQ(storedKeys(), (std::vector<std::string>{"actions", "initialized"}));
    EXPECT_EQ(defaults.values.at("initialized"), DefaultsValue{true});
    auto stored = std::get_if<Data>(&defaults.values.at("actions"));
    // get_if gives null when the value holds another type; stop here rather than dereference it
    // below.
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(decodeActions(stored->bytes), uninstalledDefaults);
    EXPECT_EQ(changes, 0);
}

TEST_F(AppStoreTest, secondStoreOverTheSameDomainIsNoFirstLaunch) {
    auto first = makeStore();
    first->setActions({{Modifier::control, 46, "org.gnome.Calculator"}});
    // Both stores share the same defaults, so the second reads what the first has written, as a
    // restarted program would.
    auto second = makeStore();
    EXPECT_FALSE(second->firstLaunch());
    EXPECT_EQ(second->actions(), first->actions());
}

// Only a stored bool counts as the mark. Text in its place is taken as no mark, and is then
// overwritten with true.
TEST_F(AppStoreTest, initializedOfAnotherTypeIsAFirstLaunch) {
    defaults.values["initialized"] = std::string("yes");
    EXPECT_TRUE(makeStore()->firstLaunch());
    EXPECT_EQ(defaults.values.at("initialized"), DefaultsValue{true});
}

// The first action finds its preferred ID in `locations`, so the entry with the matching name in
// /a.desktop is passed over. The second has no such location and goes by name: "claude" differs in
// case, so /c.desktop is taken. Two entries are called "Notes", and the first in the list wins for
// the third action.
TEST_F(AppStoreTest, defaultActionsUseThePreferredIDOrAnInstalledEntryOfThatExactName) {
    platform.workspace.locations["com.openai.chat"] =
        "/usr/share/applications/com.openai.chat.desktop";
    platform.workspace.installed = {
        {"com.openai.Other", "ChatGPT", "/a.desktop"},
        {"io.example.claude", "claude", "/b.desktop"}, // the name must match exactly
        {"io.example.Claude", "Claude", "/c.desktop"},
        {"org.gnome.Notes", "Notes", "/d.desktop"},
        {"org.kde.Notes", "Notes", "/e.desktop"},
    };
    auto store = makeStore();
    EXPECT_EQ(store->actions(),
              (std::vector<ShakeAction>{{Modifier::none, std::nullopt, "com.openai.chat"},
                                        {Modifier::option, std::nullopt, "io.example.Claude"},
                                        {Modifier::command, std::nullopt, "org.gnome.Notes"}}));
}

// Each case stores a raw value under `key` and reads it back through `read`. That returns a double
// for every setting, so integer and floating-point settings fit in one table.
struct StoredCase {
    const char* name;
    const char* key;
    DefaultsValue stored;
    double (*read)(const AppStore&);
    double expected;
};

double sensitivityOf(const AppStore& s) {
    return static_cast<double>(s.sensitivity());
}
double minDistanceOf(const AppStore& s) {
    return s.minDistance();
}
double minSpeedOf(const AppStore& s) {
    return s.minSpeed();
}
double timeWindowOf(const AppStore& s) {
    return s.timeWindow();
}

class AppStoreStoredNumber : public AppStoreTest,
                             public ::testing::WithParamInterface<StoredCase> {};

TEST_P(AppStoreStoredNumber, isLimitedWhenReadAndNotRewritten) {
    defaults.values[GetParam().key] = GetParam().stored;
    auto store = makeStore();
    EXPECT_EQ(GetParam().read(*store), GetParam().expected);
    // The limit applies only to what the store returns. A distance of 300 reads as 260, but the
    // domain still holds 300 afterwards.
    EXPECT_EQ(defaults.values.at(GetParam().key), GetParam().stored);
}

// The ranges are 0 to 2 for the sensitivity, 40 to 260 for the distance, 0.3 to 2.5 for the speed
// and 0.5 to 2.0 for the time window. Infinities end at the nearer bound like other numbers out of
// range. Integers and doubles are accepted for each other, but text is not parsed: "1.5" as a time
// window reads as 0 and is raised to 0.5.
INSTANTIATE_TEST_SUITE_P(
    Ranges, AppStoreStoredNumber,
    ::testing::Values(
        StoredCase{"sensitivityAbove", "sensitivity", std::int64_t{7}, sensitivityOf, 2},
        StoredCase{"sensitivityBelow", "sensitivity", std::int64_t{-3}, sensitivityOf, 0},
        StoredCase{"sensitivityAsDouble", "sensitivity", 2.7, sensitivityOf, 2},
        StoredCase{"minDistanceBelow", "minDistance", 10.0, minDistanceOf, 40},
        StoredCase{"minDistanceAbove", "minDistance", 300.0, minDistanceOf, 260},
        StoredCase{"minDistanceInside", "minDistance", 123.5, minDistanceOf, 123.5},
        StoredCase{"minDistanceAsInteger", "minDistance", std::int64_t{150}, minDistanceOf, 150},
        // A value of another type holds a value all the same: it reads as 0, limited to 40.
        StoredCase{"minDistanceAsText", "minDistance", std::string("150"), minDistanceOf, 40},
        StoredCase{"minSpeedBelow", "minSpeed", 0.1, minSpeedOf, 0.3},
        StoredCase{"minSpeedAbove", "minSpeed", 3.0, minSpeedOf, 2.5},
        StoredCase{"timeWindowBelow", "timeWindow", 0.2, timeWindowOf, 0.5},
        StoredCase{"timeWindowAbove", "timeWindow", 5.0, timeWindowOf, 2.0},
        StoredCase{"timeWindowAsText", "timeWindow", std::string("1.5"), timeWindowOf, 0.5},
        StoredCase{"minDistanceInfinity", "minDistance", HUGE_VAL, minDistanceOf, 260},
        StoredCase{"minDistanceMinusInfinity", "minDistance", -HUGE_VAL, minDistanceOf, 40},
        StoredCase{"minSpeedInfinity", "minSpeed", HUGE_VAL, minSpeedOf, 2.5},
        StoredCase{"timeWindowMinusInfinity", "timeWindow", -HUGE_VAL, timeWindowOf, 0.5}),
    [](const auto& info) { return info.param.name; });

TEST_F(AppStoreTest, unstoredThresholdsComeFromThePresetOfTheLimitedSensitivity) {
    // The sensitivity must be limited before it picks a preset: 7 becomes 2 and -3 becomes 0. Used
    // as stored, either would index outside the presets.
    for (auto [stored, preset] : {std::pair{std::int64_t{7}, 2}, std::pair{std::int64_t{-3}, 0}}) {
        defaults.values["sensitivity"] = stored;
        auto store = makeStore();
        EXPECT_EQ(store->minDistance(), ShakeParameters::presets[preset].minDistance) << stored;
        EXPECT_EQ(store->minSpeed(), ShakeParameters::presets[preset].minSpeed) << stored;
    }
}

// No range holds a NaN: detection would never complete, or the glow would never end.
TEST_F(AppStoreTest, aStoredNaNReadsAsIfTheKeyHeldNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The fallback of the distance and the speed depends on the sensitivity, so all three presets
    // are tried. The time window has the one default of 1.2 whichever is chosen.
    for (std::int64_t sensitivity : {0, 1, 2}) {
        defaults.values = {{"sensitivity", sensitivity},
                           {"minDistance", nan},
                           {"minSpeed", nan},
                           {"timeWindow", nan}};
        auto store = makeStore();
        const auto& preset = ShakeParameters::presets[static_cast<std::size_t>(sensitivity)];
        EXPECT_EQ(store->minDistance(), preset.minDistance) << sensitivity;
        EXPECT_EQ(store->minSpeed(), preset.minSpeed) << sensitivity;
        EXPECT_EQ(store->timeWindow(), 1.2) << sensitivity;
        // A NaN is not equal to itself, so comparing the stored value with `nan` would fail even
        // if it was left untouched.
        EXPECT_TRUE(
            std::isnan(std::get<double>(defaults.values.at("minDistance")))); // not rewritten
    }
}

TEST_F(AppStoreTest, storedIDsWithTheirDesktopSuffixAreTheSameIDs) {
    defaults.values["ignoredBundleIDs"] =
        std::vector<std::string>{"org.gimp.GIMP.desktop", "org.gnome.Terminal"};
    // The action has no keyCode, which is readable and means no letter. Its ID loses the suffix
    // just as the ignored IDs do.
    defaults.values["actions"] =
        Data{R"([{"modifier":"option","bundleID":"org.gnome.Calculator.desktop"}])"};
    auto store = makeStore();
    EXPECT_EQ(store->ignoredAppIDs(),
              (std::vector<std::string>{"org.gimp.GIMP", "org.gnome.Terminal"}));
    EXPECT_EQ(store->actions(),
              (std::vector<ShakeAction>{{Modifier::option, std::nullopt, "org.gnome.Calculator"}}));
}

// Nothing is converted here. A flag of another type reads as false, not as its default of true:
// this holds for the text "abc" and also for the integer 1. The glow text falls back to its
// default, and a single string where a list belongs gives an empty list.
TEST_F(AppStoreTest, valuesOfAnotherTypeReadAsTheirFallbacks) {
    defaults.values["enabled"] = std::string("abc");
    defaults.values["glowEnabled"] = std::int64_t{1};
    defaults.values["glowHex"] = std::int64_t{0xFF0000};
    defaults.values["ignoredBundleIDs"] = std::string("org.gimp.GIMP");
    auto store = makeStore();
    EXPECT_FALSE(store->enabled());
    EXPECT_FALSE(store->glowEnabled());
    EXPECT_EQ(store->glowHex(), "FF7A1A");
    EXPECT_TRUE(store->ignoredAppIDs().empty());
}

// An empty list is a choice of the user's and differs from a missing one: it is neither filled
// with the defaults nor rewritten.
TEST_F(AppStoreTest, storedEmptyListStaysEmpty) {
    defaults.values["actions"] = Data{"[]"};
    auto store = makeStore();
    EXPECT_TRUE(store->actions().empty());
    EXPECT_EQ(defaults.values.at("actions"), DefaultsValue{Data{"[]"}});
}

TEST_F(AppStoreTest, unreadableStoredListIsReplacedByTheDefaults) {
    auto valid = encodeActions(
        {{Modifier::option, 46, "org.gnome.Calculator"}, {Modifier::none, std::nullopt, "a.B"}});
    // One unknown modifier makes the whole list unreadable, although the second action in it is
    // sound.
    auto badModifier = valid;
    badModifier.replace(badModifier.find("option"), 6, "hyper");
    // A hundred nested arrays are well-formed JSON, but the decoder must refuse them like any
    // other unreadable text.
    const std::string tooDeep = std::string(100, '[') + std::string(100, ']');
    // The other cases are JSON cut short, an empty object, an action that is not inside an array,
    // and last a readable list stored as a string instead of Data, which is refused for its type
    // alone.
    for (const DefaultsValue& stored :
         {DefaultsValue{Data{badModifier}}, DefaultsValue{Data{"{\"modifier\":"}},
          DefaultsValue{Data{"{}"}}, DefaultsValue{Data{R"({"modifier":"none"})"}},
          DefaultsValue{Data{tooDeep}}, DefaultsValue{valid}}) {
        defaults.values["actions"] = stored;
        // Emptied for each case, so that the count of one below belongs to this store.
        defaults.kept.clear();
        auto store = makeStore();
        EXPECT_EQ(store->actions(), uninstalledDefaults);
        EXPECT_EQ(defaults.values.at("actions"),
                  DefaultsValue{Data{encodeActions(uninstalledDefaults)}});
        // Kept while the key still held the user's text.
        ASSERT_EQ(defaults.kept.size(), 1u);
        EXPECT_EQ(defaults.kept[0].first, "actions");
        EXPECT_EQ(defaults.kept[0].second, stored);
    }
}

TEST_F(AppStoreTest, aReadableOrMissingListKeepsNothingAside) {
    // This first start finds no list at all and writes the defaults; the next finds a readable
    // one. Neither has anything of the user's to set aside.
    makeStore();
    defaults.values["actions"] = Data{R"([{"modifier":"none"}])"};
    makeStore();
    EXPECT_TRUE(defaults.kept.empty());
}

class AppStoreSettingsFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void write(const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // Starts a store over the file (no first launch), checks it, and lets it write.
    void startStore(const std::function<void(const AppStore&)>& check) {
        // The defaults and the store live only for this call, as in one run of the program. What
        // remains for the later checks is the file, its copies and the log.
        JsonFileDefaults defaults(path, platform.log);
        AppStore store(defaults, platform.workspace, platform.loginItem);
        EXPECT_FALSE(store.firstLaunch());
        check(store);
        ASSERT_TRUE(defaults.sync());
    }
    // The file as it was is the kept copy, and the one log line names `key` and the copy.
    void expectKeptNaming(const QByteArray& original, const std::string& key) {
        EXPECT_EQ(keptCopy(), original);
        // Exactly one line, and an assertion, since lines[0] is read next.
        ASSERT_EQ(platform.log.lines.size(), 1u);
        const auto& line = platform.log.lines[0];
        // The key is searched for with its quotes, so that the same word elsewhere in the line
        // does not pass for it.
        EXPECT_NE(line.find('"' + key + '"'), std::string::npos) << line;
        EXPECT_NE(line.find("settings.json.corrupt-"), std::string::npos) << line;
    }
    QByteArray keptCopy() const {
        const auto kept = QDir(dir.path()).entryList({"settings.json.corrupt-*"}, QDir::Files);
        EXPECT_EQ(kept.size(), 1);
        // value(0) gives an empty string when the list is empty, where an index would be out of
        // range. A missing copy then shows as a failed expectation, not a crash.
        QFile copy(dir.path() + "/" + kept.value(0));
        return copy.open(QIODevice::ReadOnly) ? copy.readAll() : QByteArray();
    }

    // Must be declared before `path`, which is built from it: members are initialized in the order
    // of their declaration. The directory and its files are removed with each test.
    QTemporaryDir dir;
    const QString path = dir.path() + "/settings.json";
    fakes::FakePlatform platform;
};

// One value that cannot be read is no first launch: the other settings stay.
TEST_F(AppStoreSettingsFile, anUnreadableValueSpoilsOnlyItsOwnSetting) {
    // The integer is written as the text "2", which cannot be read as one. The sensitivity
    // therefore reads as its default of 1, while the glow text and the flag around it keep their
    // stored values.
    const QByteArray original = R"({"version": 1, "values": {"initialized": {"bool": true},
  "sensitivity": {"integer": "2"}, "glowHex": {"string": "00FF00"}, "enabled": {"bool": false}}})";
    write(original);
    startStore([](const AppStore& store) {
        EXPECT_EQ(store.sensitivity(), 1);
        EXPECT_EQ(store.glowHex(), "00FF00");
        EXPECT_FALSE(store.enabled());
    });
    expectKeptNaming(original, "sensitivity");
}

// Over the real settings file: the text of the list that could not be read survives, byte for
// byte, in the copy kept beside the file, and one log line says so.
TEST_F(AppStoreSettingsFile, anUnreadableListSurvivesInTheKeptCopy) {
    // The modifier "shift" in the second action makes the list unreadable. The line break and the
    // uneven spacing inside the text would be lost if the copy were encoded anew instead of kept
    // as it was.
    const QByteArray original = R"({
  "version": 1,
  "values": {
    "initialized": {"bool": true},
    "actions": {"data": "[{\"modifier\":\"option\",\"bundleID\":\"org.gnome.Calculator\"},\n {\"modifier\":\"shift\", \"keyCode\": 46}]"}
  }
}
)";
    write(original);
    startStore([](const AppStore& store) { EXPECT_EQ(store.actions(), uninstalledDefaults); });
    expectKeptNaming(original, "actions");
}

// `assign` is a plain function pointer, so the lambdas in the table must not capture. `written`
// checks the type as well as the value, since DefaultsValue holds one of several types.
struct AssignCase {
    const char* name;
    const char* key;
    void (*assign)(AppStore&);
    DefaultsValue written;
};

class AppStoreAssign : public AppStoreTest, public ::testing::WithParamInterface<AssignCase> {};

TEST_P(AppStoreAssign, writesItsKeyWithItsTypeAndFiresOnceEveryTime) {
    auto store = makeStore();
    // Counted from here because building the store on an empty domain has already written two
    // keys.
    auto writes = defaults.writes;
    std::optional<DefaultsValue> seenInCallback;
    store->onChange = [&] {
        ++changes;
        // Reads the defaults from inside the callback: the value must be stored before onChange
        // fires, or a listener would see the old one.
        seenInCallback = defaults.values.at(GetParam().key);
    };

    GetParam().assign(*store);
    EXPECT_EQ(defaults.values.at(GetParam().key), GetParam().written);
    EXPECT_EQ(seenInCallback, GetParam().written);
    GetParam().assign(*store); // the same value again still writes and fires
    EXPECT_EQ(defaults.writes, writes + 2);
    EXPECT_EQ(changes, 2);
}

// Values outside the ranges, such as 9 and 0.1, and text that is no colour, such as "#zz", are
// written unchanged. Whole numbers given for a distance or a time are still stored as doubles. The
// last case goes through setGlowColor, which has no key of its own and writes glowHex.
INSTANTIATE_TEST_SUITE_P(
    Settings, AppStoreAssign,
    ::testing::Values(
        AssignCase{"enabled", "enabled", [](AppStore& s) { s.setEnabled(true); }, true},
        AssignCase{"sensitivity", "sensitivity", [](AppStore& s) { s.setSensitivity(9); },
                   std::int64_t{9}},
        AssignCase{"minDistance", "minDistance", [](AppStore& s) { s.setMinDistance(100); }, 100.0},
        AssignCase{"minSpeed", "minSpeed", [](AppStore& s) { s.setMinSpeed(0.1); }, 0.1},
        AssignCase{"timeWindow", "timeWindow", [](AppStore& s) { s.setTimeWindow(1); }, 1.0},
        AssignCase{"glowEnabled", "glowEnabled", [](AppStore& s) { s.setGlowEnabled(false); },
                   false},
        AssignCase{"glowHex", "glowHex", [](AppStore& s) { s.setGlowHex("#zz"); },
                   std::string("#zz")},
        AssignCase{"ignoredBundleIDs", "ignoredBundleIDs",
                   [](AppStore& s) { s.setIgnoredAppIDs({"org.gimp.GIMP"}); },
                   std::vector<std::string>{"org.gimp.GIMP"}},
        AssignCase{"actions", "actions", [](AppStore& s) { s.setActions({}); }, Data{"[]"}},
        AssignCase{"glowColor", "glowHex", [](AppStore& s) { s.setGlowColor(QColor(255, 0, 0)); },
                   std::string("FF0000")}),
    [](const auto& info) { return info.param.name; });

// A value of each kind of setting other than its default, inside its range, and for a double
// off the whole numbers and the step grid.
template <setting::Key K> bool sample(const setting::Flag<K>& entry) {
    return !entry.defaultValue;
}
template <setting::Key K> std::string sample(const setting::Text<K>&) {
    return "0A0B0C";
}
template <typename T> T sample(const setting::Range<T>& range) {
    if constexpr (std::is_floating_point_v<T>) {
        return range.minimum + 1.5 * range.step;
    } else {
        // For the sensitivity this is 2, where the default is 1.
        return range.maximum;
    }
}
template <setting::Key K> std::vector<std::string> sample(const setting::AppIDList<K>&) {
    return {"org.gimp.GIMP"};
}
template <setting::Key K> std::vector<ShakeAction> sample(const setting::ActionList<K>&) {
    return {{Modifier::control, 46, "org.gnome.Calculator"}};
}

// Each setting of the table, whatever its kind, is written so that the next start reads it.
TEST_F(AppStoreTest, everySettingOfTheTableReadsBackAtTheNextStart) {
    auto first = makeStore();
    const auto assign = [&](const auto& entry) {
        // If the sample were already the value, reading it back later would prove nothing.
        EXPECT_NE(first->value(entry), sample(entry)) << entry.key << " has the sample already";
        first->set(entry, sample(entry));
    };
    // Unpacks the tuple of settings and calls `assign` for each in order. A setting of a new kind
    // does not compile here until it has a `sample` overload.
    std::apply([&](const auto&... entry) { (assign(entry), ...); }, setting::stored);

    // Built while the first store still exists, over the same defaults: it can only know the
    // samples from what was written there.
    auto second = makeStore();
    const auto check = [&](const auto& entry) {
        EXPECT_EQ(second->value(entry), sample(entry)) << entry.key;
    };
    std::apply([&](const auto&... entry) { (check(entry), ...); }, setting::stored);
}

// The range is not applied until a stored value is read at a start: 9 stays 9 in this store, while
// a store built later over the same defaults would read 2.
TEST_F(AppStoreTest, assignedValuesAreNotLimited) {
    auto store = makeStore();
    store->setSensitivity(9);
    store->setMinDistance(1000);
    EXPECT_EQ(store->sensitivity(), 9);
    EXPECT_EQ(store->minDistance(), 1000);
}

TEST_F(AppStoreTest, anEditInPlaceIsOneAssignment) {
    auto store = makeStore();
    auto writes = defaults.writes;
    // The list starts as none, option, command. Index 1 is the Option action, which gets its
    // letter before the erase moves it to the front. However many changes the function makes, the
    // list is written once and onChange fires once, after all of them.
    store->editActions([](std::vector<ShakeAction>& actions) {
        actions[1].keyCode = 46;
        actions.erase(actions.begin());
        actions.push_back({Modifier::control, std::nullopt, "org.gnome.Calculator"});
    });
    const std::vector<ShakeAction> expected{
        {Modifier::option, 46, std::nullopt},
        {Modifier::command, std::nullopt, std::nullopt},
        {Modifier::control, std::nullopt, "org.gnome.Calculator"}};
    EXPECT_EQ(store->actions(), expected);
    EXPECT_EQ(defaults.writes, writes + 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(defaults.values.at("actions"), DefaultsValue{Data{encodeActions(expected)}});
}

struct HexCase {
    const char* text;
    QRgb rgb;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of HexCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const HexCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class AppStoreGlowColor : public AppStoreTest, public ::testing::WithParamInterface<HexCase> {};

TEST_P(AppStoreGlowColor, parsesTheHexTextOrFallsBackToTheDefault) {
    auto store = makeStore();
    store->setGlowHex(GetParam().text);
    auto color = store->glowColor();
    // The colour is always opaque, so the expected value has the alpha byte set on top of the 24
    // bits from the table.
    EXPECT_EQ(color.rgba(), 0xFF000000u | GetParam().rgb) << '"' << GetParam().text << '"';
    EXPECT_EQ(color.spec(), QColor::Rgb);
    // The fallback affects only the colour; the text stays as it was set, even when it cannot be
    // parsed.
    EXPECT_EQ(store->glowHex(), GetParam().text);
}

// The text is read as a hexadecimal number, after an optional "#" or a single sign, and its low 24
// bits are the colour: "12345678" gives 345678 and "FFF" gives 000FFF, not white. Leading zeros do
// no harm, but a number beyond 32 bits, such as "100000000", gives the default. So do an empty
// text, a lone sign, two signs, a space at either end, "0x" and any negative number except "-0".
INSTANTIATE_TEST_SUITE_P(
    Texts, AppStoreGlowColor,
    ::testing::Values(
        HexCase{"FF7A1A", 0xFF7A1A}, HexCase{"ff7a1a", 0xFF7A1A}, HexCase{"00fF00", 0x00FF00},
        HexCase{"#FF7A1A", 0xFF7A1A}, HexCase{"0000FF", 0x0000FF}, HexCase{"", 0xFF7A1A},
        HexCase{"FF7G1A", 0xFF7A1A}, HexCase{"1FF7A1A", 0xFF7A1A}, HexCase{"12345678", 0x345678},
        HexCase{"FFFFFFFF", 0xFFFFFF}, HexCase{"100000000", 0xFF7A1A},
        HexCase{"000000000001", 0x000001}, HexCase{"FFF", 0x000FFF}, HexCase{"+00FF00", 0x00FF00},
        HexCase{"-0", 0x000000}, HexCase{"-1", 0xFF7A1A}, HexCase{"+", 0xFF7A1A},
        HexCase{"-", 0xFF7A1A}, HexCase{"+-1", 0xFF7A1A}, HexCase{" FF7A1A", 0xFF7A1A},
        HexCase{"FF7A1A ", 0xFF7A1A}, HexCase{"0x10", 0xFF7A1A}));

struct ColorCase {
    const char* name;
    QColor color;
    const char* hex;
};

class AppStoreSetGlowColor : public AppStoreTest,
                             public ::testing::WithParamInterface<ColorCase> {};

TEST_P(AppStoreSetGlowColor, storesRoundedUpperCaseHex) {
    auto store = makeStore();
    store->setGlowColor(GetParam().color);
    EXPECT_EQ(store->glowHex(), GetParam().hex);
    EXPECT_EQ(changes, 1);
}

// Each component is scaled to 255 and rounded: 0.5 gives 127.5, which becomes 128, or 80 in
// hexadecimal. HSV and CMYK colours are converted to RGB first, and alpha is dropped. In the last
// case 1.25 is limited to FF and -0.5 to 00.
INSTANTIATE_TEST_SUITE_P(
    Colors, AppStoreSetGlowColor,
    ::testing::Values(ColorCase{"red", QColor(255, 0, 0), "FF0000"},
                      ColorCase{"halfRoundsUp", QColor::fromRgbF(0.5f, 0.5f, 0.5f), "808080"},
                      ColorCase{"eightBit", QColor(0x12, 0xAB, 0x7F), "12AB7F"},
                      ColorCase{"hsv", QColor::fromHsv(120, 255, 255), "00FF00"},
                      ColorCase{"cmyk", QColor::fromCmykF(0, 1, 1, 0), "FF0000"},
                      ColorCase{"translucent", QColor(1, 2, 3, 4), "010203"},
                      // Extended-range components are limited to 0 and 255.
                      ColorCase{"extendedRange", QColor::fromRgbF(1.25f, -0.5f, 0.5f), "FF0080"}),
    [](const auto& info) { return info.param.name; });

TEST_F(AppStoreTest, invalidColorChangesNothing) {
    auto store = makeStore();
    auto writes = defaults.writes;
    // A default-constructed QColor is invalid, yet its components read as black. Without a check,
    // "000000" would be stored in place of the user's colour.
    store->setGlowColor(QColor());
    EXPECT_EQ(store->glowHex(), "FF7A1A");
    EXPECT_EQ(defaults.writes, writes);
    EXPECT_EQ(changes, 0);
}

// `registers` and `unregisters` are the calls expected on the login item; both are 0 when the
// status already is what `on` asks for.
struct LoginCase {
    const char* name;
    LoginItemStatus status;
    bool on;
    bool fails;
    int registers;
    int unregisters;
};

class AppStoreLaunchAtLogin : public AppStoreTest,
                              public ::testing::WithParamInterface<LoginCase> {};

TEST_P(AppStoreLaunchAtLogin, switchesTheLoginItemOnlyWhenNeeded) {
    auto store = makeStore();
    auto writes = defaults.writes;
    const PlatformError failure{"org.freedesktop.DBus.Error", 5, "Permission denied"};
    // Set after the store is built: the status that counts is the one at the time of the switch.
    platform.loginItem.current = GetParam().status;
    if (GetParam().fails) {
        platform.loginItem.failure = failure;
    }

    auto error = store->setLaunchAtLogin(GetParam().on);
    EXPECT_EQ(platform.loginItem.registerCalls, GetParam().registers);
    EXPECT_EQ(platform.loginItem.unregisterCalls, GetParam().unregisters);
    // A failure can only be reported when a call was made. With nothing to do, the prepared error
    // must not appear.
    bool called = GetParam().registers + GetParam().unregisters > 0;
    if (GetParam().fails && called) {
        EXPECT_EQ(error, failure);
        EXPECT_EQ(changes, 0);
    } else {
        EXPECT_EQ(error, std::nullopt);
        // onChange fires even when no call was needed, but not after a failed one, as nothing has
        // changed then.
        EXPECT_EQ(changes, 1);
    }
    // The state belongs to the system's login item and is not copied into the defaults.
    EXPECT_EQ(defaults.writes, writes);
}

using S = LoginItemStatus;
// Switching on registers unless the status is enabled; switching off unregisters unless it is
// notRegistered. The status notFound settles neither, so it leads to a call both ways.
INSTANTIATE_TEST_SUITE_P(
    Statuses, AppStoreLaunchAtLogin,
    ::testing::Values(LoginCase{"onWhenEnabled", S::enabled, true, false, 0, 0},
                      LoginCase{"onWhenNotRegistered", S::notRegistered, true, false, 1, 0},
                      LoginCase{"onWhenNotFound", S::notFound, true, false, 1, 0},
                      LoginCase{"offWhenNotRegistered", S::notRegistered, false, false, 0, 0},
                      LoginCase{"offWhenEnabled", S::enabled, false, false, 0, 1},
                      LoginCase{"offWhenNotFound", S::notFound, false, false, 0, 1},
                      LoginCase{"onFails", S::notRegistered, true, true, 1, 0},
                      LoginCase{"offFails", S::enabled, false, true, 0, 1},
                      LoginCase{"nothingToDoCannotFail", S::enabled, true, true, 0, 0}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace kvip
