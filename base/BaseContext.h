// SPDX-License-Identifier: MIT
#pragma once
// The base floor's part of the application context: the clock behind every
// timer, frame and time stamp, the error reporter that every handler's
// failure goes to, and the frame scheduler that paces the displays. See
// NestedContext.h for how parts nest and end.

#include <memory>

#include "base/NestedContext.h"

class Clock;
class ErrorReporter;
class FrameScheduler;

class BaseContext : public NestedContext<BaseContext> {
public:
    static constexpr const char *kName = "BaseContext";
    BaseContext();
    ~BaseContext();

    // The installed clock, or the system clock.
    Clock &clock() const;
    Clock *installedClock() const { return clock_; }
    // Installs a clock (not owned; it must outlive its use here); nullptr
    // restores the system clock. The frames move over to it at once.
    void setClock(Clock *clock);

    ErrorReporter &errors() { return *errors_; }
    FrameScheduler &frames() { return *frames_; }

private:
    Clock *clock_ = nullptr;
    std::unique_ptr<ErrorReporter> errors_;
    std::unique_ptr<FrameScheduler> frames_;
};
