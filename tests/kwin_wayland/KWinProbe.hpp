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

public Q_SLOTS:
    void report(const QString& windows);

private:
    QTemporaryDir folder_;
    std::optional<QJsonArray> reported_;
    int looks_ = 0;
};

} // namespace kvip::testing
