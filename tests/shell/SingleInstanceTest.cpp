#include "shell/SingleInstance.hpp"

#include "kvip/testsupport/Wait.hpp"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <future>
#include <gtest/gtest.h>

using kvip::SingleInstance;
using Role = SingleInstance::Role;
using kvip::testing::waitUntil;

namespace {

// Runs a blocking request on another thread while this one serves the event loop, as two
// processes would.
bool requestShowWhileServing(const QString& directory, int timeoutMs = 5000) {
    auto request = std::async(std::launch::async, [directory, timeoutMs] {
        SingleInstance second(directory);
        return second.acquire() == Role::secondary && second.requestShow(timeoutMs);
    });
    const bool answered = waitUntil([&] {
        return request.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
    });
    return answered && request.get();
}

} // namespace

TEST(SingleInstance, SecondCopyAsksTheFirstToShowItsSettings) {
    QTemporaryDir directory;
    SingleInstance first(directory.path());
    int shows = 0;
    first.onShowRequest = [&] { ++shows; };
    ASSERT_EQ(first.acquire(), Role::primary);
    ASSERT_TRUE(first.listen());

    EXPECT_TRUE(requestShowWhileServing(directory.path()));
    EXPECT_TRUE(requestShowWhileServing(directory.path()));
    EXPECT_EQ(shows, 2);
}

TEST(SingleInstance, RequestFailsWhenTheLockHolderNeverListens) {
    QTemporaryDir directory;
    QLockFile holder(QFileInfo(directory.path() + "/kvip-ai.lock").filePath());
    ASSERT_TRUE(holder.tryLock(0));
    SingleInstance second(directory.path());
    ASSERT_EQ(second.acquire(), Role::secondary);
    EXPECT_FALSE(second.requestShow(300));
}

TEST(SingleInstance, TakesOverFromACopyKilledHard) {
    QTemporaryDir directory;
    QProcess killed;
    killed.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--hold-lock"), directory.path()});
    ASSERT_TRUE(killed.waitForReadyRead(10000));
    ASSERT_EQ(killed.readLine().trimmed(), "ready");
    {
        SingleInstance whileAlive(directory.path());
        EXPECT_EQ(whileAlive.acquire(), Role::secondary);
    }
    killed.kill(); // SIGKILL: the lock file and the socket stay behind
    ASSERT_TRUE(killed.waitForFinished(10000));
    ASSERT_TRUE(QFileInfo::exists(directory.path() + "/kvip-ai.socket"));

    SingleInstance successor(directory.path());
    int shows = 0;
    successor.onShowRequest = [&] { ++shows; };
    ASSERT_EQ(successor.acquire(), Role::primary);
    ASSERT_TRUE(successor.listen());
    EXPECT_TRUE(requestShowWhileServing(directory.path()));
    EXPECT_EQ(shows, 1);
}

TEST(SingleInstance, IgnoresGarbageFromOtherClients) {
    QTemporaryDir directory;
    SingleInstance first(directory.path());
    int shows = 0;
    first.onShowRequest = [&] { ++shows; };
    ASSERT_EQ(first.acquire(), Role::primary);
    ASSERT_TRUE(first.listen());

    QLocalSocket stranger;
    stranger.connectToServer(first.socketPath());
    ASSERT_TRUE(stranger.waitForConnected(5000));
    stranger.write("quit\n");
    stranger.flush();
    EXPECT_TRUE(waitUntil([&] { return stranger.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(shows, 0);
}
