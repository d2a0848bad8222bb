#pragma once

// A stand-in KWin on a private session bus: a connection of its own, served by a thread of its
// own, that owns org.kde.KWin with a scripting object (org.kde.kwin.Scripting at /Scripting,
// org.kde.kwin.Script at /Scripting/Script<N>) that records what it is asked and, as KWin does,
// refuses to load a plugin name twice. From the same connection it calls the program as the
// script would, so that the caller is the owner of org.kde.KWin; a second connection calls as
// a stranger. Calls are asynchronous (the program answers on the test's main thread): each
// gives a number, and its reply arrives under that number.

#include <QDBusMessage>
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <QVariantList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace kvip::testing {

class FakeKWin {
public:
    // Starts with these plugin names loaded (a crashed program's leftover).
    explicit FakeKWin(std::set<QString> loaded = {});
    ~FakeKWin();

    // KWin restarted: the old connection goes, a new one takes the name (nothing loaded).
    void restart();
    QString uniqueName() const;

    // The scripting calls so far, as "unloadScript kvip-ai", "loadScript PATH kvip-ai",
    // "run /Scripting/Script1".
    QStringList scriptingCalls() const;
    std::set<QString> loaded() const;

    // Calls the program's method as the script (from KWin's connection) or as a stranger.
    int call(const QString& method, const QVariantList& arguments = {});
    int callAsStranger(const QString& method, const QVariantList& arguments = {});
    std::optional<QDBusMessage> reply(int call) const;
    // While set, each Poll answer that asks for listWindows is answered with Windows
    // {"serial": N, "windows": WINDOWS} and a new Poll.
    void answerListWindows(const QString& windowsJson);

private:
    class Scripting;
    int callFrom(const QString& connection, const QString& method, const QVariantList& arguments);
    void connectKWin();
    void onOwnThread(const std::function<void()>& work) const;

    QThread thread_;
    std::unique_ptr<QObject> worker_; // lives on thread_
    std::unique_ptr<Scripting> scripting_;
    QString kwinConnection_;
    QString strangerConnection_;
    int generation_ = 0;
    mutable QMutex mutex_;
    QStringList calls_;
    std::set<QString> loaded_;
    int nextScript_ = 1;
    int nextCall_ = 0;
    std::map<int, QDBusMessage> replies_;
    std::optional<QString> windows_;
};

} // namespace kvip::testing
