// kvip-bench-tray-menu-edit: the tray item's two menus over 10,000 actions (the first argument
// sets another count): how long the main thread takes to build them, and to follow one action
// added amid the list, removed again, and changed in its place. Over the fake platform, so only
// the program's own work is timed.
//   QT_QPA_PLATFORM=offscreen <build>/bench/scale/kvip-bench-tray-menu-edit [ACTIONS]

#include "kvip/fakes/FakePlatform.hpp"
#include "status/StatusController.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace kvip;

namespace {

constexpr int catalogueSize = 200;
constexpr int rounds = 5;

std::string entryID(int i) {
    return "org.example.Tray" + std::to_string(i);
}

// Every modifier, a letter on a third of them, an installed application on most and one the
// system does not know on every tenth.
ShakeAction actionAt(int i) {
    ShakeAction action;
    action.modifier = ShakeAction::allCases[std::size_t(i % 4)];
    if (i % 3 == 0)
        action.keyCode = std::uint16_t(i % 40);
    action.appID =
        i % 10 == 9 ? "org.example.Missing" + std::to_string(i) : entryID(i % catalogueSize);
    return action;
}

double timedMs(const std::function<void()>& step) {
    QElapsedTimer clock;
    clock.start();
    step();
    return double(clock.nsecsElapsed()) / 1e6;
}

struct Figures {
    std::vector<double> values;
    void print(const char* what) const {
        auto sorted = values;
        std::sort(sorted.begin(), sorted.end());
        std::printf("%-34s median %8.2f ms (min %8.2f, max %8.2f)\n", what,
                    sorted[sorted.size() / 2], sorted.front(), sorted.back());
    }
};

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    QApplication application(argc, argv);
    fakes::FakePlatform platform;
    for (int i = 0; i < catalogueSize; ++i) {
        const std::string file = "/usr/share/applications/" + entryID(i) + ".desktop";
        platform.workspace.locations[entryID(i)] = file;
        platform.workspace.displayNames[file] = "Tray app " + std::to_string(i);
    }
    fakes::InMemoryDefaults defaults;
    AppStore store{defaults, platform.workspace, platform.loginItem};
    AppCatalog catalog{platform.workspace};
    StatusController controller{store,           catalog,      platform.workspace,
                                platform.layout, platform.log, &platform.trayProbe};
    store.onChange = [&] { controller.update(); }; // as the shell does

    std::vector<ShakeAction> actions;
    for (int i = 0; i < count; ++i)
        actions.push_back(actionAt(i));
    const ShakeAction inserted{ShakeAction::Modifier::control, std::nullopt, std::nullopt};
    const auto middle = std::ptrdiff_t(count / 2);

    Figures built, added, removed, changed;
    for (int round = 0; round < rounds; ++round) {
        store.setActions({});
        built.values.push_back(timedMs([&] { store.setActions(actions); }));
        added.values.push_back(timedMs([&] {
            store.editActions([&](std::vector<ShakeAction>& list) {
                list.insert(list.begin() + middle, inserted);
            });
        }));
        removed.values.push_back(timedMs([&] {
            store.editActions(
                [&](std::vector<ShakeAction>& list) { list.erase(list.begin() + middle); });
        }));
        changed.values.push_back(timedMs([&] {
            store.editActions([&](std::vector<ShakeAction>& list) {
                list[std::size_t(middle)].appID = round % 2 ? entryID(1) : entryID(2);
            });
        }));
    }
    std::printf("%d actions, both menus:\n", count);
    built.print("built from none");
    added.print("one action added amid the list");
    removed.print("that action removed");
    changed.print("one action changed in its place");
    return 0;
}
