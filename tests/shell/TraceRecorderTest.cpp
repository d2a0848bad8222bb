/*
 * Checks how TraceRecorder turns pointer events into CSV text on a QIODevice. A fake event source
 * stands in for the platform: the recorder registers with it on construction, posted events become
 * rows, and destruction removes the registration. The tests read the device afterwards, and also
 * cover flushing, a refusal by the source and a device that cannot be written.
 */
#include "shell/TraceRecorder.hpp"

#include "kvip/fakes/FakePlatform.hpp"

#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>

using kvip::Point;
using kvip::PointerEvent;
using kvip::PointerEventType;
using kvip::TraceRecorder;

namespace {

PointerEvent event(PointerEventType type, double time, Point at, std::uint64_t buttons = 0) {
    PointerEvent e;
    e.type = type;
    e.timestamp = time;
    e.location = at;
    e.pressedMouseButtons = buttons;
    return e;
}

} // namespace

// The rows show the format: six decimals for the time, two for the coordinates, and a move with a
// button pressed written as "drag". The time 12.508123 needs all six decimals, so coarser rounding
// would show.
TEST(TraceRecorder, WritesWhatTheMonitorWouldReceive) {
    kvip::fakes::FakePointerMonitors pointer;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        TraceRecorder recorder(pointer, buffer);
        ASSERT_EQ(pointer.globals.size(), 1u);
        EXPECT_EQ(pointer.globals.begin()->second.first, kvip::shakeEventMask);

        pointer.postGlobal(event(PointerEventType::mouseMoved, 12.5, {100, 200}));
        pointer.postGlobal(event(PointerEventType::mouseMoved, 12.508123, {103.25, 199.5}));
        pointer.postGlobal(event(PointerEventType::leftMouseDown, 12.6, {103.25, 199.5}, 1));
        pointer.postGlobal(event(PointerEventType::mouseMoved, 12.61, {110, 199.5}, 1));
        pointer.postGlobal(event(PointerEventType::scrollWheel, 12.7, {110, 199.5}));
        pointer.postGlobal(event(PointerEventType::otherMouseDown, 12.8, {110, 199.5}, 4));
        // Six events were posted; the header line is not counted.
        EXPECT_EQ(recorder.recorded(), 6u);
    }
    EXPECT_EQ(pointer.removals, 1);
    EXPECT_TRUE(pointer.globals.empty());
    // Read after the recorder is gone and without a flush() call, so destruction must leave every
    // row in the buffer.
    EXPECT_EQ(buffer.data().toStdString(), "time,x,y,event\n"
                                           "12.500000,100.00,200.00,move\n"
                                           "12.508123,103.25,199.50,move\n"
                                           "12.600000,103.25,199.50,down\n"
                                           "12.610000,110.00,199.50,drag\n"
                                           "12.700000,110.00,199.50,scroll\n"
                                           "12.800000,110.00,199.50,down\n");
}

TEST(TraceRecorder, FlushDeliversEverythingSoFar) {
    kvip::fakes::FakePointerMonitors pointer;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TraceRecorder recorder(pointer, buffer);
    pointer.postGlobal(event(PointerEventType::mouseMoved, 1, {1, 2}));
    recorder.flush();
    // The recorder is still alive here, so flush() alone has to bring out both the header and the
    // row.
    EXPECT_EQ(buffer.data().toStdString(), "time,x,y,event\n1.000000,1.00,2.00,move\n");
}

TEST(TraceRecorder, TellsWhenTheSourceTurnsItAwayWhileItLives) {
    kvip::fakes::FakePointerMonitors pointer;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    int told = 0;
    {
        TraceRecorder recorder(pointer, buffer);
        recorder.onRefused = [&] { ++told; };
        EXPECT_FALSE(recorder.refused());
        // The recorder has put its own handler on the source; calling it plays the source's
        // refusal.
        ASSERT_TRUE(pointer.onRefused);
        pointer.onRefused();
        EXPECT_TRUE(recorder.refused());
        EXPECT_EQ(told, 1);
    }
    // The handler left on the source must still be callable and must no longer reach the destroyed
    // recorder, so the count stays at 1.
    pointer.onRefused(); // the source outlives the recorder
    EXPECT_EQ(told, 1);
}

// A full disk: what could not be written is said, never counted as recorded.
TEST(TraceRecorder, FlushSaysWhenTheFileCouldNotTakeIt) {
    kvip::fakes::FakePointerMonitors pointer;
    // On Linux this device opens normally but fails each write as a full disk does, so the error
    // comes at writing and not at open().
    QFile full(QStringLiteral("/dev/full"));
    ASSERT_TRUE(full.open(QIODevice::WriteOnly));
    TraceRecorder recorder(pointer, full);
    pointer.postGlobal(event(PointerEventType::mouseMoved, 1, {1, 2}));
    EXPECT_FALSE(recorder.flush());

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TraceRecorder healthy(pointer, buffer);
    // The counterpart: with a device that takes the data, flush() reports success even when no
    // event has been posted to this recorder.
    EXPECT_TRUE(healthy.flush());
}
