#pragma once

#include <QJsonArray>
#include <QObject>
#include <QTemporaryDir>
#include <optional>

namespace kvip::testing {

// What KWin itself knows of its windows, read by a KWin script that this probe loads for each
// look and that calls it back on the session bus.
class KWinProbe : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "dk.kvip.test.KWinProbe")

public:
    KWinProbe();
    ~KWinProbe() override;

    // KWin's windows from the bottom of its stacking order to the top, each with app, caption,
    // pid, layer, active and x, y, width, height; none when KWin did not answer.
    std::optional<QJsonArray> windows();
    // Makes the first window of `appID` the active one, as a user's click would; then the windows.
    std::optional<QJsonArray> activate(const QString& appID);

public Q_SLOTS:
    void report(const QString& windows);

private:
    // Runs `body` as a script, followed by the report of the windows.
    std::optional<QJsonArray> run(const QString& body);

    QTemporaryDir folder_;
    std::optional<QJsonArray> reported_;
    int looks_ = 0;
};

} // namespace kvip::testing
