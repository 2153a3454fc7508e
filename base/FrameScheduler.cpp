// SPDX-License-Identifier: MIT
#include "base/FrameScheduler.h"

#include <algorithm>

#include "base/BaseContext.h"
#include "base/Clock.h"
#include "base/FrameThrottle.h"

// Gathers throttles that want an update and runs them together from one single-shot timer. add()
// queues a throttle and arms the timer if it is idle; frame() notes the time, takes the whole
// queue and ticks its entries. A throttle that requests again during its tick joins the next
// queue.
FrameScheduler::FrameScheduler(const BaseContext &owner) : owner_(owner) {}

FrameScheduler::~FrameScheduler()
{
    for (FrameThrottle *t : bound_) {
        t->scheduler_ = nullptr;
        // A flag left set would make every later request() return early, so the throttle would
        // never be queued again.
        t->pending_ = false;
    }
}

void FrameScheduler::unbind(FrameThrottle *t) { bound_.erase(std::remove(bound_.begin(), bound_.end(), t), bound_.end()); }

void FrameScheduler::clockChanged()
{
    timer_.reset();
    clock_ = nullptr;
    last_ = -1;
    if (!waiting_.empty())
        source().start(0);
}

qint64 FrameScheduler::nowMs()
{
    source();
    return clock_->nowMs();
}

ClockTimer &FrameScheduler::source()
{
    if (!timer_) {
        clock_ = &owner_.clock().frames();
        timer_ = clock_->timer([this] { frame(); });
        timer_->setSingleShot(true);
    }
    return *timer_;
}

void FrameScheduler::add(FrameThrottle *t)
{
    waiting_.push_back(t);
    ClockTimer &timer = source();
    if (timer.isActive())
        return;
    // With the last frame 10 ms ago the timer gets 6 ms; with no frame yet, or one 16 ms or more
    // ago, it gets 0.
    const qint64 since = last_ >= 0 ? clock_->nowMs() - last_ : FrameThrottle::kFrameMs;
    timer.start(int(qBound<qint64>(0, FrameThrottle::kFrameMs - since, qint64(FrameThrottle::kFrameMs))));
}

void FrameScheduler::remove(FrameThrottle *t)
{
    waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), t), waiting_.end());
    // One that is due in a frame being run is passed over there: it may be
    // gone by the time its turn comes.
    for (std::vector<FrameThrottle *> *due : running_)
        std::replace(due->begin(), due->end(), t, static_cast<FrameThrottle *>(nullptr));
}

void FrameScheduler::frame()
{
    last_ = clock_->nowMs();
    std::vector<FrameThrottle *> due;
    due.swap(waiting_);
    running_.push_back(&due);
    // A destructor pops the entry, so an update that throws leaves no pointer to the dead local
    // list.
    struct Done {
        std::vector<std::vector<FrameThrottle *> *> &running;
        ~Done() { running.pop_back(); }
    } done{running_};
    for (size_t i = 0; i < due.size(); ++i) {
        if (FrameThrottle *t = due[i])
            t->tick();
    }
}
