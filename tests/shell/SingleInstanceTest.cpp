/*
 * Checks how copies of a program that share a directory settle which one runs. acquire() decides
 * the role through a lock file, the primary then calls listen() on a socket, and a secondary calls
 * requestShow() to make the primary's onShowRequest run. The tests play both copies inside one
 * process, except where a child has to be killed. Several first leave something unsuitable at the
 * lock or socket path. The last one covers privateDirectory(), which picks a folder or reports why
 * there is none.
 */
#include "shell/SingleInstance.hpp"

#include "kvip/platform/ProcessLock.hpp"
#include "kvip/testsupport/Wait.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using kvip::SingleInstance;
using Role = SingleInstance::Role;
using kvip::testing::waitUntil;

namespace {

// Runs a blocking request on another thread while this one serves the event loop, as two
// processes would.
bool requestShowWhileServing(const QString& directory, int timeoutMs = 5000) {
    auto request = std::async(std::launch::async, [directory, timeoutMs] {
        SingleInstance second(directory);
        // False covers both a wrong role and an unanswered request: the second copy must find the
        // lock taken before it asks.
        return second.acquire() == Role::secondary && second.requestShow(timeoutMs);
    });
    // A zero wait only looks whether the result is there, so each round goes straight back to
    // serving events. A longer wait here would stall the primary that has to answer.
    const bool answered = waitUntil([&] {
        return request.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
    });
    // get() runs only once the result is ready. If the wait gives up, the answer is false, but a
    // future from std::async still blocks in its destructor until the worker ends.
    return answered && request.get();
}

// Takes Qt's permission bits, not a chmod mode: one hex digit each for owner, current user, group
// and others, so 0x7000 is everything for the owner.
QFileDevice::Permissions mode(int bits) {
    return QFileDevice::Permissions::fromInt(bits);
}

} // namespace

// Both copies live in this process, so the lock has to conflict between two objects of one
// process, not only between processes.
TEST(SingleInstance, SecondCopyAsksTheFirstToShowItsSettings) {
    QTemporaryDir directory;
    SingleInstance first(directory.path());
    int shows = 0;
    first.onShowRequest = [&] { ++shows; };
    ASSERT_EQ(first.acquire(), Role::primary);
    ASSERT_TRUE(first.listen());

    EXPECT_TRUE(requestShowWhileServing(directory.path()));
    EXPECT_TRUE(requestShowWhileServing(directory.path()));
    // Two requests must give two calls: the primary has to go on listening after its first client.
    EXPECT_EQ(shows, 2);
}

TEST(SingleInstance, RequestFailsWhenTheLockHolderNeverListens) {
    QTemporaryDir directory;
    // The lock is taken directly, under the file name SingleInstance uses, which gives a holder
    // without a socket. With another name the second copy would become primary and the ASSERT
    // below would stop the test.
    kvip::ProcessLock holder;
    ASSERT_EQ(holder.tryLock(directory.filePath("kvip-ai.lock")),
              kvip::ProcessLock::Outcome::locked);
    SingleInstance second(directory.path());
    ASSERT_EQ(second.acquire(), Role::secondary);
    EXPECT_FALSE(second.requestShow(300));
}

TEST(SingleInstance, TakesOverFromACopyKilledHard) {
    QTemporaryDir directory;
    QProcess killed;
    // The child is this same test executable. It prints "ready" only after acquire() and listen()
    // have succeeded, so once that line is read both the lock and the socket are in place.
    killed.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--hold-lock"), directory.path()});
    ASSERT_TRUE(killed.waitForReadyRead(10000));
    ASSERT_EQ(killed.readLine().trimmed(), "ready");
    {
        SingleInstance whileAlive(directory.path());
        EXPECT_EQ(whileAlive.acquire(), Role::secondary);
    }
    killed.kill(); // SIGKILL: the lock file and the socket stay behind
    // The lock is let go when the process ends, so its end must be awaited before the successor
    // tries.
    ASSERT_TRUE(killed.waitForFinished(10000));
    // Confirms the premise: without a stale socket, the listen() below would prove nothing about
    // taking over.
    ASSERT_TRUE(QFileInfo::exists(directory.path() + "/kvip-ai.socket"));

    SingleInstance successor(directory.path());
    int shows = 0;
    successor.onShowRequest = [&] { ++shows; };
    ASSERT_EQ(successor.acquire(), Role::primary);
    ASSERT_TRUE(successor.listen());
    EXPECT_TRUE(requestShowWhileServing(directory.path()));
    EXPECT_EQ(shows, 1);
}

TEST(SingleInstance, WhateverTheLockFileHoldsItIsNoOnesWithoutALiveHolder) {
    // The garbage starts with a NUL byte, so its length of 15 is given explicitly; repeated 20
    // times it makes 300 bytes. Every row expects the same roles, because only a held lock counts,
    // not the text in the file.
    const std::pair<const char*, QByteArray> contents[] = {
        {"empty", {}},
        {"garbage", QByteArray("\x00\xff\x17 not a lock\n", 15).repeated(20)},
        {"another host", "4242\nkvip-ai\nsome-other-machine\n"},
    };
    for (const auto& [name, content] : contents) {
        QTemporaryDir directory;
        QFile lock(directory.filePath("kvip-ai.lock"));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(content);
        lock.close();
        SingleInstance first(directory.path());
        EXPECT_EQ(first.acquire(), Role::primary) << name;
        // The first copy is still in scope and holds the lock, so the same file now turns the
        // second one away.
        SingleInstance second(directory.path());
        EXPECT_EQ(second.acquire(), Role::secondary) << name;
    }
}

TEST(SingleInstance, WithoutALockFileItRunsUnguardedAndSaysWhichPathToDelete) {
    const std::pair<const char*, std::function<void(const QString& path)>> leftovers[] = {
        {"a folder", [](const QString& path) { QDir().mkdir(path); }},
        {"a link", [](const QString& path) { QFile::link(path + ".target", path); }},
        {"a FIFO", [](const QString& path) { ::mkfifo(QFile::encodeName(path), 0600); }},
    };
    for (const auto& [name, make] : leftovers) {
        QTemporaryDir directory;
        SingleInstance first(directory.path());
        make(first.lockPath());
        QString error;
        // The role is primary even though nothing was locked, so a caller learns of the missing
        // guard from the error text and not from the role.
        EXPECT_EQ(first.acquire(&error), Role::primary) << name;
        // Only the start and the end of the message are compared; the reason between the
        // parentheses may differ from one leftover to the next.
        EXPECT_TRUE(error.startsWith("kan ikke låse " + first.lockPath() + " ("))
            << name << ": " << error.toStdString();
        EXPECT_TRUE(error.endsWith("; slet den, og start Kvip AI igen")) << name;
        // Without the lock, whatever is at the socket path may be a live copy's.
        EXPECT_FALSE(first.listen()) << name;
    }
}

TEST(SingleInstance, ClearsWhatLiesAtTheSocketPathOrNamesIt) {
    struct Leftover {
        const char* name;
        std::function<void(const QString& path)> make;
        // Also the expected result of listen(): a folder with contents must be left alone and
        // named in the error.
        bool removable;
    };
    const Leftover leftovers[] = {
        {"an empty folder", [](const QString& path) { QDir().mkdir(path); }, true},
        {"a dangling link",
         [](const QString& path) { QFile::link(path + ".nowhere/socket", path); }, true},
        {"a regular file",
         [](const QString& path) {
             QFile file(path);
             file.open(QIODevice::WriteOnly);
         },
         true},
        {"a folder with something in it",
         [](const QString& path) { QDir().mkpath(path + "/inside"); }, false},
    };
    for (const Leftover& leftover : leftovers) {
        QTemporaryDir directory;
        SingleInstance first(directory.path());
        int shows = 0;
        first.onShowRequest = [&] { ++shows; };
        leftover.make(first.socketPath());
        // The lock comes before listen(), since only its holder may clear the socket path.
        ASSERT_EQ(first.acquire(), Role::primary);
        QString error;
        EXPECT_EQ(first.listen(&error), leftover.removable) << leftover.name;
        if (leftover.removable) {
            // A true result from listen() is not enough; a request that gets through shows that a
            // working socket has replaced the leftover.
            EXPECT_TRUE(requestShowWhileServing(directory.path())) << leftover.name;
            EXPECT_EQ(shows, 1) << leftover.name;
        } else {
            EXPECT_EQ(error,
                      first.socketPath() + " kan ikke fjernes; slet den, og start Kvip AI igen")
                << leftover.name;
        }
    }
}

TEST(SingleInstance, IgnoresGarbageFromOtherClients) {
    QTemporaryDir directory;
    SingleInstance first(directory.path());
    int shows = 0;
    first.onShowRequest = [&] { ++shows; };
    ASSERT_EQ(first.acquire(), Role::primary);
    ASSERT_TRUE(first.listen());

    // One input is a complete but unknown line, the other 65536 bytes without a line end. Both
    // must end in a disconnect, so the primary may not wait for a newline that never comes.
    for (const QByteArray& garbage : {QByteArray("quit\n"), QByteArray(64 * 1024, 'x')}) {
        QLocalSocket stranger;
        stranger.connectToServer(first.socketPath());
        ASSERT_TRUE(stranger.waitForConnected(5000));
        stranger.write(garbage);
        stranger.flush();
        // Both ends of the connection live on this thread, so the primary reads and hangs up only
        // while this wait serves events.
        EXPECT_TRUE(waitUntil([&] { return stranger.state() == QLocalSocket::UnconnectedState; }))
            << garbage.size() << " bytes";
    }
    EXPECT_EQ(shows, 0);
}

TEST(SingleInstance, KeepsTheLockAndTheSocketInAPrivateFolderOrNone) {
    // Where the runtime folder points and what lies at the fallback path beforehand.
    enum class Make { nothing, privateFolder, openFolder, linkToPrivate, otherUsers };
    struct Case {
        const char* name;
        Make runtime;
        Make fallback;
        // The expected outcome; none means an empty optional and an error that names the fallback
        // path.
        enum { runtimeFolder, fallbackFolder, none } chosen;
    };
    const Case cases[] = {
        {"a private runtime folder", Make::privateFolder, Make::nothing, Case::runtimeFolder},
        {"no runtime folder", Make::nothing, Make::nothing, Case::fallbackFolder},
        {"no runtime folder, the fallback already made", Make::nothing, Make::privateFolder,
         Case::fallbackFolder},
        {"a runtime folder open to others", Make::openFolder, Make::nothing, Case::fallbackFolder},
        {"a runtime folder that is a link", Make::linkToPrivate, Make::nothing,
         Case::fallbackFolder},
        {"another user's runtime folder", Make::otherUsers, Make::nothing, Case::fallbackFolder},
        {"a fallback open to others", Make::nothing, Make::openFolder, Case::none},
        {"a fallback that is a link", Make::nothing, Make::linkToPrivate, Case::none},
        {"another user's fallback", Make::openFolder, Make::otherUsers, Case::none},
    };
    for (const Case& c : cases) {
        // Giving a folder to another user takes root, so the two rows that need it are skipped
        // otherwise and the rest still run.
        if ((c.runtime == Make::otherUsers || c.fallback == Make::otherUsers) && ::geteuid() != 0) {
            std::printf("skipped without root: %s\n", c.name);
            continue;
        }
        QTemporaryDir scratch;
        const QString shared = scratch.filePath("tmp");
        ASSERT_EQ(::mkdir(QFile::encodeName(shared), 0777), 0);
        // mkdir's mode is cut by the umask, 0777 becoming 0755 under 022, so chmod sets the exact
        // bits.
        ASSERT_EQ(::chmod(QFile::encodeName(shared), 01777), 0); // everyone's, as /tmp is
        qputenv("TMPDIR", shared.toLocal8Bit());
        const QString fallback = shared + "/kvip-ai-" + QString::number(::geteuid());
        const QString runtime = scratch.filePath("runtime");
        const auto make = [&](Make what, const QString& path) {
            const QByteArray name = QFile::encodeName(path);
            switch (what) {
            case Make::nothing:
                return;
            case Make::privateFolder:
            case Make::openFolder:
            case Make::otherUsers:
                ASSERT_EQ(::mkdir(name, 0700), 0);
                // 0755 lets others read and enter but not write, and even that must be refused.
                ASSERT_EQ(::chmod(name, what == Make::openFolder ? 0755 : 0700), 0);
                if (what == Make::otherUsers) {
                    // The mode stays 0700, so the owner is all that sets this folder apart from a
                    // private one.
                    ASSERT_EQ(::chown(name, 65534, 65534), 0);
                }
                return;
            case Make::linkToPrivate:
                // The target is itself private, so being a link is the only ground for refusal.
                ASSERT_EQ(::mkdir(QFile::encodeName(path + ".target"), 0700), 0);
                ASSERT_TRUE(QFile::link(path + ".target", path));
                return;
            }
        };
        make(c.runtime, runtime);
        make(c.fallback, fallback);

        QString error;
        const auto chosen = SingleInstance::privateDirectory(
            c.runtime == Make::nothing ? QString() : runtime, &error);
        switch (c.chosen) {
        case Case::runtimeFolder:
            EXPECT_EQ(chosen, runtime) << c.name;
            break;
        case Case::fallbackFolder:
            EXPECT_EQ(chosen, fallback) << c.name;
            // The mask keeps all four digits and the expected flags make 0x7700, so any bit for
            // group or others fails the row. This holds for a fallback just created as well as for
            // one already there.
            EXPECT_EQ(QFileInfo(fallback).permissions() & mode(0x7777),
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                          QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser)
                << c.name;
            break;
        case Case::none:
            // The message is evaluated only when the comparison fails, which means that chosen
            // holds a value to print.
            EXPECT_EQ(chosen, std::nullopt) << c.name << ": " << chosen->toStdString();
            EXPECT_TRUE(error.contains(fallback)) << c.name << ": " << error.toStdString();
            break;
        }
    }
    qunsetenv("TMPDIR");
}
