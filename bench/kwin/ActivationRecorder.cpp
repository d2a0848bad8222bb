/*
 * Collects window activations that a script inside KWin reports over D-Bus. The constructor
 * exports this object, writes the script to a temporary file, then has KWin load and start it;
 * each activation comes back as a call to Activated, which appends to a list in order of arrival.
 * activatedAt and last only search that list, so the caller must let the Qt event loop run for new
 * entries to appear.
 */
#include "ActivationRecorder.hpp"

#include "KWinScripting.hpp"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <nlohmann/json.hpp>

namespace kvip::bench {

using testing::javaScriptString;
using testing::kwinScriptingInterface;

namespace {

const QString recorderPath = QStringLiteral("/dk/kvip/bench/Activations");
const QString recorderInterface = QStringLiteral("dk.kvip.bench.Activations");
const QString pluginName = QStringLiteral("kvip-bench-activations");

} // namespace

ActivationRecorder::ActivationRecorder()
    : script_(QDir::temp().filePath(QStringLiteral("kvip-bench-activations-XXXXXX.js"))) {
    auto bus = QDBusConnection::sessionBus();
    // Exported before the script starts, so that its first call finds an object to answer it.
    bus.registerObject(recorderPath, recorderInterface, this,
                       QDBusConnection::ExportScriptableSlots);
    if (!script_.open())
        return;
    // The time is taken in the handler itself; String(), as callDBus types by the value.
    script_.write(QStringLiteral("workspace.windowActivated.connect((w) => callDBus(%1, %2, %3, "
                                 "'Activated', w ? String(w.desktopFileName || '') : '', "
                                 "String(Date.now())));\n")
                      .arg(javaScriptString(bus.baseService()), javaScriptString(recorderPath),
                           javaScriptString(recorderInterface))
                      .toUtf8());
    // KWin reads the script by file name, so the text must leave this process's buffer before
    // loadScript is called.
    script_.flush();
    auto kwin = kwinScriptingInterface();
    const QDBusReply<int> id =
        kwin.call(QStringLiteral("loadScript"), script_.fileName(), pluginName);
    // A valid reply alone is not enough: a negative id also means that no script was loaded, and
    // start is then skipped.
    loaded_ = id.isValid() && id.value() >= 0;
    if (loaded_)
        kwin.call(QStringLiteral("start"));
}

ActivationRecorder::~ActivationRecorder() {
    if (loaded_)
        kwinScriptingInterface().call(QStringLiteral("unloadScript"), pluginName);
    QDBusConnection::sessionBus().unregisterObject(recorderPath);
}

void ActivationRecorder::Activated(const QString& app, const QString& epochMs) {
    activations_.emplace_back(app.toStdString(), epochMs.toLongLong());
}

std::optional<std::int64_t> ActivationRecorder::activatedAt(const std::string& app,
                                                            std::int64_t afterMs) const {
    // The earliest arrival that fits wins: with (A, 100), (B, 150), (A, 200), asking for A after
    // 101 gives 200.
    for (const auto& [id, ms] : activations_)
        if (id == app && ms >= afterMs)
            return ms;
    return std::nullopt;
}

std::string ActivationRecorder::last() const {
    return activations_.empty() ? std::string() : activations_.back().first;
}

} // namespace kvip::bench
