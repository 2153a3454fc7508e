// SPDX-License-Identifier: MIT
#pragma once
// A clock that stands still until it is told to move: the time source that
// tests hold and step. Nothing ticks by itself; advance() lets time pass and
// delivers the ticks that fall due, each at its own moment and in the order
// they fall due, the way the system's timers deliver them to an idle program.
//
//     SteppedClock clock;             // frames keep the system's pace
//     Clock::install(&clock);
//     ... create the window, its timers take this clock ...
//     clock.advance(100);            // the 100 ms watchdog ticks, once
//     Clock::install(nullptr);       // (or let the clock go: it uninstalls itself)
//
// With Frames::Held the display frames wait for advance() too (for tests of
// the frame clock itself); by default they follow the system clock, so that
// displays and reception keep up while the program's timers wait.

#include <QtGlobal>
#include <vector>

#include "base/Clock.h"

class SteppedClock : public Clock {
public:
    enum class Frames { System, Held };
    // startOfDayMs: the time of day at the start, in ms since midnight.
    explicit SteppedClock(Frames frames = Frames::System, int startOfDayMs = 12 * 3600 * 1000);
    ~SteppedClock() override;
    SteppedClock(const SteppedClock &) = delete;
    SteppedClock &operator=(const SteppedClock &) = delete;

    std::unique_ptr<ClockTimer> timer(std::function<void()> tick) override;
    qint64 nowMs() const override { return now_; }
    int msecsSinceMidnight() const override;
    Clock &frames() override;

    // Time passes while the program is idle: every tick due within the next
    // ms milliseconds runs at its time, in order (advance(0) delivers what is
    // due now). Ticks started by a tick handler are delivered too when they
    // fall due within the step.
    void advance(int ms);
    // Time that a running handler takes: the clock moves on, but the ticks
    // that fall due meanwhile wait for the next advance(). There a late
    // periodic timer ticks once and then keeps its period from that moment,
    // as the system's timers do.
    void spend(int ms);

private:
    class Timer;
    friend class Timer;
    Timer *nextDue(qint64 until) const;

    std::vector<Timer *> timers_;
    qint64 now_ = 0;
    quint64 started_ = 0; // orders timers that fall due at the same moment
    int startOfDayMs_;
    Frames frames_;
};
