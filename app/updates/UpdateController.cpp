#include "updates/UpdateController.hpp"

#include "lifetime/BoundTo.hpp"
#include "updates/BuildNumber.hpp"
#include "updates/FeedRequest.hpp"

namespace kvip {

UpdateController::UpdateController(Workspace& workspace, UpdateServer server, QObject* parent)
    : QObject(parent), presentAlert(presentAlertModally), workspace_(workspace),
      server_(std::move(server)), build_(parseBuildNumber(KVIP_BUILD_NUMBER)) {}

UpdateController::~UpdateController() = default;

QString UpdateController::version() {
    static const QString installed = QStringLiteral(KVIP_VERSION);
    return installed;
}

QUrl UpdateController::feedURL() const {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(server_.host);
    url.setPort(server_.port);
    url.setPath(QStringLiteral("/updates.json"));
    return url;
}

QUrl UpdateController::downloadPage() const {
    auto url = feedURL();
    url.setPath(QStringLiteral("/"));
    url.setFragment(QStringLiteral("download"));
    return url;
}

void UpdateController::check() {
    if (checking_) {
        return;
    }
    setChecking(true);
    // The request is this controller's child and is torn down with it; its report is bound to
    // the controller all the same, like every callback into a component.
    new FeedRequest(server_, feedURL(),
                    boundTo(this, [this](const std::optional<QByteArray>& body) { answer(body); }),
                    this);
}

void UpdateController::setChecking(bool checking) {
    checking_ = checking;
    if (onCheckingChanged) {
        onCheckingChanged(checking);
    }
}

void UpdateController::answer(const std::optional<QByteArray>& body) {
    // Reported before any alert, so the menu and the window are idle while it is open.
    setChecking(false);

    std::optional<AppRelease> release;
    if (body) {
        release = AppRelease::decode(std::string_view(body->constData(), body->size()));
    }
    if (!release || !release->isValid()) {
        presentAlert(UpdateAlert::failure(server_.host));
        return;
    }
    const auto installed = version();
    if (!release->isNewer(installed.toStdString(), build_)) {
        presentAlert(UpdateAlert::upToDate(installed));
        return;
    }
    if (presentAlert(UpdateAlert::release(*release, installed, server_.host)) == 0) {
        workspace_.openURL(downloadPage().toString().toStdString());
    }
}

} // namespace kvip
