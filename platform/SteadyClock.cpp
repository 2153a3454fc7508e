/*
 * Counts milliseconds with a timer that starts at the first call of nowMs().
 */
#include "platform/SteadyClock.h"

#include <QElapsedTimer>

qint64 SteadyClock::nowMs()
{
    static const QElapsedTimer start = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return start.elapsed();
}

MsClock SteadyClock::clock() { return &SteadyClock::nowMs; }
