// SPDX-License-Identifier: MIT
#include "base/BaseContext.h"

#include <QtGlobal>

#include "base/Clock.h"
#include "base/ErrorReporter.h"
#include "base/FrameScheduler.h"

// Sets up and takes down the shared clock, error reporter and frame scheduler, where a nested
// context starts with the outer one's clock and error box; misuse ends the program through
// qFatal().
void missingContext(const char *part)
{
    qFatal("No %s: make the application context before what uses it (main() and every test make their own)",
           part);
}

void contextFromOtherThread(const char *part)
{
    qFatal("%s asked for from a thread that is not its own: hand a worker what it needs when it is made", part);
}

BaseContext::BaseContext()
{
    // Copied once: a later setClock() on the outer context does not change this one.
    if (outer())
        clock_ = outer()->clock_;
    errors_ = std::make_unique<ErrorReporter>(*this, outer() ? outer()->errors_->box() : nullptr);
    frames_ = std::make_unique<FrameScheduler>(*this);
}

BaseContext::~BaseContext()
{
    // The frames go first: a frame may still report a failure.
    frames_.reset();
    errors_.reset();
}

Clock &BaseContext::clock() const { return clock_ ? *clock_ : Clock::system(); }

// Null returns to the system clock. frames_ is told after the change, when clock() already gives
// the new one.
void BaseContext::setClock(Clock *clock)
{
    if (clock == clock_)
        return;
    clock_ = clock;
    frames_->clockChanged();
}
