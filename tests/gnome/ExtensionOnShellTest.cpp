// The Kvip AI extension on a real headless GNOME Shell (the GNOME fixture, with this program in
// the extension's allowed list and the shell's test-only unsafe mode open for Eval and
// screenshots), driven through mutter's remote-desktop input.

#include "RemoteDesktopDriver.hpp"
#include "ShellBus.hpp"
#include "kvip/gnome/ShellInterface.hpp"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>

namespace kvip::gnome::testing {

// Shown when a call that should succeed fails.
std::ostream& operator<<(std::ostream& out, const Reply& reply) {
    return out << (reply.ok() ? "ok" : reply.error + ": " + reply.message);
}

namespace {

using namespace std::chrono_literals;
using kvip::testing::HeldKeys;
using kvip::testing::RemoteDesktopDriver;

constexpr unsigned altMask = 8; // MOD1

#define ASSERT_CALL(call)                                                                          \
    do {                                                                                           \
        const Reply reply_ = (call);                                                               \
        ASSERT_TRUE(reply_.ok()) << #call << " → " << reply_;                                      \
    } while (false)

RemoteDesktopDriver& input() {
    static std::unique_ptr<RemoteDesktopDriver> driver = [] {
        std::string error;
        auto opened = RemoteDesktopDriver::open(&error);
        if (!opened)
            throw std::runtime_error("no remote-desktop input: " + error);
        return opened;
    }();
    return *driver;
}

double monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1000 + double(now.tv_nsec) / 1e6;
}

std::vector<PointerSample> allSamples(const ShellBus& bus) {
    std::vector<PointerSample> all;
    for (const auto& batch : bus.sampleBatches())
        all.insert(all.end(), batch.begin(), batch.end());
    return all;
}

bool sampleAt(const ShellBus& bus, double x, double y) {
    const auto all = allSamples(bus);
    return std::any_of(all.begin(), all.end(),
                       [&](const PointerSample& s) { return s.x == x && s.y == y; });
}

// Where the pointer is, by the extension's own samples: moves it to (x, y) and waits for it.
void placePointer(ShellBus& bus, int x, int y) {
    input().moveTo(x, y);
    input().sync();
    ASSERT_TRUE(bus.waitUntil([&] { return sampleAt(bus, x, y); }))
        << "no sample at " << x << "," << y;
}

std::string string(const Reply& reply) {
    const char* text = nullptr;
    g_variant_get(reply.value, "(&s)", &text);
    return text;
}

// Eval's results are JSON: a string comes quoted.
std::string focusedApp(ShellBus& bus) {
    return bus
        .eval("(() => { const w = global.display.focus_window;"
              " return w ? imports.gi.Shell.WindowTracker.get_default().get_window_app(w).get_id() "
              ": ''; })()")
        .value_or("?");
}

bool pointerHandlerConnected(ShellBus& bus) {
    // The cursor tracker moved to the backend in GNOME 44.
    return bus.eval("(() => { const {GObject, Meta} = imports.gi;"
                    " const t = global.backend.get_cursor_tracker ?"
                    " global.backend.get_cursor_tracker() :"
                    " Meta.CursorTracker.get_for_display(global.display);"
                    " return GObject.signal_has_handler_pending(t,"
                    " GObject.signal_lookup('position-invalidated', t.constructor.$gtype), 0, "
                    "false); })()")
               .value_or("?") == "true";
}

GVariant* bytes(const QByteArray& data) {
    return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, data.constData(), gsize(data.size()), 1);
}

TEST(InputOnShell, SamplesComeBatchedWithPositionsTimesAndModifiers) {
    ShellBus bus;
    ASSERT_CALL(bus.call("StartPointerSamples"));
    placePointer(bus, 300, 300);
    bus.clearSignals();

    // A glide of 60 one-pixel steps at 125 Hz with Alt held, then one step after releasing it.
    const double before = monotonicMs();
    const auto glide = kvip::e2e::travel(60, 0, 60 / 125.0, 125);
    {
        HeldKeys alt(input(), {"Alt_L"});
        input().play(glide);
        input().sync();
        ASSERT_TRUE(bus.waitUntil([&] { return sampleAt(bus, 360, 300); }))
            << "the glide's end never came";
    }
    input().moveRelative(1, 0);
    input().sync();
    ASSERT_TRUE(bus.waitUntil([&] { return sampleAt(bus, 361, 300); }));
    const double after = monotonicMs();

    const auto all = allSamples(bus);
    const auto batches = bus.sampleBatches();
    // The shell reads the pointer when it handles each motion, so a sample may show a later
    // position than its event's; the glide's samples all lie on it, in order, each with Alt, and
    // the one after the release comes without.
    ASSERT_GE(all.size(), 30u) << "far fewer samples than motions";
    const auto release =
        std::find_if(all.begin(), all.end(), [](const PointerSample& s) { return s.x == 361; });
    ASSERT_NE(release, all.end());
    for (auto sample = all.begin(); sample != release; ++sample) {
        EXPECT_EQ(sample->y, 300);
        EXPECT_GE(sample->x, 301);
        EXPECT_LE(sample->x, 360);
        EXPECT_EQ(sample->mask & altMask, altMask) << "at x " << sample->x;
        if (sample != all.begin()) {
            EXPECT_GE(sample->x, (sample - 1)->x);
        }
    }
    EXPECT_EQ((release - 1)->x, 360);
    EXPECT_EQ(all.back().x, 361);
    EXPECT_EQ(all.back().mask & altMask, 0u);
    // Times are CLOCK_MONOTONIC milliseconds, in order.
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_GE(all[i].time, before);
        EXPECT_LE(all[i].time, after);
        if (i > 0) {
            EXPECT_GE(all[i].time, all[i - 1].time);
        }
    }
    // Batched: fewer signals than samples (125 Hz against a 60 Hz frame clock), none empty.
    EXPECT_LT(batches.size(), all.size());
    for (const auto& batch : batches) {
        EXPECT_FALSE(batch.empty());
    }
}

TEST(InputOnShell, NoSamplesWhileThePointerIsStill) {
    ShellBus bus;
    ASSERT_CALL(bus.call("StartPointerSamples"));
    placePointer(bus, 200, 200);
    bus.clearSignals();
    // A later round trip through the shell's main loop: a still pointer sent nothing meanwhile.
    ASSERT_CALL(bus.call("GetVersion"));
    ASSERT_TRUE(bus.eval("1").has_value());
    bus.drain();
    EXPECT_TRUE(bus.sampleBatches().empty());
}

TEST(InputOnShell, ACallerThatIsNotTheProgramIsRefused) {
    gchar* out = nullptr;
    gchar* err = nullptr;
    gint status = 0;
    const gchar* argv[] = {"gdbus",
                           "call",
                           "--session",
                           "--dest",
                           "dk.kvip.KvipAI.Shell",
                           "--object-path",
                           "/dk/kvip/KvipAI/Shell",
                           "--method",
                           "dk.kvip.KvipAI.Shell1.StartPointerSamples",
                           nullptr};
    ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH,
                             nullptr, nullptr, &out, &err, &status, nullptr));
    const std::string error = err ? err : "";
    g_free(out);
    g_free(err);
    EXPECT_NE(status, 0);
    EXPECT_NE(error.find("org.freedesktop.DBus.Error.AccessDenied"), std::string::npos) << error;

    ShellBus program;
    const Reply version = program.call("GetVersion");
    ASSERT_TRUE(version.ok()) << version.error << ": " << version.message;
    guint32 number = 0;
    g_variant_get(version.value, "(u)", &number);
    EXPECT_EQ(number, shellInterfaceVersion);
}

TEST(InputOnShell, SamplesStopWhenTheClientLeavesTheBus) {
    ShellBus watcher;
    ASSERT_FALSE(pointerHandlerConnected(watcher))
        << "a pointer handler before anyone asked for samples";
    {
        ShellBus leaving;
        ASSERT_CALL(leaving.call("StartPointerSamples"));
        EXPECT_TRUE(pointerHandlerConnected(watcher));
        leaving.close();
    }
    EXPECT_TRUE(watcher.waitUntil([&] { return !pointerHandlerConnected(watcher); }))
        << "the extension still follows the pointer for a client that left";
}

TEST(AppsOnShell, ForwardsTheFrontAppAndRaisesIt) {
    ShellBus bus;
    ASSERT_CALL(bus.call("Subscribe"));
    const Reply launched = bus.call("LaunchApp", g_variant_new("(s)", "org.gtk.Demo4"));
    ASSERT_TRUE(launched.ok()) << launched.error << ": " << launched.message;
    auto changedTo = [&](const std::string& id) {
        const auto changes = bus.frontAppChanges();
        return !changes.empty() && changes.back() == id;
    };
    ASSERT_TRUE(bus.waitUntil([&] { return changedTo("org.gtk.Demo4"); }, 120s))
        << "gtk4-demo never came to front";
    EXPECT_EQ(string(bus.call("GetFrontApp")), "org.gtk.Demo4");

    // Another application in front, then the first one brought forward again.
    ASSERT_CALL(bus.call("LaunchApp", g_variant_new("(s)", "foot")));
    ASSERT_TRUE(bus.waitUntil([&] { return changedTo("foot"); }, 120s))
        << "foot never came to front";
    EXPECT_EQ(focusedApp(bus), "\"foot.desktop\"");

    const Reply running = bus.call("GetRunningApps");
    ASSERT_TRUE(running.ok());
    gchar* printed = g_variant_print(running.value, FALSE);
    const std::string apps = printed;
    g_free(printed);
    EXPECT_NE(apps.find("'org.gtk.Demo4'"), std::string::npos) << apps;
    EXPECT_NE(apps.find("'foot'"), std::string::npos) << apps;

    const Reply activated = bus.call("ActivateApp", g_variant_new("(s)", "org.gtk.Demo4"));
    ASSERT_TRUE(activated.ok()) << activated.error << ": " << activated.message;
    gboolean raised = FALSE;
    g_variant_get(activated.value, "(b)", &raised);
    EXPECT_TRUE(raised);
    EXPECT_TRUE(bus.waitUntil([&] { return changedTo("org.gtk.Demo4"); }));
    EXPECT_TRUE(bus.waitUntil([&] { return focusedApp(bus) == "\"org.gtk.Demo4.desktop\""; }))
        << "focused: " << focusedApp(bus);

    const Reply unknown = bus.call("LaunchApp", g_variant_new("(s)", "no.such.App"));
    EXPECT_EQ(unknown.error, "dk.kvip.KvipAI.Shell1.Error.NotFound");
}

// The fraction of pixels in a square around (x, y) that are clearly red.
double redShare(const QImage& image, int x, int y, int half) {
    int red = 0, all = 0;
    for (int py = y - half; py <= y + half; ++py) {
        for (int px = x - half; px <= x + half; ++px) {
            const QColor c = image.pixelColor(px, py);
            red += (c.red() > c.green() + 60 && c.red() > c.blue() + 60) ? 1 : 0;
            ++all;
        }
    }
    return double(red) / all;
}

TEST(AppsOnShell, TheGlowIsOnScreenAndFollowsThePointer) {
    ShellBus bus;
    QImage halo(64, 64, QImage::Format_ARGB32_Premultiplied);
    halo.fill(Qt::transparent);
    {
        QPainter painter(&halo);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(255, 0, 0));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(2, 2, 60, 60));
    }
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(halo.save(&buffer, "PNG"));

    ASSERT_CALL(bus.call("StartPointerSamples"));
    placePointer(bus, 640, 400);
    ASSERT_CALL(bus.call("SetGlowImage", g_variant_new("(@ayu)", bytes(png), 64u)));
    ASSERT_CALL(bus.call("ShowGlow", g_variant_new("(b)", FALSE)));

    // The shell loads the image off its main thread, so the first frames may come without it:
    // screenshots until one shows what is expected (or the wait's bound passes).
    const std::string dir = std::getenv("KVIP_SESSION_DIR");
    auto screenUntil = [&](const std::string& name,
                           const std::function<bool(const QImage&)>& expected) {
        const std::string path = dir + "/" + name + ".png";
        return bus.waitUntil(
            [&] { return bus.screenshot(path) && expected(QImage(QString::fromStdString(path))); },
            30s);
    };
    auto glowAt = [](int x, int y) {
        return [x, y](const QImage& image) {
            return !image.isNull() && redShare(image, x, y, 12) > 0.9;
        };
    };
    auto noGlowAt = [](int x, int y) {
        return [x, y](const QImage& image) {
            return !image.isNull() && redShare(image, x, y, 12) < 0.1;
        };
    };
    auto both = [](auto first, auto second) {
        return [first, second](const QImage& image) { return first(image) && second(image); };
    };
    EXPECT_TRUE(screenUntil("glow-shown", both(glowAt(640, 400), noGlowAt(300, 200))))
        << "no glow at the pointer";

    placePointer(bus, 300, 200);
    EXPECT_TRUE(screenUntil("glow-moved", both(glowAt(300, 200), noGlowAt(640, 400))))
        << "the glow did not follow";

    ASSERT_CALL(bus.call("HideGlow"));
    EXPECT_TRUE(screenUntil("glow-hidden", noGlowAt(300, 200))) << "the glow did not go";
}

// The centre of the panel button `b` or of something of it, by the shell's own layout; nullopt
// while it is not on the stage or not laid out yet.
std::optional<std::pair<int, int>> centreOf(ShellBus& bus, const std::string& what) {
    const auto json = bus.eval(
        "(() => { const b = Main.panel.statusArea['kvip-ai'];"
        " if (!b) return null; const a = " +
        what +
        "; if (!a || !a.mapped) return null;"
        " const [x, y] = a.get_transformed_position(); const [w, h] = a.get_transformed_size();"
        " return w > 0 && h > 0 ? [Math.round(x + w / 2), Math.round(y + h / 2)] : null; })()");
    const QJsonArray point =
        QJsonDocument::fromJson(QByteArray::fromStdString(json.value_or("null"))).array();
    if (point.size() != 2)
        return std::nullopt;
    return std::make_pair(point[0].toInt(), point[1].toInt());
}

// A click once the shell has seen the pointer over the actor (a press that comes before the
// shell has picked the actor under the pointer would go elsewhere). The actor's place is read
// afresh until the pointer hovers it, since the panel may still be laying out (the shell shows
// a remote-access indicator for the input driver's session). The pointer goes there straight
// from where it is: a detour through the screen's corner would close an open menu.
void clickOn(ShellBus& bus, const std::string& what) {
    const std::string hovered =
        "(() => { const b = Main.panel.statusArea['kvip-ai']; return " + what + ".hover; })()";
    ASSERT_TRUE(bus.waitUntil([&] {
        const auto at = centreOf(bus, what);
        const QJsonArray pointer =
            QJsonDocument::fromJson(
                QByteArray::fromStdString(bus.eval("global.get_pointer()").value_or("[]")))
                .array();
        if (!at || pointer.size() < 2)
            return false;
        input().moveRelative(at->first - pointer[0].toInt(), at->second - pointer[1].toInt());
        input().sync();
        return bus.waitUntil([&] { return bus.eval(hovered) == "true"; }, 2s);
    })) << what
        << " never saw the pointer: "
        << bus.eval("(() => { const b = Main.panel.statusArea['kvip-ai']; const a = " + what +
                    "; const p = global.get_pointer(); return [a.get_transformed_position(), "
                    "a.get_transformed_size(),"
                    " a.hover, a.reactive, a.track_hover, a.mapped, b.menu.isOpen, p,"
                    " global.stage.get_actor_at_pos(0, p[0], p[1]).toString()]; })()")
               .value_or("?");
    input().click(1);
    input().sync();
}

TEST(AppsOnShell, ThePanelMenuShowsTheRowsAndReportsTheChoice) {
    ShellBus program;
    ShellBus other;
    ASSERT_CALL(other.call("Subscribe"));
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(QColor(0, 160, 0));
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(icon.save(&buffer, "PNG"));
    ASSERT_CALL(program.call("SetStatusIcon", g_variant_new("(@ay)", bytes(png))));
    const char* menu = R"([{"type":"switch","id":"enabled","label":"Kvip-detektion","checked":true},
        {"type":"separator"},{"type":"header","label":"Handlinger"},
        {"type":"item","id":"action-0","label":"Terminal","enabled":true,"accel":"⌥"},
        {"type":"item","id":"update","label":"Søg efter opdateringer","enabled":false},
        {"type":"item","id":"quit","label":"Afslut"}])";
    ASSERT_CALL(program.call("SetStatusMenu", g_variant_new("(s)", menu)));

    const auto rows =
        program.eval("Main.panel.statusArea['kvip-ai'].menu._getMenuItems().map(i => "
                     "[i.label ? i.label.text : '', i.reactive, i.getSensitive(), i.state === "
                     "undefined ? null : i.state])");
    EXPECT_EQ(
        rows.value_or("?"),
        R"([["Kvip-detektion",true,true,true],["",false,false,null],["Handlinger",false,false,null],)"
        R"(["Terminal",true,true,null],["Søg efter opdateringer",false,false,null],["Afslut",true,true,null]])");

    // Chosen as a user does: a click on the button, then on the row.
    clickOn(program, "b");
    // The menu slides in: a row hovered on its way may have moved on by the release.
    ASSERT_TRUE(program.waitUntil([&] {
        return program.eval("(() => { const m = Main.panel.statusArea['kvip-ai'].menu; "
                            "return m.isOpen"
                            " && m.actor.opacity === 255 && !m.actor.get_transition('opacity')"
                            " && !m.actor.get_transition('translation-y'); })()") == "true";
    })) << "the menu did not open";
    clickOn(program, "b.menu._getMenuItems()[5]");
    EXPECT_TRUE(program.waitUntil([&] { return !program.menuActivations().empty(); }));
    EXPECT_EQ(program.menuActivations(), std::vector<std::string>{"quit"});
    other.drain();
    EXPECT_TRUE(other.menuActivations().empty());

    // The button goes with the program.
    program.close();
    EXPECT_TRUE(other.waitUntil([&] {
        return other.eval("Main.panel.statusArea['kvip-ai'] === undefined") == "true";
    })) << "the panel button outlived its program";
}

TEST(InputOnShell, SwitchingTheExtensionOffAndOnTakesTheNameAwayAndBack) {
    ShellBus bus;
    auto run = [](const char* command) {
        const gchar* argv[] = {"gnome-extensions", command, "kvip-ai@kvip.dk", nullptr};
        gint status = 0;
        return g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH,
                            nullptr, nullptr, nullptr, nullptr, &status, nullptr) &&
               status == 0;
    };
    ASSERT_TRUE(bus.nameHasOwner("dk.kvip.KvipAI.Shell"));
    ASSERT_TRUE(run("disable"));
    EXPECT_TRUE(bus.waitUntil([&] { return !bus.nameHasOwner("dk.kvip.KvipAI.Shell"); }));
    ASSERT_TRUE(run("enable"));
    EXPECT_TRUE(bus.waitUntil([&] { return bus.nameHasOwner("dk.kvip.KvipAI.Shell"); }));
    EXPECT_TRUE(bus.call("GetVersion").ok());
}

} // namespace
} // namespace kvip::gnome::testing
