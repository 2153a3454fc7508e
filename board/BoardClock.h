// SPDX-License-Identifier: MIT
#pragma once
// The simulated board's sense of time: milliseconds since the board was
// switched on. Everything that moves on the board (the user button, floating
// inputs, the ADC signals) is a function of this time, so a test that sets
// the time gets the same answers every run.

#include <QtGlobal>
#include <functional>
#include <memory>

using BoardClock = std::function<qint64()>;

// The real time, counted from the call.
BoardClock steadyBoardClock();

// A clock that stands still until it is moved (for tests).
class ManualClock {
public:
    void set(qint64 ms) { *now_ = ms; }
    void advance(qint64 ms) { *now_ += ms; }
    qint64 now() const { return *now_; }
    BoardClock clock() const
    {
        auto now = now_;
        return [now] { return *now; };
    }

private:
    std::shared_ptr<qint64> now_ = std::make_shared<qint64>(0);
};
