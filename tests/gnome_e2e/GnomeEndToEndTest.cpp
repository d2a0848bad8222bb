// The real kvip-ai on a headless GNOME Shell under Wayland, as a Wayland client, with the
// extension as its platform: shakes open and raise applications, the glow shows, the panel
// item works, and the program lives through the extension going away and coming back.

#include "Gesture.hpp"
#include "GnomeSession.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <nlohmann/json.hpp>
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
    EXPECT_FALSE(session::readSettings()["values"]["enabled"]["bool"].get<bool>());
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

} // namespace
} // namespace kvip::e2e::gnome
