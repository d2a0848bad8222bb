/*
 * Builds the program's components, connects them through callbacks and passes the stored settings
 * on to them. Pointer progress goes from the monitor through handleProgress() to the front tracker
 * and the glow, while a finished shake goes to the runner with the app the tracker holds. A change
 * in the store or a wake leads back to applySettings(). The settings window is made when first
 * needed, so code that updates it tests settings_ first. makeComponents() has to run before the
 * wiring, which dereferences what it makes.
 */
#include "shell/AppDelegate.hpp"

#include "kvip/core/ShakeDecision.hpp"
#include "lifetime/BoundTo.hpp"

namespace kvip {

AppDelegate::AppDelegate(const Services& services, DefaultsDomain& defaults, QStringList arguments,
                         QObject* parent)
    : QObject(parent), services_(services), defaults_(defaults), arguments_(std::move(arguments)),
      glow_(*services.clock, *services.workspace, *services.glowOverlay),
      updates_(*services.workspace) {}

AppDelegate::~AppDelegate() {
    // The wake observation ends first and each component goes before the store it holds, so
    // nothing calls into a half-destroyed delegate.
    for (const ObserverToken& token : workspaceObservers_) {
        services_.workspace->removeObserver(token);
    }
    runner_.reset();
    monitor_.reset();
    front_.reset();
    status_.reset();
    settings_.reset();
    catalog_.reset();
    store_.reset();
}

// The callbacks are in place before the settings are first applied, and welcome() comes after
// both, so a store change it causes finds everything connected. On a first launch with
// "--settings" show() runs twice on the same window.
void AppDelegate::applicationDidFinishLaunching() {
    makeComponents();
    wireTrayMenu();
    wireUpdateCheck();
    wireDetector();
    wireStoreAndCatalog();
    applySettings();
    observeWake();
    if (store_->firstLaunch()) {
        welcome();
    }
    if (arguments_.contains(QStringLiteral("--settings"))) {
        makeSettings().show();
    }
}

// The store and the catalogue come first because the later constructors take references to them.
void AppDelegate::makeComponents() {
    store_ = std::make_unique<AppStore>(defaults_, *services_.workspace, *services_.loginItem);
    catalog_ = std::make_unique<AppCatalog>(*services_.workspace);
    status_ = std::make_unique<StatusController>(*store_, *catalog_, *services_.workspace,
                                                 *services_.layout, *services_.log,
                                                 services_.trayProbe, services_.statusPanel);
    front_ = std::make_unique<GestureFront>(*services_.workspace, *store_);
    monitor_ = std::make_unique<ShakeMonitor>(*services_.pointer);
    runner_ = std::make_unique<ActionRunner>(*store_, *services_.workspace, *services_.keys,
                                             *services_.log);
}

// A tray utility on Linux has no application menu: the settings window carries the quit and
// settings shortcuts, and the update check is in the tray menu and the General tab.
void AppDelegate::wireTrayMenu() {
    status_->showSettings = boundTo(this, [this] { showSettings(); });
    status_->checkUpdates = boundTo(this, [this] { checkUpdates(); });
}

void AppDelegate::wireUpdateCheck() {
    updates_.onCheckingChanged = boundTo(this, [this](bool checking) {
        // The flag is kept in status_ even when no settings window exists; makeSettings() reads it
        // from there, so a window opened during a check starts in the right state.
        status_->checkingUpdates = checking;
        status_->update();
        if (settings_) {
            settings_->general().setCheckingUpdates(checking);
        }
    });
}

void AppDelegate::wireDetector() {
    monitor_->onProgress =
        boundTo(this, [this](std::optional<Point> position, std::int64_t progress, bool completed) {
            handleProgress(position, progress, completed);
        });
    // The app is read when the shake fires, from the tracker that handleProgress() keeps up to
    // date.
    monitor_->onShake = boundTo(this, [this](std::uint64_t modifierFlags) {
        runner_->handleShake(modifierFlags, front_->appID());
    });
}

void AppDelegate::wireStoreAndCatalog() {
    store_->onChange = boundTo(this, [this] { applySettings(); });
    catalog_->onRefresh = boundTo(this, [this] {
        status_->update();
        if (settings_) {
            settings_->refreshCatalog();
        }
    });
}

void AppDelegate::observeWake() {
    workspaceObservers_.push_back(
        services_.workspace->observeWake(boundTo(this, [this] { applySettings(); })));
}

// The first start switches launch at login on and opens the settings window.
void AppDelegate::welcome() {
    if (const std::optional<PlatformError> error = store_->setLaunchAtLogin(true)) {
        const QString description = QString::fromStdString(error->localizedDescription);
        // makeSettings() creates the window here if needed, so the error is already set when
        // show() builds the content.
        makeSettings().general().setLoginError(
            QStringLiteral("Start ved login kunne ikke aktiveres: ") + description);
        services_.log->log("Kvip AI: login item: " + error->localizedDescription);
    }
    makeSettings().show();
}

void AppDelegate::showSettings() {
    makeSettings().show();
}

void AppDelegate::checkUpdates() {
    updates_.check();
}

void AppDelegate::applicationShouldHandleReopen() {
    makeSettings().show();
}

// Reads everything afresh from the store, so it can be run again at any time, whichever setting
// changed.
void AppDelegate::applySettings() {
    glow_.setColor(store_->glowColor());
    monitor_->configure(store_->enabled(),
                        ShakeParameters{store_->minDistance(), store_->minSpeed()},
                        store_->timeWindow());
    // Turning off either the detector or the glow also takes down a glow that is on screen now.
    if (!store_->enabled() || !store_->glowEnabled()) {
        glow_.hide();
    }
    status_->update();
    if (settings_) {
        settings_->refreshState();
    }
}

// Creates and wires the window on the first call and returns the same one afterwards. It needs
// status_, the store and the catalogue, so it can't run before makeComponents().
SettingsController& AppDelegate::makeSettings() {
    if (settings_) {
        return *settings_;
    }
    settings_ = std::make_unique<SettingsController>(*store_, *catalog_, defaults_,
                                                     *services_.workspace, *services_.keys,
                                                     *services_.layout, *services_.loginItem);
    GeneralTab& general = settings_->general();
    general.checkUpdates = boundTo(this, [this] { checkUpdates(); });
    general.setCheckingUpdates(status_->checkingUpdates);
    general.previewGlow = boundTo(this, [this] {
        // Tested at each request, since the setting can change while the window lives.
        if (store_->glowEnabled()) {
            glow_.preview();
        }
    });
    return *settings_;
}

void AppDelegate::handleProgress(std::optional<Point> position, std::int64_t progress,
                                 bool completed) {
    // The tracker is told first, also when there is no position, because the refusal test below
    // asks it for the current app.
    front_->follow(position, progress, completed);
    if (!position) {
        glow_.hide();
        return;
    }
    // shakeRefusal() gives an empty result when the shake is allowed, hence the negation.
    if (store_->glowEnabled() &&
        !shakeRefusal(store_->enabled(), front_->appID(), store_->ignoredAppIDs())) {
        if (completed) {
            glow_.hide();
        } else if (progress >= 1) {
            // A gesture reporting progress 0, 1, 2 and then completion leaves the glow hidden,
            // pulses it twice and hides it at the end.
            glow_.pulse();
        } else if (!glow_.previewing()) {
            // Progress below 1 comes with ordinary pointer movement too, so a running preview is
            // spared here; without the test it would vanish at the next move.
            glow_.hide();
        }
        return;
    }
    glow_.hide();
}

} // namespace kvip
