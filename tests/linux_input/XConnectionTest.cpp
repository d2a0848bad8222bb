/*
 * Exercises XConnection against a running X server: interning atoms, handing events to handlers,
 * and reporting a lost server. The fixture's tests share the session's server, while the loss test
 * starts one of its own, since it has to kill it.
 */
#include "X11Session.hpp"

#include <QProcess>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kvip::x11::test {
namespace {

class XConnectionTest : public X11Session {};

TEST_F(XConnectionTest, internsEachAtomOnce) {
    const xcb_atom_t atom = connection->atom("KVIP_TEST_ATOM");
    EXPECT_NE(atom, XCB_ATOM_NONE);
    EXPECT_EQ(connection->atom("KVIP_TEST_ATOM"), atom);
    // WM_NAME is predefined by the X protocol, so its number is the same on every server.
    EXPECT_EQ(connection->atom("WM_NAME"), XCB_ATOM_WM_NAME);
}

TEST_F(XConnectionTest, deliversEventsToEveryHandlerUntilRemoved) {
    int first = 0, second = 0;
    const xcb_atom_t property = connection->atom("KVIP_TEST");
    const auto isOurChange = [property](const xcb_generic_event_t& event) {
        // The top bit of response_type only marks events sent by another client; it is masked off
        // before the type is compared.
        return (event.response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
               reinterpret_cast<const xcb_property_notify_event_t&>(event).atom == property;
    };
    const int firstId =
        connection->addEventHandler([&](const auto& e) { first += isOurChange(e); });
    connection->addEventHandler([&](const auto& e) { second += isOurChange(e); });
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection->connection(), connection->root(), XCB_CW_EVENT_MASK,
                                 &mask);
    // The event mask must reach the server before xprop, a separate client, changes the property,
    // or this connection gets no notification.
    connection->sync();
    const auto touchRootProperty = [&] {
        runCommand("xprop", {"-root", "-f", "KVIP_TEST", "8s", "-set", "KVIP_TEST", "x"});
    };
    touchRootProperty();
    ASSERT_TRUE(waitUntil([&] { return first == 1 && second == 1; }));
    connection->removeEventHandler(firstId);
    touchRootProperty();
    // Waiting for the second handler proves that the event arrived, so a first count still at 1
    // means the handler was removed, not that the event is late.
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
