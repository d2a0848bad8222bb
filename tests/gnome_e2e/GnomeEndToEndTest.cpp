// The real kvip-ai on a headless GNOME Shell under Wayland, as a Wayland client, with the
// extension as its platform: shakes open and raise applications, the glow shows, the panel
// item works, the program lives through the extension going away and coming back, and a copy
// the extension refuses says so.

#include "Gesture.hpp"
#include "GnomeSession.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <thread>

namespace kvip::e2e::gnome {
namespace {

// Wayland-native test applications with their own desktop entries (gtk-4-examples, foot).
const std::string demoID = "org.gtk.Demo4";
const std::string factoryID = "org.gtk.WidgetFactory4";
const std::string footID = "foot";
const QString footBinary = QStringLiteral("/usr/bin/foot");
const std::string demoWindows = demoID + ".desktop";

StoredAction opens(std::string modifier, std::string id) {
    return StoredAction{std::move(modifier), std::nullopt, std::move(id)};
}

// Starts a Wayland window by hand (not through kvip-ai), to put in front.
std::unique_ptr<QProcess> startInFront(const QString& binary) {
    auto process = std::make_unique<QProcess>();
    process->start(binary, {});
    process->waitForStarted();
    return process;
}

// Ends what a test opened, so the next one starts on an empty desktop.
class Shakes : public OnGnome {
protected:
    void TearDown() override {
        for (const std::string& id : {demoID, factoryID, footID})
            endProcesses(windowProcesses(id + ".desktop"));
        OnGnome::TearDown();
    }
};

TEST_F(Shakes, OpenThenRaiseWithoutASecondCopyAndTheOptionActionOpensItsOwn) {
    session::writeSettings(
        Settings::withActions({opens("none", demoID), opens("option", factoryID)}));
    KvipAI kvip;
    ASSERT_TRUE(kvip.waitUntilReady()) << kvip.errorOutput().toStdString();

    ASSERT_TRUE(shakeUntilFocused(demoID + ".desktop")) << "focused: " << focusedApp();
    const int demo = focusedPid();
    EXPECT_EQ(windowProcesses(demoWindows), std::vector<int>{demo});

    auto terminal = startInFront(footBinary);
    ASSERT_TRUE(waitUntilFocused(footID + ".desktop")) << "focused: " << focusedApp();
    ASSERT_TRUE(shakeUntilFocused(demoID + ".desktop")) << "focused: " << focusedApp();
    EXPECT_EQ(focusedPid(), demo);
    settle();
    EXPECT_EQ(windowProcesses(demoWindows), std::vector<int>{demo});

    ASSERT_TRUE(shakeUntilFocused(factoryID + ".desktop", {"Alt_L"}))
        << "focused: " << focusedApp();
    settle();
    EXPECT_EQ(windowProcesses(demoWindows), std::vector<int>{demo});
    EXPECT_TRUE(kvip.running());
}

TEST_F(Shakes, NothingHappensWhileAnIgnoredApplicationIsInFront) {
    session::writeSettings(Settings::withActions({opens("none", demoID)}).ignoring({footID}));
    KvipAI kvip;
    ASSERT_TRUE(kvip.waitUntilReady()) << kvip.errorOutput().toStdString();
    auto terminal = startInFront(footBinary);
    ASSERT_TRUE(waitUntilFocused(footID + ".desktop")) << "focused: " << focusedApp();
    shake();
    settle();
    EXPECT_EQ(focusedApp(), footID + ".desktop");
    EXPECT_TRUE(windowProcesses(demoWindows).empty());
}

// How many pixels of `after` turned towards the glow's orange against `before`, by a margin that
// the faintest glow passes: the breath's lowest opacity (half), where a shell that turns its
// animations off (GNOME 48 under software rendering) leaves it. Nothing else on the screen
// changes but the clock.
int orangeningPixels(const QImage& before, const QImage& after) {
    int count = 0;
    constexpr int topBar = 40; // the clock may change there
    for (int y = topBar; y < std::min(before.height(), after.height()); ++y)
        for (int x = 0; x < std::min(before.width(), after.width()); ++x) {
            const QColor a = before.pixelColor(x, y), b = after.pixelColor(x, y);
            if (b.red() - a.red() >= 4 && a.blue() - b.blue() >= 4)
                ++count;
        }
    return count;
}

TEST_F(Shakes, TheGlowIsOnScreenWhileTheShakeIsUnderWay) {
    // An action without an application: nothing opens, so only the glow changes the screen.
    session::writeSettings(Settings::withActions({StoredAction{}}));
    KvipAI kvip;
    ASSERT_TRUE(kvip.waitUntilReady()) << kvip.errorOutput().toStdString();
    QTemporaryDir pictures;
    input->moveTo(centreX, centreY);
    input->sync();
    settle(500);
    const QString beforePath = pictures.filePath(QStringLiteral("before.png"));
    ASSERT_TRUE(bus.screenshot(beforePath.toStdString()));
    const QImage before(beforePath);

    // A long wave on a thread of its own, while this one takes pictures.
    WaveStyle style = humanShake(125);
    style.strokes = 40;
    const auto steps = wave(style, random);
    std::atomic<bool> waving{true};
    std::thread waver([&] {
        auto hand = RemoteDesktopDriver::open();
        if (hand)
            hand->play(steps);
        waving = false;
    });
    int best = 0;
    // The faintest glow turns about 450 pixels.
    for (int i = 0; waving && best < 200; ++i) {
        const QString path = pictures.filePath(QStringLiteral("during-%1.png").arg(i));
        if (bus.screenshot(path.toStdString()))
            best = std::max(best, orangeningPixels(before, QImage(path)));
    }
    waver.join();
    EXPECT_GE(best, 200) << "no glow in any picture taken during the shake";
    EXPECT_TRUE(kvip.running());
}

class Panel : public OnGnome {
protected:
    void TearDown() override {
        endProcesses(windowProcesses(demoWindows));
        setExtensionEnabled(true);
        OnGnome::TearDown();
    }
};

TEST_F(Panel, ItListsTheActionsAndItsSwitchTurnsDetectionOff) {
    session::writeSettings(Settings::withActions({opens("none", demoID)}));
    KvipAI kvip;
    ASSERT_TRUE(kvip.waitUntilReady()) << kvip.errorOutput().toStdString();
    std::optional<QStringList> menu;
    ASSERT_TRUE(bus.waitUntil([&] { return (menu = panelMenu()).has_value(); }, patience));
    EXPECT_TRUE(menu->contains(QStringLiteral("kvip → GTK Demo"))) << menu->join('|').toStdString();
    EXPECT_TRUE(menu->contains(QStringLiteral("Aktiv · lytter efter shake")));

    ASSERT_TRUE(choosePanelRow(QStringLiteral("Aktiv")));
    ASSERT_TRUE(bus.waitUntil(
        [&] {
            const auto now = panelMenu();
            return now && now->contains(QStringLiteral("Slået fra"));
        },
        patience));
    // The settings file is written a moment after the change, not with it.
    EXPECT_TRUE(bus.waitUntil(
        [] {
            const auto enabled = session::readSettings()["values"]["enabled"]["bool"];
            return enabled.is_boolean() && !enabled.get<bool>();
        },
        patience));
    shake();
    settle();
    EXPECT_TRUE(windowProcesses(demoWindows).empty());
}

TEST_F(Panel, TheProgramLivesThroughTheExtensionGoingAndComingBack) {
    session::writeSettings(Settings::withActions({opens("none", demoID)}));
    KvipAI kvip;
    ASSERT_TRUE(kvip.waitUntilReady()) << kvip.errorOutput().toStdString();
    ASSERT_TRUE(bus.waitUntil([&] { return panelMenu().has_value(); }, patience));

    ASSERT_TRUE(setExtensionEnabled(false));
    ASSERT_TRUE(bus.waitUntil([&] { return !panelMenu().has_value(); }, patience));
    shake();
    settle();
    EXPECT_TRUE(kvip.running());
    EXPECT_TRUE(windowProcesses(demoWindows).empty());
    EXPECT_FALSE(windowTitles().join('|').contains(QStringLiteral("Kvip AI")))
        << "no message while the extension is away: " << windowTitles().join('|').toStdString();

    ASSERT_TRUE(setExtensionEnabled(true));
    ASSERT_TRUE(bus.waitUntil([&] { return panelMenu().has_value(); }, patience))
        << "the panel button did not come back";
    ASSERT_TRUE(shakeUntilFocused(demoID + ".desktop")) << "focused: " << focusedApp();
    EXPECT_TRUE(kvip.running());
}

// A copy of the program where the extension does not allow it, recording a trace: the
// extension turns it away, and it says so and ends instead of recording nothing until stopped.
TEST(Access, ARefusedRecorderSaysSoAndEnds) {
    QTemporaryDir elsewhere;
    const QString copy = elsewhere.filePath(QStringLiteral("kvip-ai"));
    ASSERT_TRUE(QFile::copy(session::kvipBinary(), copy));
    QProcess recorder;
    recorder.start(copy, {QStringLiteral("--record-trace"), elsewhere.filePath("trace.csv")});
    ASSERT_TRUE(recorder.waitForStarted());
    const bool ended = recorder.waitForFinished(int(std::chrono::milliseconds(patience).count()));
    const QString errors = QString::fromLocal8Bit(recorder.readAllStandardError());
    if (!ended) {
        recorder.kill();
        recorder.waitForFinished();
    }
    ASSERT_TRUE(ended) << "still recording after the refusal: " << errors.toStdString();
    EXPECT_EQ(recorder.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(recorder.exitCode(), 1);
    EXPECT_TRUE(errors.contains(QStringLiteral("GNOME Shell-udvidelsen afviste programmet")))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("kvip-ai: intet optaget"))) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("hændelser optaget"))) << errors.toStdString();
}

TEST(WithoutExtension, TheSettingsWindowSaysWhatIsMissing) {
    ShellBus bus;
    session::writeSettings(Settings::withActions({opens("none", demoID)}));
    // A position stored on X11: a Wayland client cannot apply it, and keeps it.
    const std::string storedFrame = "100 120 612 480";
    {
        nlohmann::json document = session::readSettings();
        document["values"]["KvipAISettings"] = {{"string", storedFrame}};
        QFile file(session::settingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(document.dump()));
    }
    KvipAI kvip;
    ASSERT_TRUE(kvip.waitUntilReady()) << kvip.errorOutput().toStdString();
    const auto titles = [&] {
        return QString::fromStdString(bus.eval("global.get_window_actors().map(a => "
                                               "a.meta_window.get_title() || '').join('|')")
                                          .value_or(""));
    };
    EXPECT_TRUE(bus.waitUntil(
        [&] { return titles().contains(QStringLiteral("Kvip AI mangler sin GNOME-udvidelse")); },
        patience))
        << "windows: " << titles().toStdString();
    EXPECT_TRUE(titles().contains(QStringLiteral("Kvip AI")));
    EXPECT_TRUE(kvip.running());
    QThread::msleep(1000); // a frame written on showing would have reached the file by now
    EXPECT_EQ(session::readSettings()["values"]["KvipAISettings"]["string"], storedFrame);
}

TEST(WithoutExtension, TheInstallCommandInstallsEnablesAndAllowsThisCopy) {
    QProcess install;
    install.start(session::kvipBinary(), {QStringLiteral("--install-gnome-extension")});
    ASSERT_TRUE(install.waitForFinished(120000));
    const QString output =
        QString::fromLocal8Bit(install.readAllStandardOutput() + install.readAllStandardError());
    ASSERT_EQ(install.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("Log ud og ind igen"))) << output.toStdString();

    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    const QString installed = data + QStringLiteral("/gnome-shell/extensions/kvip-ai@kvip.dk");
    for (const char* file : {"metadata.json", "extension.js", "kvipShell.js"})
        EXPECT_TRUE(QFileInfo::exists(installed + "/" + file)) << file;
    QProcess settings;
    settings.start(QStringLiteral("gsettings"),
                   {QStringLiteral("get"), QStringLiteral("org.gnome.shell"),
                    QStringLiteral("enabled-extensions")});
    ASSERT_TRUE(settings.waitForFinished(30000));
    EXPECT_TRUE(settings.readAllStandardOutput().contains("kvip-ai@kvip.dk"));

    const QString allowed = qEnvironmentVariable("XDG_CONFIG_HOME") +
                            QStringLiteral("/kvip-ai/gnome-allowed-executables");
    QFile list(allowed);
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QString program = QFileInfo(session::kvipBinary()).canonicalFilePath();
    EXPECT_TRUE(QString::fromUtf8(list.readAll()).split('\n').contains(program));
    EXPECT_EQ(QFileInfo(allowed).permissions() &
                  (QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());

    // Again: nothing is listed twice.
    install.start(session::kvipBinary(), {QStringLiteral("--install-gnome-extension")});
    ASSERT_TRUE(install.waitForFinished(120000));
    EXPECT_EQ(install.exitCode(), 0);
    list.seek(0);
    EXPECT_EQ(QString::fromUtf8(list.readAll()).split('\n').count(program), 1);
}

// The extension reads its list only as a regular file of its own, never through a link: anything
// else at the list's place is left as it is and named, not written through nor waited on.
TEST(WithoutExtension, TheInstallCommandNamesAListThatIsNoRegularFile) {
    const QString allowed = qEnvironmentVariable("XDG_CONFIG_HOME") +
                            QStringLiteral("/kvip-ai/gnome-allowed-executables");
    const QString target = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/elsewhere");
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"a link", [&] { ASSERT_TRUE(QFile::link(target, allowed)); }},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(QFile::encodeName(allowed).constData(), 0600), 0); }},
    };
    ASSERT_TRUE(QDir().mkpath(QFileInfo(allowed).path()));
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        QFile::remove(allowed);
        {
            QFile elsewhere(target);
            ASSERT_TRUE(elsewhere.open(QIODevice::WriteOnly | QIODevice::Truncate));
            elsewhere.write("kept\n");
        }
        QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                     QFileDevice::ReadGroup | QFileDevice::ReadOther);
        make();
        QProcess install;
        install.start(session::kvipBinary(), {QStringLiteral("--install-gnome-extension")});
        const bool finished = install.waitForFinished(60000);
        if (!finished) {
            install.kill();
            install.waitForFinished();
        }
        EXPECT_TRUE(finished) << "the install command waits on the list";
        const QString output = QString::fromLocal8Bit(install.readAllStandardOutput() +
                                                      install.readAllStandardError());
        EXPECT_NE(install.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(allowed)) << output.toStdString();
        QFile elsewhere(target);
        ASSERT_TRUE(elsewhere.open(QIODevice::ReadOnly));
        EXPECT_EQ(elsewhere.readAll(), "kept\n");
        EXPECT_TRUE(QFileInfo(target).permissions() & QFileDevice::ReadOther);
    }
    QFile::remove(allowed);
}

} // namespace
} // namespace kvip::e2e::gnome
