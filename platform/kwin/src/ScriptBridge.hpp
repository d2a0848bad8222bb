#pragma once

#include "KWinOwner.hpp"
#include "ScriptWire.hpp"
#include "kvip/platform/SystemLog.hpp"

#include <QDBusContext>
#include <QDBusMessage>
#include <QJsonArray>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <optional>
#include <vector>

namespace kvip::kwin {

// The program's end of its link with the KWin script: the object the script calls
// (dk.kvip.KvipAI.KWin1, exported through the adaptor Qt generates from its description) and the
// bus name it calls. Only the connection that owns org.kde.KWin now may call; any other caller
// gets an AccessDenied error, and the first refusal is logged. The script counts as present from
// its Hello until KWin's name changes owner. Requests wait for the script's next Poll, which the
// bridge holds until it has one, or answers with none after `renewal`, so that a still pointer
// costs one round trip per renewal period. Main thread only.
class ScriptBridge : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    ScriptBridge(KWinOwner& kwin, SystemLog& log, std::chrono::milliseconds renewal,
                 QObject* parent = nullptr);
    ~ScriptBridge() override;

    // Whether the bridge got its bus name and object path.
    bool serving() const { return serving_; }
    bool scriptPresent() const { return present_; }
    // Sends `request` with the answer to the script's next Poll; false (and nothing sent) while
    // the script is not present.
    bool request(const QJsonObject& request);
    // A number for a request whose answer must be told from others'.
    std::uint64_t nextSerial() { return ++serial_; }

    // The interface's methods, as the adaptor calls them.
    void Hello(const QString& script);
    QString Poll();
    void PointerSamples(const QString& samples);
    void FrontApp(const QString& app);
    void Activated(const QString& outcome);
    void Windows(const QString& list);

Q_SIGNALS:
    // The script said Hello: it runs and waits for requests (again).
    void scriptStarted();
    // KWin went away or was restarted: the script it ran is gone with it.
    void scriptGone();
    void pointerSamples(const std::vector<kvip::kwin::ScriptSample>& samples);
    void frontAppChanged(const QString& app);
    void activated(const kvip::kwin::Activation& outcome);
    void windowsListed(const kvip::kwin::WindowList& list);

private:
    // Whether the call being served comes from KWin; refuses it otherwise.
    bool fromKWin();
    // Refuses the call being served: it did not have the form the interface gives it.
    void refuseMalformed(const char* method);
    void answerPoll();
    void kwinChanged();

    KWinOwner& kwin_;
    SystemLog& log_;
    bool serving_ = false;
    bool present_ = false;
    bool refusalLogged_ = false;
    std::uint64_t serial_ = 0;
    std::optional<QDBusMessage> heldPoll_;
    QJsonArray pending_;
    QTimer renewal_;
};

} // namespace kvip::kwin
