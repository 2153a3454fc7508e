// SPDX-License-Identifier: MIT
#pragma once
// Shows on the port lamp that a lost device is being waited for: the lamp
// stays off (the port is closed) but blinks amber about once a second, and
// its tooltip tells which device since when. The blink runs on the
// program's clock.

#include <QString>

#include "base/TPrecTimer.h"

class Clock;
class TLedCheck;

class WaitingLamp {
public:
    // clock: what the blinking runs on (the maker's); it outlives the lamp.
    WaitingLamp(Clock &clock, TLedCheck &lamp);

    static constexpr int kBlinkHalfMs = 500;

    // Waiting for the device at path began at this time of day.
    void start(const QString &path, int msecsSinceMidnight);
    // The waiting has ended (the port is open again, or closed by the user).
    void stop();
    bool active() const { return blink_.Enabled(); }

    static QString toolTip(const QString &path, int msecsSinceMidnight);

private:
    void tick();

    TLedCheck &lamp_;
    TPrecTimer blink_; // kBlinkHalfMs, periodic
};
