#include "TestClient.hpp"

#include <QProcessEnvironment>

namespace kvip::testing {

TestClient::TestClient(const QString& appID, const QString& activationToken) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
    if (!activationToken.isEmpty())
        environment.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), activationToken);
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral("foot"), {QStringLiteral("--app-id"), appID,
                                            QStringLiteral("sleep"), QStringLiteral("600")});
    process_.waitForStarted();
}

TestClient::~TestClient() {
    process_.terminate();
    if (!process_.waitForFinished(5000))
        process_.kill();
    process_.waitForFinished();
}

std::optional<QJsonObject> windowOfApp(KWinProbe& probe, const QString& appID) {
    if (const auto windows = probe.windows())
        for (const auto& window : *windows)
            if (window.toObject().value(QStringLiteral("app")).toString() == appID)
                return window.toObject();
    return std::nullopt;
}

} // namespace kvip::testing
