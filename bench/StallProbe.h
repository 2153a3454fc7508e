// SPDX-License-Identifier: MIT
#pragma once
// The window's longest stall while a benchmark runs: the longest gap between
// two turns of the event loop, from a 1 ms timer.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

class StallProbe {
public:
    StallProbe()
    {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }
    void restart()
    {
        longestNs_ = 0;
        last_.start();
        timer_.start();
    }
    double longestMs() const { return double(longestNs_) / 1e6; }

private:
    void tick()
    {
        longestNs_ = qMax(longestNs_, last_.nsecsElapsed());
        last_.start();
    }
    QTimer timer_;
    QElapsedTimer last_;
    qint64 longestNs_ = 0;
};

// Lets the event loop run for ms milliseconds.
inline void runFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
