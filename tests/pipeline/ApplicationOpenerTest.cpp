/*
 * Checks what opening an application by its ID does with a known ID, an unknown one and a failing
 * desktop. Each test calls ApplicationOpener::open on the fake workspace and log of the fixture.
 * Where the workspace has recorded a request, the test then plays the desktop and calls the stored
 * completion itself. An Outcome collects what comes back, so the tests can tell when an answer
 * arrived as well as what it held.
 */
#include "pipeline/ApplicationOpener.hpp"

#include "PipelineFixture.hpp"

#include <gtest/gtest.h>

namespace kvip {
namespace {

using testing::desktopEntry;

// The count is kept beside the two optionals because both are also empty before any report; only
// calls tells "not answered yet" from an answer.
struct Outcome {
    std::optional<RunningApplication> app;
    std::optional<PlatformError> error;
    int calls = 0;
};

class ApplicationOpenerTest : public ::testing::Test {
protected:
    // The completion holds a reference, so the Outcome must outlive each request that carries it.
    // Counting, rather than setting a flag, makes a second report visible.
    OpenCompletion recordInto(Outcome& outcome) {
        return
            [&outcome](std::optional<RunningApplication> app, std::optional<PlatformError> error) {
                outcome.app = std::move(app);
                outcome.error = std::move(error);
                ++outcome.calls;
            };
    }

    fakes::FakePlatform platform;
    const std::string id = "org.gnome.TextEditor";
    // Built from id, which must therefore stay declared above it.
    const RunningApplication editor{id, desktopEntry(id), "Text Editor"};
};

TEST_F(ApplicationOpenerTest, unknownApplicationFailsAtOnceWithOneLogLine) {
    Outcome outcome;
    ApplicationOpener::open(platform.workspace, platform.log, "com.example.Nothing",
                            recordInto(outcome));

    // The domain and the code are found in the error alone; the log line is the message with "Kvip
    // AI: " in front.
    const PlatformError expected{"KvipAI", 1, "Appen er ikke installeret: com.example.Nothing"};
    EXPECT_EQ(outcome.calls, 1); // before open returned
    EXPECT_EQ(outcome.error, expected);
    EXPECT_EQ(outcome.app, std::nullopt);
    EXPECT_EQ(platform.log.lines,
              std::vector<std::string>{"Kvip AI: Appen er ikke installeret: com.example.Nothing"});
    EXPECT_TRUE(platform.workspace.openRequests.empty());
}

TEST_F(ApplicationOpenerTest, unknownApplicationWithoutCompletionStillLogs) {
    // Without the last argument there is nobody to tell, so the log line is the only trace of the
    // failure.
    ApplicationOpener::open(platform.workspace, platform.log, "com.example.Nothing");
    EXPECT_EQ(platform.log.lines.size(), 1u);
    EXPECT_TRUE(platform.workspace.openRequests.empty());
}

// The desktop raises or launches by the ID itself; its report, made on the main thread, reaches
// the caller within it, not a turn of the event loop later.
TEST_F(ApplicationOpenerTest, theDesktopOpensByIDAndItsReportIsHandedOnAtOnce) {
    // An ID with an entry in locations counts as installed; without this line the call would end
    // as in the unknown cases above.
    platform.workspace.locations[id] = desktopEntry(id);
    Outcome outcome;
    ApplicationOpener::open(platform.workspace, platform.log, id, recordInto(outcome));
    ASSERT_EQ(platform.workspace.openRequests.size(), 1u);
    EXPECT_EQ(platform.workspace.openRequests.front().appID, id);
    EXPECT_EQ(outcome.calls, 0) << "the desktop has not answered yet";

    // No event loop runs between this call and the checks, so a report passed on by a queued call
    // would leave calls at 0.
    platform.workspace.openRequests.front().completion(editor, std::nullopt);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.app, editor);
    EXPECT_EQ(outcome.error, std::nullopt);
    EXPECT_TRUE(platform.log.lines.empty());
}

TEST_F(ApplicationOpenerTest, desktopFailureIsLoggedAndHandedOn) {
    platform.workspace.locations[id] = desktopEntry(id);
    const PlatformError failure{"g-io-error-quark", 14, "Failed to execute child process"};
    for (const bool withCompletion : {true, false}) {
        SCOPED_TRACE(withCompletion ? "with a completion" : "without one, as the runner asks");
        // The log and the requests belong to the fixture and last through both rounds; uncleared,
        // the second round would find two of each.
        platform.log.lines.clear();
        platform.workspace.openRequests.clear();
        Outcome outcome;
        ApplicationOpener::open(platform.workspace, platform.log, id,
                                withCompletion ? recordInto(outcome) : OpenCompletion{});
        ASSERT_EQ(platform.workspace.openRequests.size(), 1u);
        platform.workspace.openRequests.front().completion(std::nullopt, failure);

        // In the second round the opener holds an empty completion: it must get through the report
        // without calling it, and still log.
        EXPECT_EQ(outcome.calls, withCompletion ? 1 : 0);
        if (withCompletion) {
            EXPECT_EQ(outcome.error, failure);
        }
        EXPECT_EQ(platform.log.lines,
                  std::vector<std::string>{"Kvip AI: kunne ikke åbne org.gnome.TextEditor: "
                                           "Failed to execute child process"});
    }
}

} // namespace
} // namespace kvip
