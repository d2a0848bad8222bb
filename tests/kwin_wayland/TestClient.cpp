/*
 * Runs foot as a child process with a chosen app id and, if given, an activation token; the
 * destructor ends it.
 */
#include "TestClient.hpp"

#include <QProcessEnvironment>

namespace kvip::testing {

TestClient::TestClient(const std::string& appID, const std::string& activationToken) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A token inherited from the test's own environment would otherwise reach a client meant to
    // have none.
    environment.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
    if (!activationToken.empty())
        environment.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"),
                           QString::fromStdString(activationToken));
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral("foot"),
                   {QStringLiteral("--app-id"), QString::fromStdString(appID),
                    QStringLiteral("sleep"), QStringLiteral("600")});
    process_.waitForStarted();
}

TestClient::~TestClient() {
    // Asks politely, kills after five seconds, then waits so that no child outlives the object.
    process_.terminate();
    if (!process_.waitForFinished(5000))
        process_.kill();
    process_.waitForFinished();
}

} // namespace kvip::testing
