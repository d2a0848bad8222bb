#pragma once

#include "kvip/platform/Workspace.hpp"

#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QWidget;

namespace kvip {

// One application the user can choose.
struct InstalledApp {
    std::string appID;
    std::string name;
    std::string url; // the location: the desktop entry's path
    bool operator==(const InstalledApp&) const = default;
};

// The installed applications, scanned in the background, plus the running ones. Once filled,
// the list follows the platform's reports of changed applications, one update per burst.
class AppCatalog : public QObject {
    Q_OBJECT
public:
    explicit AppCatalog(Workspace& workspace, QObject* parent = nullptr);
    ~AppCatalog() override;

    const std::vector<InstalledApp>& apps() const { return apps_; }
    bool refreshing() const { return refreshing_; }
    // After each finished scan, and after each update that changed the list.
    std::function<void()> onRefresh;

    void refresh();
    std::optional<InstalledApp> app(const std::string& appID) const;
    // Whether `apps` holds this ID.
    bool listed(const std::string& appID) const { return positions_.contains(appID); }
    std::vector<InstalledApp> selectableApps() const;
    // A window-modal file dialog on `window`; reports the chosen application's ID, or none.
    void chooseOther(QWidget* window, std::function<void(std::optional<std::string>)> completion);

    // Where the file dialog of chooseOther starts: the system's desktop entries.
    static constexpr const char* startFolder = "/usr/share/applications";

    // Waits until no list is being built (the destructor waits as well).
    void waitForBuilds() { builds_.waitForDone(); }

private:
    // Builds the list from `list` on the thread pool and hands it to `done` on the main thread.
    void build(std::function<std::vector<DesktopApplication>(Workspace&)> list,
               std::function<void(AppCatalog&, std::vector<InstalledApp>)> done);
    void publish(std::vector<InstalledApp> apps);
    void applicationsChanged();
    void update();
    void updated(std::vector<InstalledApp> apps);
    void setApps(std::vector<InstalledApp> apps);
    // The entry for an application at a location, named as the platform shows it.
    std::optional<InstalledApp> appAt(const std::string& appID,
                                      const std::optional<std::string>& location) const;
    // Adds a chosen application unless it is listed already.
    void add(const std::string& appID, const std::string& location);
    static void showNotAddedAlert(QWidget* window);

    Workspace& workspace_;
    std::vector<InstalledApp> apps_;
    std::unordered_map<std::string, std::size_t> positions_; // ID -> index in apps_
    bool refreshing_ = false;
    bool filled_ = false;       // a scan has been published: changes are followed from then
    bool updateQueued_ = false; // an update starts on the next turn of the event loop
    bool updating_ = false;     // an update is being built
    bool changedAgain_ = false; // a change was reported while the update was being built
    ObserverToken changes_;
    // One thread, kept for the catalogue's life: a pool that makes threads anew (as the global
    // one does after 30 s idle) leaves an arena of freed memory in malloc with each.
    QThreadPool builds_;
};

} // namespace kvip
