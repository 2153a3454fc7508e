// SPDX-License-Identifier: MIT
#include "base/SteppedClock.h"

#include <algorithm>

#include "base/BaseContext.h"

class SteppedClock::Timer : public ClockTimer {
public:
    Timer(SteppedClock *clock, std::function<void()> tick) : clock_(clock), tick_(std::move(tick))
    {
        clock_->timers_.push_back(this);
    }
    ~Timer() override
    {
        if (clock_) {
            auto &all = clock_->timers_;
            all.erase(std::remove(all.begin(), all.end(), this), all.end());
        }
    }
    void start(int ms) override
    {
        if (!clock_)
            return;
        period_ = qMax(0, ms);
        due_ = clock_->now_ + period_;
        order_ = ++clock_->started_;
        active_ = true;
    }
    void stop() override { active_ = false; }
    void setSingleShot(bool singleShot) override { singleShot_ = singleShot; }
    bool isActive() const override { return active_; }
    int remainingTime() const override
    {
        if (!active_ || !clock_)
            return -1;
        return int(qMax<qint64>(0, due_ - clock_->now_));
    }

    // Takes this tick: a single-shot timer stops, a periodic one is due again
    // one period later, or one period from now when it is late by more.
    void take()
    {
        if (singleShot_) {
            active_ = false;
            return;
        }
        due_ += qMax(1, period_);
        if (due_ <= clock_->now_)
            due_ = clock_->now_ + qMax(1, period_);
        order_ = ++clock_->started_;
    }

    SteppedClock *clock_;
    std::function<void()> tick_;
    qint64 due_ = 0;
    quint64 order_ = 0;
    int period_ = 0;
    bool singleShot_ = false;
    bool active_ = false;
};

SteppedClock::SteppedClock(Frames frames, int startOfDayMs) : startOfDayMs_(startOfDayMs), frames_(frames) {}

SteppedClock::~SteppedClock()
{
    for (Timer *t : timers_)
        t->clock_ = nullptr; // timers that outlive the clock never tick again
    // Uninstalls itself from the current context (one that ended has let it go).
    BaseContext *context = BaseContext::find();
    if (context && context->installedClock() == this)
        context->setClock(nullptr);
}

std::unique_ptr<ClockTimer> SteppedClock::timer(std::function<void()> tick)
{
    return std::make_unique<Timer>(this, std::move(tick));
}

int SteppedClock::msecsSinceMidnight() const
{
    constexpr qint64 kDay = 24LL * 3600 * 1000;
    return int((startOfDayMs_ + now_) % kDay);
}

Clock &SteppedClock::frames() { return frames_ == Frames::Held ? static_cast<Clock &>(*this) : Clock::system(); }

SteppedClock::Timer *SteppedClock::nextDue(qint64 until) const
{
    Timer *next = nullptr;
    for (Timer *t : timers_) {
        if (!t->active_ || t->due_ > until)
            continue;
        if (!next || t->due_ < next->due_ || (t->due_ == next->due_ && t->order_ < next->order_))
            next = t;
    }
    return next;
}

void SteppedClock::advance(int ms)
{
    const qint64 until = now_ + qMax(0, ms);
    while (Timer *t = nextDue(until)) {
        now_ = qMax(now_, t->due_);
        t->take();
        // The handler may destroy its own timer: call a copy.
        const std::function<void()> tick = t->tick_;
        tick();
    }
    now_ = until;
}

void SteppedClock::spend(int ms) { now_ += qMax(0, ms); }
