#pragma once

// KWin notes each window activation with its own clock: a test-only KWin script, loaded for the
// recorder's life, calls this object with the app id and KWin's time (Date.now(), ms since the
// epoch) at once, so that the time does not depend on when this program reads its bus.

#include <QObject>
#include <QString>
#include <QTemporaryFile>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kvip::bench {

class ActivationRecorder : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "dk.kvip.bench.Activations")

public:
    ActivationRecorder();
    ~ActivationRecorder() override;
    // Whether KWin runs the recording script.
    bool recording() const { return loaded_; }

    // The first time at or after `afterMs` (epoch ms) that `app` became active.
    std::optional<std::int64_t> activatedAt(const std::string& app, std::int64_t afterMs) const;
    // The app id of the window activated last; "" when none was.
    std::string last() const;

public Q_SLOTS:
    Q_SCRIPTABLE void Activated(const QString& app, const QString& epochMs);

private:
    std::vector<std::pair<std::string, std::int64_t>> activations_;
    QTemporaryFile script_;
    bool loaded_ = false;
};

} // namespace kvip::bench
