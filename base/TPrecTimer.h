// SPDX-License-Identifier: MIT
#pragma once
// A timer with 1 ms resolution, one-shot or periodic, and an enabled flag.
//
// Enabling a disabled timer starts its interval afresh; enabling an enabled
// one changes nothing (also after a one-shot tick: the flag stays set until the
// program clears it, which is what the tick handlers test). Ticks run on the
// user-interface thread. Every timer is created disabled. The ticks come from
// the clock it is handed (its owner's; base/Clock.h), which outlives it.

#include <QObject>
#include <memory>

#include "base/Clock.h"

class TPrecTimer : public QObject {
    Q_OBJECT
public:
    TPrecTimer(Clock &clock, const QString &name, int intervalMs, bool periodic, QObject *parent = nullptr);
    ~TPrecTimer() override;

    bool Enabled() const { return enabled_; }
    void setEnabled(bool on);
    int Interval() const { return interval_; }
    // A new interval restarts a running timer.
    void setInterval(int ms);
    bool Periodic() const { return periodic_; }
    // Takes effect from the next tick on; a running timer keeps its phase.
    void setPeriodic(bool periodic);
    // True while a tick is still to come.
    bool running() const { return timer_->isActive(); }
    // Milliseconds to the next tick (-1 when none is to come).
    int remainingTime() const { return timer_->remainingTime(); }

signals:
    void OnTimer();

private:
    std::unique_ptr<ClockTimer> timer_;
    int interval_;
    bool periodic_;
    bool enabled_ = false;
};
