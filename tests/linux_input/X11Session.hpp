#pragma once

// What every X11 input test needs: a connection of the services' own, an XTEST driver on a
// second connection (like another program's input), and waiting on the event loop.

#include "kvip/linux/XConnection.hpp"
#include "kvip/testing/XTestDriver.hpp"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>

namespace kvip::x11::test {

inline constexpr std::chrono::milliseconds waitLimit{5000};

// Runs the event loop until the condition holds; false when it never did.
template <class Condition> bool waitFor(Condition condition) {
    return QTest::qWaitFor(condition, static_cast<int>(waitLimit.count()));
}

// Runs a program of the session (setxkbmap, xmodmap, xdotool) and returns its exit status.
inline int run(const QString& program, const QStringList& arguments) {
    return QProcess::execute(program, arguments);
}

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
