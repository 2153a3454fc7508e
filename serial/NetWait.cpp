// SPDX-License-Identifier: MIT
#include "serial/NetWait.h"

#include "base/Clock.h"

// Turns outside events into a blocking wait: wake(), cancel() and the timer each set a flag and
// quit the nested loop, and until() checks the flags again after each pass.
NetWait::NetWait()
    : timer_(Clock::current().timer([this] {
          timeUp_ = true;
          loop_.quit();
      }))
{
    timer_->setSingleShot(true);
}

NetWait::~NetWait() = default;

NetWait::Outcome NetWait::until(const std::function<bool()> &done, qint64 deadlineMs)
{
    timeUp_ = false;
    for (;;) {
        if (cancelled_)
            return Cancelled;
        if (done())
            return Done;
        const qint64 left = deadlineMs - Clock::current().nowMs();
        if (timeUp_ || left <= 0)
            return TimedOut;
        // A wake() that came before exec() has no running loop to quit, so its flag skips the loop
        // and done() is asked again at once.
        if (!woken_) {
            timer_->start(int(left));
            loop_.exec(QEventLoop::ExcludeUserInputEvents);
            timer_->stop();
        }
        woken_ = false;
    }
}

void NetWait::wake()
{
    woken_ = true;
    loop_.quit();
}

void NetWait::cancel()
{
    cancelled_ = true;
    wake();
}
