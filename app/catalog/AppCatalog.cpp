#include "catalog/AppCatalog.hpp"

#include "catalog/NameOrder.hpp"
#include "lifetime/BoundTo.hpp"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QThreadPool>
#include <algorithm>
#include <map>
#include <set>

namespace kvip {

namespace {

// The installed list as the catalogue keeps it: display names without ".app", one entry per ID
// (the first in the platform's precedence order), sorted by name.
std::vector<InstalledApp> catalogueOf(std::vector<DesktopApplication> installed) {
    std::vector<InstalledApp> apps;
    apps.reserve(installed.size());
    std::set<std::string> seen;
    for (auto& app : installed) {
        if (seen.insert(app.bundleID).second) {
            apps.push_back(InstalledApp{std::move(app.bundleID),
                                        displayNameWithoutExtension(std::move(app.name)),
                                        std::move(app.location)});
        }
    }
    sortByName(apps);
    return apps;
}

std::string baseNameWithoutExtension(const std::string& location) {
    return QFileInfo(QString::fromStdString(location)).completeBaseName().toStdString();
}

} // namespace

AppCatalog::AppCatalog(Workspace& workspace, QObject* parent)
    : QObject(parent), workspace_(workspace) {}

AppCatalog::~AppCatalog() = default;

void AppCatalog::refresh() {
    if (refreshing_) {
        return;
    }
    refreshing_ = true;
    // The scan reads every desktop entry; it never runs on the main thread and never touches
    // the catalogue, which it reaches only through a bound callback back on the main thread.
    auto publish =
        boundTo(this, [this](std::vector<InstalledApp>& apps) { this->publish(std::move(apps)); });
    Workspace* workspace = &workspace_;
    QThreadPool::globalInstance()->start([publish, workspace] {
        auto apps = catalogueOf(workspace->installedApplications());
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [publish, apps = std::move(apps)]() mutable { publish(apps); }, Qt::QueuedConnection);
    });
}

void AppCatalog::publish(std::vector<InstalledApp> apps) {
    apps_ = std::move(apps);
    refreshing_ = false;
    if (onRefresh) {
        onRefresh();
    }
}

std::optional<InstalledApp> AppCatalog::app(const std::string& bundleID) const {
    auto found = std::find_if(apps_.begin(), apps_.end(),
                              [&](const InstalledApp& app) { return app.bundleID == bundleID; });
    if (found != apps_.end()) {
        return *found;
    }
    return appAt(bundleID, workspace_.urlForApplication(bundleID));
}

std::optional<InstalledApp> AppCatalog::appAt(const std::string& bundleID,
                                              const std::optional<std::string>& location) const {
    if (!location) {
        return std::nullopt;
    }
    return InstalledApp{bundleID, displayNameWithoutExtension(workspace_.displayName(*location)),
                        *location};
}

std::vector<InstalledApp> AppCatalog::selectableApps() const {
    std::map<std::string, InstalledApp> byID;
    for (const auto& app : apps_) {
        byID.emplace(app.bundleID, app);
    }
    for (const auto& running : workspace_.runningApplications()) {
        if (!running.bundleIdentifier || !running.bundleURL ||
            running.activationPolicy != ActivationPolicy::regular) {
            continue;
        }
        auto name = running.localizedName.value_or(baseNameWithoutExtension(*running.bundleURL));
        byID.insert_or_assign(*running.bundleIdentifier,
                              InstalledApp{*running.bundleIdentifier, name, *running.bundleURL});
    }
    std::vector<InstalledApp> merged;
    merged.reserve(byID.size());
    for (auto& [id, app] : byID) {
        merged.push_back(std::move(app));
    }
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

    auto add = boundTo(this, [this](const std::string& bundleID, const std::string& location) {
        this->add(bundleID, location);
    });
    Workspace* workspace = &workspace_;
    // The alert opens over the window while it lives, on its own otherwise.
    QPointer<QWidget> owner(window);
    QObject::connect(
        dialog, &QFileDialog::finished, dialog,
        [dialog, add, workspace, owner, completion = std::move(completion)](int result) {
            const auto files = dialog->selectedFiles();
            if (result != QDialog::Accepted || files.isEmpty()) {
                completion(std::nullopt);
                return;
            }
            const auto path = files.first().toStdString();
            const auto bundleID = workspace->applicationIDForFile(path);
            if (!bundleID) {
                showNotAddedAlert(owner);
                completion(std::nullopt);
                return;
            }
            add(*bundleID, path);
            completion(bundleID);
        });
    dialog->open();
}

void AppCatalog::add(const std::string& bundleID, const std::string& location) {
    const bool listed = std::any_of(apps_.begin(), apps_.end(), [&](const InstalledApp& app) {
        return app.bundleID == bundleID;
    });
    if (listed) {
        return;
    }
    apps_.push_back(*appAt(bundleID, location));
    sortByName(apps_);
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
