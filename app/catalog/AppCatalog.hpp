#pragma once

#include "kvip/platform/Workspace.hpp"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace kvip {

// One application the user can choose.
struct InstalledApp {
    std::string bundleID;
    std::string name;
    std::string url; // the location: the desktop entry's path
    bool operator==(const InstalledApp&) const = default;
};

// The installed applications, scanned in the background, plus the running ones.
class AppCatalog : public QObject {
    Q_OBJECT
public:
    explicit AppCatalog(Workspace& workspace, QObject* parent = nullptr);
    ~AppCatalog() override;

    const std::vector<InstalledApp>& apps() const { return apps_; }
    bool refreshing() const { return refreshing_; }
    std::function<void()> onRefresh;

    void refresh();
    std::optional<InstalledApp> app(const std::string& bundleID) const;
    std::vector<InstalledApp> selectableApps() const;
    // A window-modal file dialog on `window`; reports the chosen application's ID, or none.
    void chooseOther(QWidget* window, std::function<void(std::optional<std::string>)> completion);

    // Where the file dialog of chooseOther starts: the system's desktop entries.
    static constexpr const char* startFolder = "/usr/share/applications";

private:
    void publish(std::vector<InstalledApp> apps);
    // The entry for an application at a location, named as the platform shows it.
    std::optional<InstalledApp> appAt(const std::string& bundleID,
                                      const std::optional<std::string>& location) const;
    // Adds a chosen application unless it is listed already.
    void add(const std::string& bundleID, const std::string& location);
    static void showNotAddedAlert(QWidget* window);

    Workspace& workspace_;
    std::vector<InstalledApp> apps_;
    bool refreshing_ = false;
};

} // namespace kvip
