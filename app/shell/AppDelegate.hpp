#pragma once

#include "catalog/AppCatalog.hpp"
#include "glow/CursorGlow.hpp"
#include "kvip/platform/Services.hpp"
#include "pipeline/ActionRunner.hpp"
#include "pipeline/GestureFront.hpp"
#include "pipeline/ShakeMonitor.hpp"
#include "settings/SettingsController.hpp"
#include "status/StatusController.hpp"
#include "store/AppStore.hpp"
#include "updates/UpdateController.hpp"

#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace kvip {

// Makes every long-lived component once, wires them with callbacks and re-applies the settings
// whenever they change or the computer wakes. Owns the components for the life of the process;
// every callback it installs is bound to it (boundTo).
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // `arguments` are the process's command-line arguments; only an exact "--settings" counts.
    AppDelegate(const Services& services, DefaultsDomain& defaults, QStringList arguments,
                QObject* parent = nullptr);
    ~AppDelegate() override;

    // The start-up, called once by main once the QApplication exists: builds and wires
    // everything, switches monitoring on when the detector is enabled and runs the first-launch
    // step.
    void applicationDidFinishLaunching();

    void showSettings();
    void checkUpdates();
    // The program was started again while this copy runs: show the settings window.
    void applicationShouldHandleReopen();

    AppStore* store() const { return store_.get(); }
    AppCatalog* catalog() const { return catalog_.get(); }
    SettingsController* settings() const { return settings_.get(); }
    StatusController* status() const { return status_.get(); }
    ShakeMonitor* monitor() const { return monitor_.get(); }
    ActionRunner* runner() const { return runner_.get(); }
    CursorGlow& glow() { return glow_; }
    UpdateController& updates() { return updates_; }

private:
    // The steps of applicationDidFinishLaunching, in their order.
    void makeComponents();
    void wireTrayMenu();
    void wireUpdateCheck();
    void wireDetector();
    void wireStoreAndCatalog();
    void observeWake();
    void welcome();

    void applySettings();
    SettingsController& makeSettings();
    void handleProgress(std::optional<Point> position, std::int64_t progress, bool completed);

    Services services_;
    DefaultsDomain& defaults_;
    QStringList arguments_;
    // Made at construction and kept to the end, so they outlive every component that reaches
    // them through a callback.
    CursorGlow glow_;
    UpdateController updates_;
    std::unique_ptr<AppStore> store_;
    std::unique_ptr<AppCatalog> catalog_;
    std::unique_ptr<SettingsController> settings_;
    std::unique_ptr<StatusController> status_;
    std::unique_ptr<GestureFront> front_;
    std::unique_ptr<ShakeMonitor> monitor_;
    std::unique_ptr<ActionRunner> runner_;
    std::vector<ObserverToken> workspaceObservers_;
};

} // namespace kvip
