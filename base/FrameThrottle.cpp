// SPDX-License-Identifier: MIT
#include "base/FrameThrottle.h"

#include "base/BaseContext.h"
#include "base/FrameScheduler.h"

// Turns any number of requests into one call of the update. request() sets pending_ and queues the
// throttle with its scheduler, whose frame calls tick(); tick() either runs the update or queues
// again, while flush() runs it directly.
FrameThrottle::FrameThrottle(std::function<void()> update, QObject *parent, int every)
    : QObject(parent), scheduler_(&BaseContext::current().frames()), update_(std::move(update)), every_(qMax(1, every))
{
    scheduler_->bind(this);
}

FrameThrottle::~FrameThrottle()
{
    cancel();
    if (scheduler_)
        scheduler_->unbind(this);
}

FrameScheduler &FrameThrottle::scheduler()
{
    if (!scheduler_) { // its context has ended: the one current now
        scheduler_ = &BaseContext::current().frames();
        scheduler_->bind(this);
    }
    return *scheduler_;
}

void FrameThrottle::request()
{
    if (pending_)
        return;
    pending_ = true;
    scheduler().add(this);
}

void FrameThrottle::flush()
{
    if (!pending_)
        return;
    scheduler().remove(this);
    run();
}

void FrameThrottle::cancel()
{
    if (!pending_)
        return;
    pending_ = false;
    scheduler().remove(this);
}

void FrameThrottle::tick()
{
    // With every_ at 6 the gap is 5 * 16 = 80 ms: a tick 64 ms after the last run waits, one at 80
    // ms runs.
    if (every_ > 1 && lastRunMs_ >= 0 &&
        scheduler().nowMs() - lastRunMs_ < qint64(every_ - 1) * kFrameMs) {
        pending_ = false; // not yet: wait for a later frame
        request();
        return;
    }
    run();
}

void FrameThrottle::run()
{
    if (!pending_)
        return;
    // Cleared before the update is called, so that the update itself can request() another one.
    pending_ = false;
    lastRunMs_ = scheduler().nowMs();
    update_();
}
