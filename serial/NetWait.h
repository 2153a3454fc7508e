// SPDX-License-Identifier: MIT
#pragma once
// The steps of opening a network port (resolving the name, connecting, the
// server's answers) wait without holding the event loop: a loop of their
// own runs, painting, timers and reception of other sources go on, user
// input is held back until the open has its outcome. Each step waits until it
// is done, the opening's time is up (on the installed clock) or the opening
// is cancelled (the port is closed meanwhile).

#include <QEventLoop>
#include <functional>
#include <memory>

class ClockTimer;

class NetWait {
public:
    enum Outcome { Done, TimedOut, Cancelled };

    NetWait();
    ~NetWait();
    NetWait(const NetWait &) = delete;
    NetWait &operator=(const NetWait &) = delete;

    // Runs until done() holds, the clock reaches deadlineMs (Clock::nowMs) or
    // cancel(); done() is asked again after every wake().
    Outcome until(const std::function<bool()> &done, qint64 deadlineMs);
    void wake();
    void cancel();
    bool cancelled() const { return cancelled_; }

private:
    QEventLoop loop_;
    std::unique_ptr<ClockTimer> timer_;
    bool woken_ = false;
    bool timeUp_ = false;
    bool cancelled_ = false;
};
