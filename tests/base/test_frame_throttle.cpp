// SPDX-License-Identifier: MIT
// The frame clock behind every display update, on held frames that the test
// steps: an update after a quiet frame runs at once, the following ones at
// most once per frame, number fields at most every n-th frame.

#include <QtTest>

#include "base/BaseContext.h"
#include "base/FrameThrottle.h"
#include "base/SteppedClock.h"

namespace {
struct HeldFrames {
    HeldFrames() { Clock::install(&clock); }
    BaseContext context; // the clock goes with it
    SteppedClock clock{SteppedClock::Frames::Held};
};
} // namespace

class FrameThrottleTest : public QObject {
    Q_OBJECT
private slots:
    void atMostOncePerFrame()
    {
        HeldFrames h;
        int runs = 0;
        FrameThrottle throttle([&runs] { ++runs; });
        throttle.request();
        throttle.request(); // one update for both
        QCOMPARE(runs, 0);  // never inside the caller
        h.clock.advance(0); // quiet before: at once
        QCOMPARE(runs, 1);
        h.clock.advance(5);
        throttle.request();
        h.clock.advance(10);
        QCOMPARE(runs, 1);
        QVERIFY(throttle.pending());
        h.clock.advance(1); // a frame after the last one
        QCOMPARE(runs, 2);
        QVERIFY(!throttle.pending());
        h.clock.advance(100);
        QCOMPARE(runs, 2);
    }

    void throttlesShareTheFrame()
    {
        HeldFrames h;
        QStringList order;
        FrameThrottle a([&order] { order << "a"; });
        FrameThrottle b([&order] { order << "b"; });
        a.request();
        h.clock.advance(0);
        h.clock.advance(8);
        b.request();
        a.request();
        h.clock.advance(7);
        QCOMPARE(order, QStringList{"a"});
        h.clock.advance(1);
        QCOMPARE(order, (QStringList{"a", "b", "a"}));
    }

    void numberFieldsEveryNthFrame()
    {
        HeldFrames h;
        int runs = 0;
        FrameThrottle field([&runs] { ++runs; }, nullptr, 3);
        field.request();
        h.clock.advance(0);
        QCOMPARE(runs, 1);
        field.request();
        h.clock.advance(2 * FrameThrottle::kFrameMs - 1);
        QCOMPARE(runs, 1);
        h.clock.advance(FrameThrottle::kFrameMs + 1);
        QCOMPARE(runs, 2);
    }

    void flushRunsNowCancelForgets()
    {
        HeldFrames h;
        int runs = 0;
        FrameThrottle throttle([&runs] { ++runs; });
        throttle.request();
        throttle.flush();
        QCOMPARE(runs, 1);
        throttle.request();
        throttle.cancel();
        h.clock.advance(100);
        QCOMPARE(runs, 1);
        throttle.flush(); // nothing pending
        QCOMPARE(runs, 1);
    }
};

QTEST_MAIN(FrameThrottleTest)
#include "test_frame_throttle.moc"
