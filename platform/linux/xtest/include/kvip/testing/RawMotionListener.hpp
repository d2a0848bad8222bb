#pragma once

// The least a client can do to receive raw pointer motion: its own connection, XInput2 raw
// motion selected on the root, each event freed as soon as it is read. Benchmarks compare the
// monitor path against it.

#include <memory>

namespace kvip::testing {

class RawMotionListener {
public:
    // `queryEachEvent`: also ask the server for the pointer position after every event, the
    // simple way to learn where each sample is. nullptr when there is no X server with XI 2.
    static std::unique_ptr<RawMotionListener> open(bool queryEachEvent);
    ~RawMotionListener();
    RawMotionListener(const RawMotionListener&) = delete;
    RawMotionListener& operator=(const RawMotionListener&) = delete;

    // The connection's socket: readable when events may be waiting.
    int socket() const;
    // Reads every waiting event; returns how many were raw motion.
    int drain();

    struct Connection;

private:
    explicit RawMotionListener(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> connection_;
};

} // namespace kvip::testing
