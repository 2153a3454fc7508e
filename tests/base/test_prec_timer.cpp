// SPDX-License-Identifier: MIT
// The timer's enabled flag: enabling a disabled timer starts its interval
// afresh, enabling an enabled one changes nothing. The timers run on a held
// clock that the test steps, so every tick comes exactly when it is due.

#include <QtTest>

#include "base/BaseContext.h"
#include "base/SteppedClock.h"
#include "base/TPrecTimer.h"

namespace {
// A timer on a held clock with its ticks counted.
struct HeldTimer {
    explicit HeldTimer(int intervalMs, bool periodic)
    {
        Clock::install(&clock);
        timer = std::make_unique<TPrecTimer>(context.clock(), QStringLiteral("T"), intervalMs, periodic);
        QObject::connect(timer.get(), &TPrecTimer::OnTimer, [this] { ++ticks; });
    }
    ~HeldTimer() { timer.reset(); }
    BaseContext context; // the clock goes with it
    SteppedClock clock;
    std::unique_ptr<TPrecTimer> timer;
    int ticks = 0;
};
} // namespace

class PrecTimerTest : public QObject {
    Q_OBJECT
private slots:
    void createdDisabled()
    {
        HeldTimer h(100, true);
        QVERIFY(!h.timer->Enabled());
        QVERIFY(!h.timer->running());
        QCOMPARE(h.timer->objectName(), QStringLiteral("T"));
        h.clock.advance(1000);
        QCOMPARE(h.ticks, 0);
    }

    void enablingAnEnabledTimerKeepsItsPhase()
    {
        HeldTimer h(100, false);
        h.timer->setEnabled(true);
        h.clock.advance(50);
        h.timer->setEnabled(true); // enabled already: the tick stays due at 100
        QCOMPARE(h.timer->remainingTime(), 50);
        h.clock.advance(49);
        QCOMPARE(h.ticks, 0);
        h.clock.advance(1);
        QCOMPARE(h.ticks, 1);
        h.timer->setEnabled(false);
        h.clock.advance(30);
        h.timer->setEnabled(true); // afresh: the next tick 100 ms from now
        QCOMPARE(h.timer->remainingTime(), 100);
        h.clock.advance(99);
        QCOMPARE(h.ticks, 1);
        h.clock.advance(1);
        QCOMPARE(h.ticks, 2);
    }

    void oneShotTickLeavesTheFlagSet()
    {
        HeldTimer h(5, false);
        h.timer->setEnabled(true);
        h.clock.advance(5);
        QCOMPARE(h.ticks, 1);
        QVERIFY(h.timer->Enabled()); // the tick handler decides whether to switch it off
        QVERIFY(!h.timer->running());
        h.timer->setEnabled(true); // enabled already: no new tick
        h.clock.advance(100);
        QCOMPARE(h.ticks, 1);
    }

    void periodicUntilDisabled()
    {
        HeldTimer h(5, false);
        h.timer->setEnabled(true);
        h.timer->setPeriodic(true); // enabled first, then made periodic
        h.clock.advance(15);
        QCOMPARE(h.ticks, 3);
        h.timer->setEnabled(false);
        h.timer->setPeriodic(false);
        h.clock.advance(100);
        QCOMPARE(h.ticks, 3);
    }

    void newIntervalRestartsARunningTimer()
    {
        HeldTimer h(100, true);
        h.timer->setEnabled(true);
        h.clock.advance(60);
        h.timer->setInterval(50); // from now: ticks at 110, 160
        h.clock.advance(49);
        QCOMPARE(h.ticks, 0);
        h.clock.advance(51);
        QCOMPARE(h.ticks, 2);
    }

    // Ticks that fall due while a handler runs wait until it has ended; a
    // late periodic timer then ticks once and keeps its period from there.
    void lateTicksMergeIntoOne()
    {
        HeldTimer h(100, true);
        h.timer->setEnabled(true);
        h.clock.spend(350); // a long send
        QCOMPARE(h.ticks, 0);
        h.clock.advance(0);
        QCOMPARE(h.ticks, 1);
        h.clock.advance(99);
        QCOMPARE(h.ticks, 1);
        h.clock.advance(1);
        QCOMPARE(h.ticks, 2);
    }

    // On the system clock the ticks come by themselves.
    void systemClockTicks()
    {
        BaseContext context;
        TPrecTimer t(Clock::current(), QStringLiteral("T"), 5, true);
        int ticks = 0;
        connect(&t, &TPrecTimer::OnTimer, [&ticks] { ++ticks; });
        t.setEnabled(true);
        QTRY_VERIFY(ticks >= 3);
        t.setEnabled(false);
        QVERIFY(!t.running());
    }
};

QTEST_MAIN(PrecTimerTest)
#include "test_prec_timer.moc"
