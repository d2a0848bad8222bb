/*
 * Starts the application delegate on fake services and checks how its parts are joined. Launch
 * prepares the fakes, creates the delegate and posts made-up pointer events, which pass through
 * the monitor to the glow and to the opening of apps. Results are read from the delegate's parts
 * and from what the fakes recorded, such as open requests, front-app queries and log lines. Events
 * carry their own timestamps, so gestures can be followed sample by sample without waiting.
 * Anything that start-up reads must be set before start().
 */
#include "shell/AppDelegate.hpp"

#include "kvip/testsupport/StoreOverFakes.hpp"

#include <QWidget>
#include <gtest/gtest.h>

using kvip::AppDelegate;
using kvip::Point;
using kvip::PointerEvent;
using kvip::PointerEventType;
using kvip::ShakeAction;

namespace {

const std::string chatID = "org.example.Chat";

// A program start on fake services over an in-memory domain.
struct Launch : kvip::testing::FakePlatformWithDefaults {
    // Held here so that a test can destroy it early. Being a member of the derived struct, it also
    // goes before the fakes in the base, which it was handed for its own use.
    std::unique_ptr<AppDelegate> delegate;

    // A copy that has run before, unless `firstRun`.
    explicit Launch(bool firstRun = false) {
        if (!firstRun) {
            // Without this value the start counts as a first run, which registers the login item
            // and shows the window.
            defaults.values["initialized"] = true;
        }
        // Gives the chat app a location in the workspace, so that a shake tied to it has something
        // to open.
        platform.workspace.locations[chatID] = "/apps/org.example.Chat.desktop";
    }

    // The first argument is the program name, as in argv. Launching is finished by a direct call,
    // so no event loop is needed.
    AppDelegate& start(QStringList arguments = {QStringLiteral("kvip-ai")}) {
        delegate = std::make_unique<AppDelegate>(platform.services(), defaults, arguments);
        delegate->applicationDidFinishLaunching();
        return *delegate;
    }

    // With no modifier required, the shake alone triggers the action, and the tests need not fake
    // a held key. Call it after start(), as it goes through the delegate's store.
    void tieChatToNoModifier() {
        delegate->store()->setActions({ShakeAction{ShakeAction::Modifier::none, {}, chatID}});
    }

    void move(double time, double x) {
        PointerEvent event;
        event.type = PointerEventType::mouseMoved;
        event.timestamp = time;
        // The height stays at 300, so the movement is purely horizontal.
        event.location = Point{x, 300};
        platform.pointer.postGlobal(event);
    }

    void click(double time) {
        PointerEvent event;
        event.type = PointerEventType::leftMouseDown;
        event.timestamp = time;
        platform.pointer.postGlobal(event);
    }

    // Strokes of 150 points at 1.5 points per ms, one sample every 10 ms: the first reversal
    // shows at sample 11, the shake completes at sample 51. Runs `each` after every sample.
    void wave(int samples, const std::function<void(int)>& each = {}, double start = 100.0) {
        // The end is included: 51 samples means events 0 to 51. A later `start` keeps a second
        // wave apart from the first.
        for (int i = 0; i <= samples; ++i) {
            const int phase = i % 20;
            // x climbs from 0 at phase 0 to 150 at phase 10 and falls back to 0 at phase 20.
            // Sample 10 is at 150 and sample 11 at 135, so the turn is visible only one sample
            // after the peak.
            move(start + i * 0.01, phase <= 10 ? phase * 15.0 : (20 - phase) * 15.0);
            if (each) {
                each(i);
            }
        }
    }

    bool settingsShown() const {
        // The settings controller is made on demand, so it is null until something has asked for
        // the window.
        return delegate->settings() && delegate->settings()->window() &&
               delegate->settings()->window()->isVisible();
    }
};

// The strokes turn at samples 10, 20, 30, 40 and 50, and the fifth turn shows in the sample after
// it.
constexpr int samplesToShake = 51;

} // namespace

TEST(AppDelegateLaunch, MonitorsExactlyWhenTheDetectorIsEnabled) {
    for (const bool enabled : {true, false}) {
        Launch launch;
        // Set before start(), because the choice to monitor is made during launch.
        launch.defaults.values["enabled"] = enabled;
        AppDelegate& app = launch.start();
        // The parts exist whether or not the detector is enabled; only the monitoring depends on
        // it.
        ASSERT_TRUE(app.store() && app.catalog() && app.status() && app.monitor() && app.runner());
        EXPECT_EQ(app.monitor()->monitoring(), enabled);
        EXPECT_EQ(launch.platform.pointer.globals.size(), enabled ? 1u : 0u);
        // Waking is observed even with the detector off, while the pointer handler is installed
        // only when it is on.
        EXPECT_EQ(launch.platform.workspace.wakeObservers.size(), 1u);
        EXPECT_EQ(app.settings(), nullptr) << "no window on a later launch";
    }
}

TEST(AppDelegateLaunch, FirstLaunchAndTheSettingsArgument) {
    struct Case {
        const char* name;
        bool firstRun;
        QStringList arguments;
        std::optional<kvip::PlatformError> loginFailure;
        bool windowShown;
    };
    const kvip::PlatformError denied{"org.freedesktop.DBus.Error", 5, "Adgang nægtet"};
    // A first run shows the window with or without the argument. On later runs only the exact word
    // "--settings" does: a value added with "=", a longer word or a single hyphen is ignored.
    const Case cases[] = {
        {"first launch", true, {"kvip-ai"}, std::nullopt, true},
        {"first launch, login item fails", true, {"kvip-ai"}, denied, true},
        {"first launch with --settings", true, {"kvip-ai", "--settings"}, std::nullopt, true},
        {"later launch", false, {"kvip-ai"}, std::nullopt, false},
        {"later launch with --settings", false, {"kvip-ai", "--settings"}, std::nullopt, true},
        {"an argument that goes on", false, {"kvip-ai", "--settings=1"}, std::nullopt, false},
        {"a longer word", false, {"kvip-ai", "--settingsx"}, std::nullopt, false},
        {"a single hyphen", false, {"kvip-ai", "-settings"}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Launch launch(c.firstRun);
        // Must be in place before start(), since registration happens during launch.
        launch.platform.loginItem.failure = c.loginFailure;
        AppDelegate& app = launch.start(c.arguments);

        // Registration is tried on the first run only, and once even when it fails.
        EXPECT_EQ(launch.platform.loginItem.registerCalls, c.firstRun ? 1 : 0);
        EXPECT_EQ(launch.settingsShown(), c.windowShown);
        if (c.loginFailure) {
            ASSERT_NE(app.settings(), nullptr);
            EXPECT_EQ(app.settings()->general().loginError(),
                      QStringLiteral("Start ved login kunne ikke aktiveres: Adgang nægtet"));
            // The failure is reported twice, to the user on the general page and in the log, and
            // start-up is not stopped by it.
            EXPECT_EQ(launch.platform.log.lines,
                      std::vector<std::string>{"Kvip AI: login item: Adgang nægtet"});
        } else {
            // On a later launch without the argument there is no controller to ask, hence the
            // check for null first.
            EXPECT_TRUE(!app.settings() || !app.settings()->general().loginError());
            EXPECT_TRUE(launch.platform.log.lines.empty());
        }
        EXPECT_TRUE(app.monitor()->monitoring()) << "start-up goes on either way";
    }
}

TEST(AppDelegateLaunch, ReopenAndTheStatusMenuShowOneWindow) {
    Launch launch;
    AppDelegate& app = launch.start();
    app.applicationShouldHandleReopen();
    ASSERT_TRUE(launch.settingsShown());
    kvip::SettingsController* const first = app.settings();
    // Closing hides the window and keeps the controller, so the status menu brings the same one
    // back.
    app.settings()->window()->close();
    app.status()->showSettings();
    EXPECT_EQ(app.settings(), first) << "made once, then kept";
    EXPECT_TRUE(launch.settingsShown());
}

TEST(AppDelegateWiring, StoreChangesReachTheMonitor) {
    Launch launch;
    AppDelegate& app = launch.start();
    app.store()->setEnabled(false);
    EXPECT_FALSE(app.monitor()->monitoring());
    // The handler is taken out of the pointer service, so a disabled detector receives no events
    // at all.
    EXPECT_TRUE(launch.platform.pointer.globals.empty());
    app.store()->setEnabled(true);
    EXPECT_TRUE(app.monitor()->monitoring());

    app.store()->setMinDistance(180);
    // The setter reaches the engine in use, with no restart of the monitoring.
    EXPECT_EQ(app.monitor()->engine().parameters.minDistance, 180);
    app.store()->setTimeWindow(0.9);
    EXPECT_EQ(app.monitor()->engine().timeWindow, 0.9);
}

TEST(AppDelegateWiring, GlowFollowsProgressUnlessOffOrIgnored) {
    struct Case {
        const char* name;
        bool glowEnabled;
        std::vector<std::string> ignored;
        std::optional<std::string> front;
        bool glowShows;
        bool opens;
    };
    // The two expected results differ only with the glow off, as that setting hides the glow and
    // leaves the shake alone. An ignored app in front stops both. Having no front app counts as
    // not ignored.
    const Case cases[] = {
        {"glow on", true, {}, "org.example.Editor", true, true},
        {"glow off: no glow, the shake still runs", false, {}, std::nullopt, false, true},
        {"ignored app in front", true, {"org.example.Game"}, "org.example.Game", false, false},
        {"another app in front", true, {"org.example.Game"}, "org.example.Editor", true, true},
        {"nothing in front", true, {"org.example.Game"}, std::nullopt, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Launch launch;
        AppDelegate& app = launch.start();
        launch.tieChatToNoModifier();
        app.store()->setGlowEnabled(c.glowEnabled);
        app.store()->setIgnoredAppIDs(c.ignored);
        launch.platform.workspace.front = c.front;

        bool shown = false;
        bool shownAfterFirstReversal = false;
        launch.wave(samplesToShake, [&](int i) {
            // Collected over the whole gesture, so even a glow lasting a single sample fails the
            // cases that expect none.
            shown = shown || app.glow().showing();
            // The first turn shows at sample 11, so by sample 12 the glow has to be up.
            if (i == 12) {
                shownAfterFirstReversal = app.glow().showing();
            }
        });
        EXPECT_EQ(shown, c.glowShows);
        EXPECT_EQ(shownAfterFirstReversal, c.glowShows);
        EXPECT_FALSE(app.glow().showing()) << "hidden when the shake completes";
        EXPECT_EQ(launch.platform.workspace.openRequests.size(), c.opens ? 1u : 0u);

        const auto& queries = launch.platform.workspace.frontQueries;
        // With nothing to ignore the front app makes no difference, so the lookup is skipped.
        if (c.ignored.empty()) {
            EXPECT_TRUE(queries.empty()) << "the workspace is not asked";
        } else {
            // Once for the glow and the shake of the whole gesture, not once per sample.
            EXPECT_EQ(queries, std::vector<std::vector<std::string>>{c.ignored})
                << "asked once, with the ignore list as preferred";
        }
    }
}

TEST(AppDelegateWiring, TheFrontAppIsAskedOncePerGestureAndAgainOnlyWhenItChanges) {
    Launch launch;
    AppDelegate& app = launch.start();
    launch.tieChatToNoModifier();
    app.store()->setIgnoredAppIDs({"org.example.Game"});
    auto& workspace = launch.platform.workspace;
    workspace.front = "org.example.Editor";

    // Into the second gesture the ignored app comes to the front: the glow goes, and the shake
    // that completes the gesture opens nothing.
    launch.wave(samplesToShake);
    EXPECT_EQ(workspace.frontQueries.size(), 1u);
    // The change is only noted here; the count stays at 1 until the next gesture needs the answer.
    workspace.bringToFront("org.example.Editor"); // between gestures: not asked now
    EXPECT_EQ(workspace.frontQueries.size(), 1u);
    bool shownBefore = false;
    bool shownAfter = false;
    // Starts at 200 seconds, long after the first wave ended at 100.51, so it counts as a new
    // gesture.
    launch.wave(
        samplesToShake,
        [&](int i) {
            if (i == 30) {
                shownBefore = app.glow().showing();
                // The switch comes in the middle of the gesture, so an answer kept from its start
                // would be out of date from here on.
                workspace.bringToFront("org.example.Game");
            } else if (i > 30) {
                shownAfter = shownAfter || app.glow().showing();
            }
        },
        200.0);
    EXPECT_TRUE(shownBefore);
    EXPECT_FALSE(shownAfter);
    EXPECT_EQ(workspace.frontQueries.size(), 3u) << "one per gesture, one after the change";
    EXPECT_EQ(workspace.openRequests.size(), 1u) << "only the first gesture opened the app";
}

TEST(AppDelegateWiring, PreviewRunsOnThroughAFallBackToZeroButNotThroughAClick) {
    Launch launch;
    AppDelegate& app = launch.start();
    // The preview is started from the general page, so the settings must have been created first.
    app.showSettings();
    // Up to the first reversal and 60 points back down: counting, progress 1.
    launch.wave(14);
    app.settings()->general().previewGlow();
    ASSERT_TRUE(app.glow().previewing());
    // Turning after those 60 points ends a weak stroke: progress falls back to 0.
    launch.move(100.15, 105);
    launch.move(100.16, 120);
    EXPECT_TRUE(app.glow().previewing());
    EXPECT_TRUE(app.glow().showing());

    // A click ends the preview as well as the gesture, unlike the fall back to zero above.
    launch.click(100.2);
    EXPECT_FALSE(app.glow().previewing());
    EXPECT_FALSE(app.glow().showing());
}

TEST(AppDelegateWiring, PreviewOnlyWhileTheGlowIsEnabled) {
    Launch launch;
    AppDelegate& app = launch.start();
    app.showSettings();
    app.store()->setGlowEnabled(false);
    // The callback can be called while the glow is off, but must then have no effect.
    app.settings()->general().previewGlow();
    EXPECT_FALSE(app.glow().previewing());
    app.store()->setGlowEnabled(true);
    app.settings()->general().previewGlow();
    EXPECT_TRUE(app.glow().previewing());
    // Hides the glow although a preview is running and the glow setting itself is still on.
    app.store()->setEnabled(false);
    EXPECT_FALSE(app.glow().showing()) << "switching the detector off hides the glow";
}

TEST(AppDelegateWiring, WakeReappliesWithoutResettingTheGesture) {
    Launch launch;
    AppDelegate& app = launch.start();
    launch.tieChatToNoModifier();
    launch.wave(samplesToShake, [&](int i) {
        if (i == 30) {
            // Waking applies the settings again halfway through. If that cleared the gesture, the
            // 21 samples left would be too few to complete a shake that takes 51.
            launch.platform.workspace.wake();
        }
    });
    EXPECT_EQ(launch.platform.workspace.openRequests.size(), 1u)
        << "the shake completes on the same sample as without the wake";
    EXPECT_TRUE(app.monitor()->monitoring());
}

TEST(AppDelegateWiring, UpdateCheckStateReachesTrayAndWindow) {
    Launch launch;
    AppDelegate& app = launch.start();
    // The callback is called directly to stand for a check that begins, so no real check is
    // started.
    app.updates().onCheckingChanged(true);
    EXPECT_TRUE(app.status()->checkingUpdates);
    EXPECT_EQ(app.settings(), nullptr) << "a check does not make the window";

    // The window did not exist when the state changed, so it has to take the state over as it is
    // created.
    app.showSettings();
    EXPECT_TRUE(app.settings()->general().checkingUpdates())
        << "a window opened during a check shows it";
    app.updates().onCheckingChanged(false);
    EXPECT_FALSE(app.status()->checkingUpdates);
    EXPECT_FALSE(app.settings()->general().checkingUpdates());
}

TEST(AppDelegateWiring, CallbacksDoNothingOnceTheDelegateIsGone) {
    Launch launch;
    AppDelegate& app = launch.start();
    app.showSettings();
    // Copies, because the originals are destroyed together with the delegate's parts. They stand
    // for callbacks still held elsewhere when the delegate goes.
    const auto showSettings = app.status()->showSettings;
    const auto checkUpdates = app.status()->checkUpdates;
    const auto checkingChanged = app.updates().onCheckingChanged;
    const auto progress = app.monitor()->onProgress;
    const auto shake = app.monitor()->onShake;
    const auto changed = app.store()->onChange;
    const auto refreshed = app.catalog()->onRefresh;
    const auto preview = app.settings()->general().previewGlow;
    const auto settingsCheck = app.settings()->general().checkUpdates;

    // `app` refers to a destroyed object from here on, so the rest uses only the copies and the
    // fakes.
    launch.delegate.reset();
    // Destruction must also take its observers and pointer handler out of the services, which live
    // on after it.
    EXPECT_TRUE(launch.platform.workspace.wakeObservers.empty());
    EXPECT_TRUE(launch.platform.workspace.frontObservers.empty());
    EXPECT_TRUE(launch.platform.pointer.globals.empty());
    // Each copy must notice by itself that the delegate is gone and return without touching any of
    // its parts.
    showSettings();
    checkUpdates();
    checkingChanged(true);
    progress(Point{1, 2}, 1, false);
    shake(0);
    changed();
    refreshed();
    preview();
    settingsCheck();
    EXPECT_TRUE(launch.platform.workspace.openRequests.empty());
}
