#pragma once

#include "KWinProbe.hpp"

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <optional>

namespace kvip::testing {

// A Wayland terminal (foot) with a known app id, stopped with the test.
class TestClient {
public:
    // `activationToken`: passed as XDG_ACTIVATION_TOKEN, as a launcher does.
    explicit TestClient(const QString& appID, const QString& activationToken = {});
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    bool started() const { return process_.state() != QProcess::NotRunning; }

private:
    QProcess process_;
};

// The first of KWin's windows with this app id, as the probe sees them now.
std::optional<QJsonObject> windowOfApp(KWinProbe& probe, const QString& appID);

} // namespace kvip::testing
