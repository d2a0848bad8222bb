#pragma once

#include <QProcess>
#include <string>

namespace kvip::testing {

// The app ids of the tests' clients: one in front, one the program launches.
inline const std::string frontApp = "kvip-test-front";
inline const std::string launchedApp = "kvip-test-launched";

// A Wayland terminal (foot) with a known app id, stopped with the test.
class TestClient {
public:
    // `activationToken`: passed as XDG_ACTIVATION_TOKEN, as a launcher does.
    explicit TestClient(const std::string& appID, const std::string& activationToken = {});
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    bool started() const { return process_.state() != QProcess::NotRunning; }

private:
    QProcess process_;
};

} // namespace kvip::testing
