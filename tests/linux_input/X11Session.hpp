#pragma once

// What every X11 input test needs: a connection of the services' own, an XTEST driver on a
// second connection (like another program's input), and waiting on the event loop.

#include "kvip/linux/XConnection.hpp"
#include "kvip/testing/XTestDriver.hpp"
#include "kvip/testsupport/Command.hpp"
#include "kvip/testsupport/Wait.hpp"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace kvip::x11::test {

using kvip::testing::runCommand;
using kvip::testing::waitUntil;

class X11Session : public ::testing::Test {
protected:
    void SetUp() override {
        connection = XConnection::open();
        driver = kvip::testing::XTestDriver::open();
        ASSERT_TRUE(connection) << "no X server: run inside tests/fixture/desktop-session.sh";
        ASSERT_TRUE(driver) << "the X server has no XTEST";
    }

    // Lets the services see every event caused by what was done so far, through either
    // connection.
    void deliverPendingEvents() {
        driver->sync();
        connection->sync();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<XConnection> connection;
    std::unique_ptr<kvip::testing::XTestDriver> driver;
};

} // namespace kvip::x11::test
