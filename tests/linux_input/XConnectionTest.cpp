#include "X11Session.hpp"
#include "kvip/linux/HandlerList.hpp"

#include <QProcess>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kvip::x11::test {
namespace {

TEST(HandlerList, handlersMayAddAndRemoveHandlersWhileTheyRun) {
    HandlerList<std::function<void()>> handlers;
    std::vector<std::string> calls;
    std::uint64_t second = 0, third = 0;
    handlers.add([&] {
        calls.push_back("first");
        handlers.remove(third); // a later one: not called this round
    });
    second = handlers.add([&] {
        calls.push_back("second");
        handlers.remove(second); // itself: kept alive until it returns
        handlers.add([&] { calls.push_back("added"); });
    });
    third = handlers.add([&] { calls.push_back("third"); });
    handlers.forEach([](const auto& handler) { handler(); });
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "added"}));
    calls.clear();
    handlers.forEach([](const auto& handler) { handler(); });
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
    EXPECT_FALSE(handlers.remove(second));
}

// Set by what the handler below owns when it is destroyed, and by the handler itself; kept
// outside the handler so that nothing of it is read after its removal.
bool ownedGone = false;
bool ownedGoneWhileRunning = false;

struct Owned {
    ~Owned() { ownedGone = true; }
};

// A handler that removes itself is still running: what it owns (a binding to its target, the
// target's state) must stay alive until it returns, and goes only then.
TEST(HandlerList, aHandlerThatRemovesItselfKeepsWhatItOwnsUntilItReturns) {
    HandlerList<std::function<void()>> handlers;
    std::uint64_t id = 0;
    id = handlers.add([&handlers, &id, owned = std::make_shared<Owned>()] {
        handlers.remove(id);
        ownedGoneWhileRunning = ownedGone;
    });
    ownedGone = false;
    handlers.forEach([](const auto& handler) { handler(); });
    EXPECT_FALSE(ownedGoneWhileRunning);
    EXPECT_TRUE(ownedGone);
    EXPECT_TRUE(handlers.empty());
}

class XConnectionTest : public X11Session {};

TEST_F(XConnectionTest, internsEachAtomOnce) {
    const xcb_atom_t atom = connection->atom("KVIP_TEST_ATOM");
    EXPECT_NE(atom, XCB_ATOM_NONE);
    EXPECT_EQ(connection->atom("KVIP_TEST_ATOM"), atom);
    EXPECT_EQ(connection->atom("WM_NAME"), XCB_ATOM_WM_NAME);
}

TEST_F(XConnectionTest, deliversEventsToEveryHandlerUntilRemoved) {
    int first = 0, second = 0;
    const xcb_atom_t property = connection->atom("KVIP_TEST");
    const auto isOurChange = [property](const xcb_generic_event_t& event) {
        return (event.response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
               reinterpret_cast<const xcb_property_notify_event_t&>(event).atom == property;
    };
    const int firstId =
        connection->addEventHandler([&](const auto& e) { first += isOurChange(e); });
    connection->addEventHandler([&](const auto& e) { second += isOurChange(e); });
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection->connection(), connection->root(), XCB_CW_EVENT_MASK,
                                 &mask);
    connection->sync();
    const auto touchRootProperty = [&] {
        runCommand("xprop", {"-root", "-f", "KVIP_TEST", "8s", "-set", "KVIP_TEST", "x"});
    };
    touchRootProperty();
    ASSERT_TRUE(waitUntil([&] { return first == 1 && second == 1; }));
    connection->removeEventHandler(firstId);
    touchRootProperty();
    ASSERT_TRUE(waitUntil([&] { return second == 2; }));
    EXPECT_EQ(first, 1);
}

TEST(XConnectionWithoutServer, isNullWhenThereIsNoServer) {
    EXPECT_EQ(XConnection::open("unix:/nonexistent/socket/path"), nullptr);
}

TEST(XConnectionLoss, reportsTheLossOnceWhenTheServerGoes) {
    // A server of its own, to be stopped under the connection; it prints its display number.
    QProcess server;
    server.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "320x200x24"});
    ASSERT_TRUE(server.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return server.canReadLine(); }));
    const QByteArray display = ":" + server.readLine().trimmed();
    auto connection = XConnection::open(display.constData());
    ASSERT_TRUE(connection);
    int losses = 0;
    connection->onConnectionLost = [&] { ++losses; };
    server.kill();
    server.waitForFinished();
    EXPECT_TRUE(waitUntil([&] { return losses == 1; }));
    connection->flush();
    QCoreApplication::processEvents();
    EXPECT_EQ(losses, 1);
}

} // namespace
} // namespace kvip::x11::test
