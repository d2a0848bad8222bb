#include "pipeline/ApplicationOpener.hpp"

#include "PipelineFixture.hpp"

#include <QThread>
#include <gtest/gtest.h>
#include <thread>

namespace kvip {
namespace {

using testing::desktopEntry;

struct Outcome {
    std::optional<RunningApplication> app;
    std::optional<PlatformError> error;
    QThread* thread = nullptr;
    int calls = 0;
};

class ApplicationOpenerTest : public ::testing::Test {
protected:
    ApplicationOpener::Completion recordInto(Outcome& outcome) {
        return
            [&outcome](std::optional<RunningApplication> app, std::optional<PlatformError> error) {
                outcome.app = std::move(app);
                outcome.error = std::move(error);
                outcome.thread = QThread::currentThread();
                ++outcome.calls;
            };
    }

    fakes::FakePlatform platform;
    const std::string id = "org.gnome.TextEditor";
    const RunningApplication editor{
        id, "/home/u/.local/share/applications/org.gnome.TextEditor.desktop",
        ActivationPolicy::regular, "Text Editor", false};
};

TEST_F(ApplicationOpenerTest, unknownApplicationFailsAtOnceWithOneLogLine) {
    Outcome outcome;
    ApplicationOpener::open(platform.workspace, platform.log, "com.example.Nothing",
                            recordInto(outcome));

    const PlatformError expected{"KvipAI", 1, "Appen er ikke installeret: com.example.Nothing"};
    EXPECT_EQ(outcome.calls, 1); // before open returned
    EXPECT_EQ(outcome.error, expected);
    EXPECT_EQ(outcome.app, std::nullopt);
    EXPECT_EQ(platform.log.lines,
              std::vector<std::string>{"Kvip AI: Appen er ikke installeret: com.example.Nothing"});
    EXPECT_TRUE(platform.workspace.openRequests.empty());
}

TEST_F(ApplicationOpenerTest, unknownApplicationWithoutCompletionStillLogs) {
    ApplicationOpener::open(platform.workspace, platform.log, "com.example.Nothing");
    EXPECT_EQ(platform.log.lines.size(), 1u);
    EXPECT_TRUE(platform.workspace.openRequests.empty());
}

struct LocationCase {
    const char* name;
    std::vector<RunningApplication> running;
    bool installed;
    std::string expectedLocation;
};

// Test names and failure messages show the case's name.
void PrintTo(const LocationCase& c, std::ostream* os) {
    *os << c.name;
}

class ApplicationOpenerLocation : public ApplicationOpenerTest,
                                  public ::testing::WithParamInterface<LocationCase> {};

TEST_P(ApplicationOpenerLocation, opensTheRunningCopyOrElseTheInstalledOne) {
    platform.workspace.running = GetParam().running;
    if (GetParam().installed) {
        platform.workspace.locations[id] = desktopEntry(id);
    }
    ApplicationOpener::open(platform.workspace, platform.log, id);

    ASSERT_EQ(platform.workspace.openRequests.size(), 1u);
    const auto& request = platform.workspace.openRequests.front();
    EXPECT_EQ(request.location, GetParam().expectedLocation);
    // Activate, never hide, never a second instance, never a recent item.
    EXPECT_EQ(request.configuration, (OpenConfiguration{true, false, false, false}));
    EXPECT_TRUE(platform.log.lines.empty());
}

RunningApplication copy(std::optional<std::string> url, bool terminated) {
    return RunningApplication{"org.gnome.TextEditor", std::move(url), ActivationPolicy::regular,
                              "Text Editor", terminated};
}

const std::string userEntry = "/home/u/.local/share/applications/org.gnome.TextEditor.desktop";
const std::string otherEntry = "/opt/editor/org.gnome.TextEditor.desktop";

INSTANTIATE_TEST_SUITE_P(
    Copies, ApplicationOpenerLocation,
    ::testing::Values(
        LocationCase{"notRunning", {}, true, desktopEntry("org.gnome.TextEditor")},
        LocationCase{"runningCopyWins", {copy(userEntry, false)}, true, userEntry},
        LocationCase{
            "runningButNotKnownToTheWorkspace", {copy(userEntry, false)}, false, userEntry},
        LocationCase{"terminatedCopyIsSkipped",
                     {copy(userEntry, true)},
                     true,
                     desktopEntry("org.gnome.TextEditor")},
        LocationCase{"firstLiveCopyInPlatformOrder",
                     {copy(userEntry, true), copy(otherEntry, false), copy(userEntry, false)},
                     true,
                     otherEntry},
        LocationCase{"liveCopyWithoutLocation",
                     {copy(std::nullopt, false), copy(otherEntry, false)},
                     true,
                     desktopEntry("org.gnome.TextEditor")}),
    [](const auto& info) { return info.param.name; });

TEST_F(ApplicationOpenerTest, completionArrivesLaterOnTheMainThreadWithWhatThePlatformSaid) {
    platform.workspace.locations[id] = desktopEntry(id);
    Outcome outcome;
    ApplicationOpener::open(platform.workspace, platform.log, id, recordInto(outcome));
    ASSERT_EQ(platform.workspace.openRequests.size(), 1u);
    EXPECT_EQ(outcome.calls, 0);

    // The platform answers from a thread of its own.
    std::thread platformThread(platform.workspace.openRequests.front().completion, editor,
                               std::nullopt);
    platformThread.join();
    EXPECT_EQ(outcome.calls, 0);

    ASSERT_TRUE(testing::waitUntil([&] { return outcome.calls > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.thread, QCoreApplication::instance()->thread());
    EXPECT_EQ(outcome.app, editor);
    EXPECT_EQ(outcome.error, std::nullopt);
    EXPECT_TRUE(platform.log.lines.empty());
}

TEST_F(ApplicationOpenerTest, platformFailureIsLoggedAndHandedOn) {
    platform.workspace.locations[id] = desktopEntry(id);
    const PlatformError failure{"g-io-error-quark", 14, "Failed to execute child process"};
    Outcome outcome;
    ApplicationOpener::open(platform.workspace, platform.log, id, recordInto(outcome));
    std::thread platformThread(platform.workspace.openRequests.front().completion, std::nullopt,
                               failure);
    platformThread.join();

    ASSERT_TRUE(testing::waitUntil([&] { return outcome.calls > 0; }));
    EXPECT_EQ(outcome.error, failure);
    EXPECT_EQ(outcome.thread, QCoreApplication::instance()->thread());
    EXPECT_EQ(platform.log.lines,
              std::vector<std::string>{"Kvip AI: kunne ikke åbne org.gnome.TextEditor: "
                                       "Failed to execute child process"});
}

TEST_F(ApplicationOpenerTest, platformFailureWithoutCompletionIsStillLogged) {
    platform.workspace.locations[id] = desktopEntry(id);
    ApplicationOpener::open(platform.workspace, platform.log, id);
    platform.workspace.openRequests.front().completion(std::nullopt,
                                                       PlatformError{"d", 2, "no such file"});

    ASSERT_TRUE(testing::waitUntil([&] { return !platform.log.lines.empty(); }));
    EXPECT_EQ(
        platform.log.lines,
        std::vector<std::string>{"Kvip AI: kunne ikke åbne org.gnome.TextEditor: no such file"});
}

} // namespace
} // namespace kvip
