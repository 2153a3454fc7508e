// SPDX-License-Identifier: MIT
// A throttle destroyed during the frame in which it was due is not called by
// that frame, also when another throttle has taken its place in memory.

#include <QtTest>

#include <optional>

#include <new>

#include "base/BaseContext.h"
#include "base/FrameThrottle.h"

class ThrottleLifetimeTest : public QObject {
    Q_OBJECT
    std::optional<BaseContext> context_; // anew for each test

private slots:
    void init() { context_.emplace(); }
    void cleanup() { context_.reset(); }

    void destroyedWhileDueIsNotCalled()
    {
        // The storage outlives the throttle in it, so that a call through a
        // stale pointer reaches the throttle made in its place, which shows.
        alignas(FrameThrottle) unsigned char storage[sizeof(FrameThrottle)];
        auto *due = new (storage) FrameThrottle([] { QFAIL("the destroyed throttle's update ran"); });
        FrameThrottle *successor = nullptr;
        bool sameFrame = false; // true from the first update until the frame has ended
        int successorRuns = 0;
        bool successorInSameFrame = false;

        FrameThrottle first([&] {
            sameFrame = true;
            QTimer::singleShot(0, [&sameFrame] { sameFrame = false; }); // after this frame
            due->~FrameThrottle();
            successor = new (storage) FrameThrottle([&] {
                ++successorRuns;
                successorInSameFrame = sameFrame;
            });
            successor->request(); // due at the next frame
        });
        first.request();
        due->request();
        QTRY_COMPARE_WITH_TIMEOUT(successorRuns, 1, 10000);
        QVERIFY(!successorInSameFrame);
        successor->~FrameThrottle();
    }
};

QTEST_GUILESS_MAIN(ThrottleLifetimeTest)
#include "test_throttle_lifetime.moc"
