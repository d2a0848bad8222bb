// Shows the settings window with sample settings and saves each tab as a PNG, and the tray's
// popup menu too:
//   kvip-settings-screenshots OUTPUT_FOLDER
// Run it under an X server with a window manager (the desktop fixture), so fonts, style and
// sizes are those of a real session.

#include "catalog/AppCatalog.hpp"
#include "kvip/fakes/FakePlatform.hpp"
#include "settings/SettingsController.hpp"
#include "status/StatusController.hpp"
#include "store/AppStore.hpp"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QTextStream>
#include <QWidget>

namespace {

// Sample applications with icons from the desktop's icon theme.
class SampleWorkspace : public kvip::fakes::FakeWorkspace {
public:
    // Paths registered in themeIcons get an icon from the current theme; all others fall back to
    // the fake's own answer.
    QIcon iconForFile(const std::string& path) override {
        const auto it = themeIcons.find(path);
        return it == themeIcons.end() ? FakeWorkspace::iconForFile(path)
                                      : QIcon::fromTheme(it->second);
    }
    std::map<std::string, QString> themeIcons;
};

// Registers one application in all four tables. The running list and locations carry the id, while
// displayNames and themeIcons are keyed by the location, so the same string must be used
// throughout.
void addApplication(SampleWorkspace& workspace, const std::string& id, const std::string& name,
                    const QString& icon) {
    const std::string location = "/usr/share/applications/" + id + ".desktop";
    workspace.running.push_back(kvip::RunningApplication{id, location, name});
    workspace.locations[id] = location;
    workspace.displayNames[location] = name;
    workspace.themeIcons[location] = icon;
}

bool save(QWidget* view, const QDir& output, const char* file) {
    const QString path = output.filePath(QString::fromLatin1(file));
    // grab renders the widget itself into a pixmap, so windows lying over it do not show, and the
    // file's suffix selects the image format.
    if (!view->grab().save(path)) {
        QTextStream(stderr) << "could not write " << path << "\n";
        return false;
    }
    QTextStream(stdout) << path << "\n";
    return true;
}

// Keeps handling events for the whole time. A plain sleep would block this thread, and with it the
// layout and painting being waited for.
void settle(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

} // namespace

int main(int argc, char** argv) {
    // Must exist before any widget or pixmap. It also removes the arguments Qt itself understands
    // from argv, which is why argc is checked only afterwards.
    QApplication application(argc, argv);
    QIcon::setThemeName(QStringLiteral("Adwaita"));
    if (argc != 2) {
        QTextStream(stderr) << "usage: kvip-settings-screenshots OUTPUT_FOLDER\n";
        return 2;
    }
    const QDir output(QString::fromLocal8Bit(argv[1]));

    // The fakes are declared before the store and controllers built on them, so they are destroyed
    // after them.
    kvip::fakes::FakePlatform platform;
    SampleWorkspace workspace;
    addApplication(workspace, "firefox-esr", "Firefox ESR", QStringLiteral("web-browser"));
    addApplication(workspace, "thunderbird", "Thunderbird", QStringLiteral("mail-unread"));
    addApplication(workspace, "org.gnome.TextEditor", "Teksteditor",
                   QStringLiteral("accessories-text-editor"));
    addApplication(workspace, "org.gnome.Calculator", "Lommeregner",
                   QStringLiteral("accessories-calculator"));
    platform.loginItem.current = kvip::LoginItemStatus::enabled;

    kvip::fakes::InMemoryDefaults defaults;
    kvip::AppStore store(defaults, workspace, platform.loginItem);
    using Modifier = kvip::ShakeAction::Modifier;
    // "org.example.Gone" was never added to the workspace, so this list and the ignored one each
    // include an application that is not there.
    store.setActions({{Modifier::none, std::nullopt, "firefox-esr"},
                      {Modifier::option, std::nullopt, "org.gnome.TextEditor"},
                      {Modifier::option, 46, "thunderbird"},
                      {Modifier::command, std::nullopt, "org.example.Gone"}});
    store.setIgnoredAppIDs({"org.gnome.Calculator", "org.example.Gone"});
    kvip::AppCatalog catalog(workspace);
    kvip::SettingsController settings(store, catalog, defaults, workspace, platform.keys,
                                      platform.layout, platform.loginItem);

    const std::pair<int, const char*> tabs[] = {
        {kvip::SettingsController::generalTab, "settings-general.png"},
        {kvip::SettingsController::actionsTab, "settings-actions.png"},
        {kvip::SettingsController::ignoredTab, "settings-ignore.png"}};
    // Shown once before the loop, so each tab is captured in a window that is already on screen.
    settings.show();
    for (const auto& [tab, file] : tabs) {
        settings.changeTab(tab);
        // Lets the tab change be laid out and painted before the grab.
        settle(400);
        if (!save(settings.window(), output, file)) {
            return 1;
        }
    }
    settings.window()->hide();

    kvip::StatusController status(store, catalog, workspace, platform.layout, platform.log,
                                  &platform.trayProbe);
    // Called before the menu is opened, so that the status is up to date when the picture is
    // taken.
    status.update();
    // popup returns at once, whereas exec would wait for the menu to close and the grab would not
    // be reached while it is open.
    status.popupMenu()->popup(QPoint(600, 30));
    settle(400);
    return save(status.popupMenu(), output, "tray-menu.png") ? 0 : 1;
}
