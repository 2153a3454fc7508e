// SPDX-License-Identifier: MIT
#pragma once
// Where the program's time comes from: the ticks of its timers (TPrecTimer,
// the reconnector's tries, the log file's flushes), the time of the ADC chart
// and of the error box's hold-back, the frame clock of the displays and of
// reception (FrameThrottle), the steps of a search and the progress display
// (on the frames), and the time of day of the receive log's stamps.
// Everything that waits or stamps asks the installed clock; the program runs
// on the system clock. A test installs a
// SteppedClock instead, which holds time still until the test steps it, so that
// every tick comes exactly when the test delivers it and a loaded machine
// cannot slip one in between two steps of a test.
//
// A timer is handed its clock when it is created (its owner's, which the
// owner was handed or took from the context on the user-interface thread):
// install the clock first, and let it live longer than the timers made on it.

#include <QtGlobal>
#include <functional>
#include <memory>

// One timer of a clock. Its ticks run on the user-interface thread, one at a
// time, never inside another handler.
class ClockTimer {
public:
    virtual ~ClockTimer() = default;
    // Starts afresh: the first tick ms from now, then one every ms until
    // stopped, or only the one for a single-shot timer.
    virtual void start(int ms) = 0;
    virtual void stop() = 0;
    // Takes effect from the next tick on; a running timer keeps its phase.
    virtual void setSingleShot(bool singleShot) = 0;
    // True while a tick is still to come.
    virtual bool isActive() const = 0;
    // Milliseconds to the next tick; -1 when none is to come.
    virtual int remainingTime() const = 0;
};

class Clock {
public:
    virtual ~Clock() = default;

    // A new, stopped timer whose ticks call tick.
    virtual std::unique_ptr<ClockTimer> timer(std::function<void()> tick) = 0;
    // Milliseconds on a steady clock that only moves forward (for measuring
    // how long ago something was).
    virtual qint64 nowMs() const = 0;
    // The local time of day in milliseconds since midnight.
    virtual int msecsSinceMidnight() const = 0;
    // The clock that paces display frames. A test clock may leave frames to
    // the system clock, so that displays keep up on their own while the
    // program's timers wait for the test.
    virtual Clock &frames() { return *this; }

    // The clock in use: the system clock unless the current application
    // context (BaseContext) holds another one (a context made inside another
    // starts with the outer one's clock, and its own ends with it).
    static Clock &current();
    // Installs a clock (not owned) in the current context; nullptr restores
    // the system clock.
    static void install(Clock *clock);
    static Clock &system();
};
