// SPDX-License-Identifier: MIT
#include "base/TPrecTimer.h"

#include "base/Errors.h"

// Wraps a ClockTimer with an enabled flag of its own, which a one-shot tick does not clear, so
// flag and running timer can differ.
TPrecTimer::TPrecTimer(Clock &clock, const QString &name, int intervalMs, bool periodic, QObject *parent)
    : QObject(parent), timer_(clock.timer([this] {
          UnpromptedScope tick; // a failure here repeats at every tick, not at a click
          emit OnTimer();
      })), interval_(intervalMs),
      periodic_(periodic)
{
    setObjectName(name);
    timer_->setSingleShot(!periodic);
}

TPrecTimer::~TPrecTimer() = default;

void TPrecTimer::setEnabled(bool on)
{
    if (on == enabled_)
        return;
    enabled_ = on;
    if (on)
        timer_->start(interval_);
    else
        timer_->stop();
}

void TPrecTimer::setInterval(int ms)
{
    interval_ = ms;
    // After a one-shot tick the flag is still set but nothing runs: only the new interval is
    // stored.
    if (enabled_ && timer_->isActive())
        timer_->start(interval_);
}

void TPrecTimer::setPeriodic(bool periodic)
{
    periodic_ = periodic;
    timer_->setSingleShot(!periodic);
}
