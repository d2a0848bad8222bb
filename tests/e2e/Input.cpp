/*
 * Sends pointer movement, keys and clicks through an XTEST connection that each thread opens for
 * itself. play() turns due times into gaps, hands the whole gesture to the driver and stores the
 * send times in one variable shared by all threads, which sentTimes() and lastStepSent() read.
 * That variable has no lock, so join a playing thread before reading it.
 */
#include "Input.hpp"

#include "kvip/testing/XTestDriver.hpp"

#include <stdexcept>

namespace kvip::e2e::input {

namespace {

using Clock = std::chrono::steady_clock;

// XTEST connections are per thread: a test may wave on one thread while it watches on another.
testing::XTestDriver& driver() {
    // Opened on a thread's first use. A failed open leaves null for the rest of that thread, so
    // later calls throw as well.
    thread_local std::unique_ptr<testing::XTestDriver> connection = testing::XTestDriver::open();
    if (!connection) {
        throw std::runtime_error("no X server with XTEST");
    }
    return *connection;
}

std::vector<Clock::time_point> sent;

} // namespace

void play(const std::vector<Step>& steps, const std::function<void()>& afterLast) {
    std::vector<testing::XTestDriver::Step> moves;
    moves.reserve(steps.size());
    double previous = 0;
    for (const Step& step : steps) {
        // Due times count from the gesture's start, while the driver takes the gap since the step
        // before: 0.008 s and 0.020 s become about 8 ms and 12 ms.
        moves.push_back(
            {step.dx, step.dy, std::chrono::nanoseconds(std::int64_t((step.at - previous) * 1e9))});
        previous = step.at;
    }
    const std::vector<std::int64_t> times = driver().gesture(moves);
    // Runs before the times are converted, so nothing delays it; sentTimes() still describes the
    // previous gesture here.
    if (afterLast) {
        afterLast();
    }
    std::vector<Clock::time_point> stamps;
    stamps.reserve(times.size());
    for (const std::int64_t ns : times) {
        // Both are CLOCK_MONOTONIC.
        stamps.emplace_back(std::chrono::nanoseconds(ns));
    }
    sent = std::move(stamps);
}

const std::vector<Clock::time_point>& sentTimes() {
    return sent;
}

Clock::time_point lastStepSent() {
    return sent.empty() ? Clock::now() : sent.back();
}

void keyDown(const QString& keysym) {
    driver().keyDown(keysym.toStdString());
}

void keyUp(const QString& keysym) {
    driver().keyUp(keysym.toStdString());
}

void click(int button) {
    driver().click(button);
}

Held::Held(QStringList keysyms) : keysyms_(std::move(keysyms)) {
    for (const QString& keysym : keysyms_) {
        keyDown(keysym);
    }
    driver().sync();
}

Held::~Held() {
    // Released in reverse order, so a modifier listed first is still down when the key after it
    // goes up.
    for (auto it = keysyms_.rbegin(); it != keysyms_.rend(); ++it) {
        keyUp(*it);
    }
    driver().sync();
}

} // namespace kvip::e2e::input
