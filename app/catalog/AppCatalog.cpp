/*
 * Keeps a name-sorted list of installed applications and answers questions about it from the main
 * thread. Both the first scan and the later updates go through build, which lists and sorts on a
 * one-thread pool and posts the result back; publish and updated then store it through setApps,
 * which keeps the ID index in step. Change reports are ignored until the first scan is published,
 * and after that they are gathered into updates. Running applications are merged in only when the
 * choices are asked for, and a file picked by hand joins the list through add.
 */
#include "catalog/AppCatalog.hpp"

#include "catalog/NameOrder.hpp"
#include "lifetime/BoundTo.hpp"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <algorithm>
#include <map>
#include <set>

namespace kvip {

namespace {

// The installed list as the catalogue keeps it: one entry per ID (the first in the platform's
// precedence order) with its name as the platform shows it, sorted by name.
std::vector<InstalledApp> catalogueOf(std::vector<DesktopApplication> installed) {
    std::vector<InstalledApp> apps;
    apps.reserve(installed.size());
    std::set<std::string> seen;
    for (auto& app : installed) {
        // The insert copies the ID before the next statement moves it out. Later entries with the
        // same ID are dropped: IDs a, b, a give a, b, with the first a's name and location.
        if (seen.insert(app.appID).second) {
            apps.push_back(
                InstalledApp{std::move(app.appID), std::move(app.name), std::move(app.location)});
        }
    }
    sortByName(apps);
    return apps;
}

// Drops the folder and only the last suffix, so /x/org.demo.App.desktop gives org.demo.App.
std::string baseNameWithoutExtension(const std::string& location) {
    return QFileInfo(QString::fromStdString(location)).completeBaseName().toStdString();
}

} // namespace

AppCatalog::AppCatalog(Workspace& workspace, QObject* parent)
    : QObject(parent), workspace_(workspace) {
    // With a single thread, builds run one after another, so a scan and an update never read the
    // workspace at the same time.
    builds_.setMaxThreadCount(1);
    builds_.setExpiryTimeout(-1);
    changes_ =
        workspace_.observeApplicationChanges(boundTo(this, [this] { applicationsChanged(); }));
}

AppCatalog::~AppCatalog() {
    // Unregistering comes before the wait, so that no further change report asks for a build while
    // the pool drains.
    workspace_.removeObserver(changes_);
    // A build still reading the workspace ends before the workspace may go.
    builds_.waitForDone();
}

void AppCatalog::refresh() {
    if (refreshing_) {
        return;
    }
    // Stays set until publish, so calls made during a scan are dropped rather than queued.
    refreshing_ = true;
    build([](Workspace& workspace) { return workspace.installedApplications(); },
          [](AppCatalog& catalog, std::vector<InstalledApp> apps) {
              catalog.publish(std::move(apps));
          });
}

void AppCatalog::build(std::function<std::vector<DesktopApplication>(Workspace&)> list,
                       std::function<void(AppCatalog&, std::vector<InstalledApp>)> done) {
    // Listing and sorting read every desktop entry; it never runs on the main thread and never
    // touches the catalogue, which it reaches only through a bound callback back on the main
    // thread.
    auto finish = boundTo(this, [this, done = std::move(done)](std::vector<InstalledApp>& apps) {
        done(*this, std::move(apps));
    });
    Workspace* workspace = &workspace_;
    // The task holds the workspace by pointer and the catalogue only through finish, so the
    // workspace must outlive every build; the destructor's wait ensures that.
    builds_.start([finish, workspace, list = std::move(list)] {
        auto apps = catalogueOf(list(*workspace));
        // Queued to the application object, so finish runs from the main event loop. The lambda is
        // mutable because finish moves the list out of its capture.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [finish, apps = std::move(apps)]() mutable { finish(apps); }, Qt::QueuedConnection);
    });
}

void AppCatalog::publish(std::vector<InstalledApp> apps) {
    setApps(std::move(apps));
    // Both flags change before onRefresh runs, so a listener sees the finished state and may call
    // refresh again.
    refreshing_ = false;
    filled_ = true;
    if (onRefresh) {
        onRefresh();
    }
}

void AppCatalog::applicationsChanged() {
    if (!filled_) {
        return; // the first scan, when the window opens, reads the list as it is then
    }
    if (updating_) {
        // The running build may have read the list before this change, so the report is remembered
        // and updated starts another round. Any number of reports during one build lead to a
        // single extra update.
        changedAgain_ = true;
        return;
    }
    if (!updateQueued_) {
        // Reports made in the same turn of the event loop make one update.
        updateQueued_ = true;
        QMetaObject::invokeMethod(this, &AppCatalog::update, Qt::QueuedConnection);
    }
}

void AppCatalog::update() {
    updateQueued_ = false;
    // The flags are set before the build starts, so a report from here on counts as newer than the
    // list being read.
    updating_ = true;
    changedAgain_ = false;
    build([](Workspace& workspace) { return workspace.knownApplications(); },
          [](AppCatalog& catalog, std::vector<InstalledApp> apps) {
              catalog.updated(std::move(apps));
          });
}

void AppCatalog::updated(std::vector<InstalledApp> apps) {
    // Must be cleared before applicationsChanged, which would otherwise only set changedAgain_
    // again and queue nothing.
    updating_ = false;
    if (changedAgain_) {
        applicationsChanged();
    }
    // Both lists are sorted the same way, so a plain comparison shows whether an ID, name,
    // location or position differs. Equal lists leave the index alone and do not notify.
    if (apps == apps_) {
        return;
    }
    setApps(std::move(apps));
    if (onRefresh) {
        onRefresh();
    }
}

// The one place that replaces apps_, so positions_ always describes the current order. Any
// reordering of apps_ has to pass through here.
void AppCatalog::setApps(std::vector<InstalledApp> apps) {
    apps_ = std::move(apps);
    positions_.clear();
    positions_.reserve(apps_.size());
    for (std::size_t i = 0; i < apps_.size(); ++i) {
        positions_.emplace(apps_[i].appID, i);
    }
}

std::optional<InstalledApp> AppCatalog::app(const std::string& appID) const {
    if (const auto found = positions_.find(appID); found != positions_.end()) {
        return apps_[found->second];
    }
    // An unlisted ID is looked up in the workspace instead; the answer is empty when that finds no
    // location.
    return appAt(appID, workspace_.urlForApplication(appID));
}

std::optional<InstalledApp> AppCatalog::appAt(const std::string& appID,
                                              const std::optional<std::string>& location) const {
    if (!location) {
        return std::nullopt;
    }
    return InstalledApp{appID, workspace_.displayName(*location), *location};
}

std::vector<InstalledApp> AppCatalog::selectableApps() const {
    std::map<std::string, InstalledApp> byID;
    for (const auto& app : apps_) {
        byID.emplace(app.appID, app);
    }
    for (const auto& running : workspace_.runningApplications()) {
        if (!running.appID || !running.location) {
            continue;
        }
        auto name = running.localizedName.value_or(baseNameWithoutExtension(*running.location));
        // A running application replaces the installed entry with its ID: an installed x named Foo
        // that runs as Bar is offered once, as Bar, at the running location.
        byID.insert_or_assign(*running.appID,
                              InstalledApp{*running.appID, name, *running.location});
    }
    std::vector<InstalledApp> merged;
    merged.reserve(byID.size());
    for (auto& [id, app] : byID) {
        merged.push_back(std::move(app));
    }
    // The map leaves the entries in ID order, so they are sorted by name again.
    sortByName(merged);
    return merged;
}

void AppCatalog::chooseOther(QWidget* window,
                             std::function<void(std::optional<std::string>)> completion) {
    auto* dialog =
        new QFileDialog(window, QStringLiteral("Vælg en app"), QString::fromUtf8(startFolder),
                        QStringLiteral("Apps (*.desktop)"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);

    // The dialog belongs to the window and not to the catalogue, so adding goes through a bound
    // callback.
    auto add = boundTo(this, [this](const std::string& appID, const std::string& location) {
        this->add(appID, location);
    });
    Workspace* workspace = &workspace_;
    // The alert opens over the window while it lives, on its own otherwise.
    QPointer<QWidget> owner(window);
    QObject::connect(
        dialog, &QFileDialog::finished, dialog,
        [dialog, add, workspace, owner, completion = std::move(completion)](int result) {
            const auto files = dialog->selectedFiles();
            // finished also fires on cancel; each path through this handler calls completion
            // exactly once.
            if (result != QDialog::Accepted || files.isEmpty()) {
                completion(std::nullopt);
                return;
            }
            const auto path = files.first().toStdString();
            const auto appID = workspace->applicationIDForFile(path);
            if (!appID) {
                showNotAddedAlert(owner);
                completion(std::nullopt);
                return;
            }
            // Added before completion runs, so the receiver already finds the ID in the list.
            add(*appID, path);
            completion(appID);
        });
    // Returns at once; the answer arrives later through finished.
    dialog->open();
}

void AppCatalog::add(const std::string& appID, const std::string& location) {
    if (positions_.contains(appID)) {
        return;
    }
    std::vector<InstalledApp> apps = apps_;
    // appAt is empty only without a location, and one is always passed here, so the result can be
    // dereferenced.
    apps.push_back(*appAt(appID, location));
    sortByName(apps);
    setApps(std::move(apps));
}

void AppCatalog::showNotAddedAlert(QWidget* window) {
    auto* alert =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Kvip AI"),
                        QStringLiteral("Appen kunne ikke tilføjes"), QMessageBox::Ok, window);
    alert->setInformativeText(QStringLiteral("Vælg en app (.desktop-fil) med et gyldigt app-ID."));
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}

} // namespace kvip
