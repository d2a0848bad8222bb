// Where the settings file and the other files of the program are: one resolution of the
// environment by the XDG Base Directory rules.
#include "kvip/platform/JsonFileDefaults.hpp"
#include "kvip/platform/UserDirectories.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <pwd.h>
#include <unistd.h>

namespace kvip {
namespace {

// Sets the variables for its lifetime (none: unset), and puts back what was there.
class Environment {
public:
    // Each old value is copied into a string before the variable is changed, since setenv may
    // invalidate the pointer that getenv returned.
    explicit Environment(const std::map<std::string, std::optional<std::string>>& variables) {
        for (const auto& [name, value] : variables) {
            const char* old = std::getenv(name.c_str());
            saved_.emplace(name, old ? std::optional<std::string>(old) : std::nullopt);
            set(name, value);
        }
    }
    // A variable that was unset is stored as nullopt and is unset again here, not left as an empty
    // string.
    ~Environment() {
        for (const auto& [name, value] : saved_)
            set(name, value);
    }

private:
    static void set(const std::string& name, const std::optional<std::string>& value) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

// Takes the home from the user's password entry, which does not depend on HOME; "/" stands in when
// the user has no entry.
std::string passwordDatabaseHome() {
    const passwd* entry = getpwuid(getuid());
    return entry ? entry->pw_dir : "/";
}

// One environment and the folders expected from it. The data folder has no field here: the test
// derives it from home.
struct PathCase {
    const char* what;
    std::map<std::string, std::optional<std::string>> environment;
    std::string home; // "~" for the password database's home
    std::string configHome;
    std::string runtime;
};

// Swaps a leading "~" for the password database's home, so with /home/a there "~/.config" becomes
// "/home/a/.config". Other paths, and the empty one, come back unchanged.
std::string expanded(const std::string& path) {
    return path.starts_with('~') ? passwordDatabaseHome() + path.substr(1) : path;
}

// Every case names all four variables, if only to unset them, so that nothing from the environment
// of the test run leaks in. XDG_DATA_HOME has to be present in any case, as the test reads it with
// at(), which throws for a missing key.
const std::vector<PathCase>& pathCases() {
    static const std::vector<PathCase> cases{
        {"absolute values",
         {{"HOME", "/home/a"},
          {"XDG_CONFIG_HOME", "/cfg"},
          {"XDG_DATA_HOME", "/data"},
          {"XDG_RUNTIME_DIR", "/run/user/7"}},
         "/home/a",
         "/cfg",
         "/run/user/7"},
        {"nothing but HOME",
         {{"HOME", "/home/a"},
          {"XDG_CONFIG_HOME", std::nullopt},
          {"XDG_DATA_HOME", std::nullopt},
          {"XDG_RUNTIME_DIR", std::nullopt}},
         "/home/a",
         "/home/a/.config",
         ""},
        {"relative values are ignored",
         {{"HOME", "/home/a"},
          {"XDG_CONFIG_HOME", "config"},
          {"XDG_DATA_HOME", "./data"},
          {"XDG_RUNTIME_DIR", "run"}},
         "/home/a",
         "/home/a/.config",
         ""},
        {"empty values are ignored",
         {{"HOME", "/home/a"},
          {"XDG_CONFIG_HOME", ""},
          {"XDG_DATA_HOME", ""},
          {"XDG_RUNTIME_DIR", ""}},
         "/home/a",
         "/home/a/.config",
         ""},
        {"HOME unset",
         {{"HOME", std::nullopt},
          {"XDG_CONFIG_HOME", std::nullopt},
          {"XDG_DATA_HOME", std::nullopt},
          {"XDG_RUNTIME_DIR", std::nullopt}},
         "~",
         "~/.config",
         ""},
        {"HOME relative",
         {{"HOME", "home"},
          {"XDG_CONFIG_HOME", "config"},
          {"XDG_DATA_HOME", std::nullopt},
          {"XDG_RUNTIME_DIR", "/run/user/7"}},
         "~",
         "~/.config",
         "/run/user/7"},
    };
    return cases;
}

TEST(JsonFileDefaultsPath, followsTheXdgRulesWhateverTheEnvironment) {
    for (const PathCase& path : pathCases()) {
        SCOPED_TRACE(path.what);
        // Must come before the paths are resolved and live until the end of the round; its
        // destructor then restores the environment before the next case.
        const Environment environment(path.environment);
        const std::string configHome = expanded(path.configHome);
        EXPECT_EQ(JsonFileDefaults::standardPath().toStdString(),
                  configHome + "/kvip-ai/settings.json");
        const UserDirectories folders = UserDirectories::current();
        EXPECT_EQ(folders.home, expanded(path.home));
        EXPECT_EQ(folders.configHome, configHome);
        // "/data" is the one absolute value the table gives this variable. "./data", the empty
        // value and the unset one fall back to .local/share under the home. A case with another
        // absolute path would need this condition widened.
        EXPECT_EQ(folders.dataHome, path.environment.at("XDG_DATA_HOME") == "/data"
                                        ? "/data"
                                        : expanded(path.home) + "/.local/share");
        // The runtime folder has no fallback: an unset, empty or relative value gives an empty
        // string.
        EXPECT_EQ(folders.runtime, path.runtime);
        EXPECT_EQ(folders.programConfig(), configHome + "/kvip-ai");
    }
}

} // namespace
} // namespace kvip
