/*
 * Passes each timeout of a precise QTimer on as OnTimer.
 */
#include "platform/TPrecTimer.h"

#include "platform/ErrorBox.h"

TPrecTimer::TPrecTimer(const QString &name, int intervalMs, bool periodic, QObject *parent)
    : QObject(parent)
{
    setObjectName(name);
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(intervalMs);
    timer_.setSingleShot(!periodic);
    connect(&timer_, &QTimer::timeout, this, [this] {
        UnpromptedScope tick; // a failure here repeats at every tick, not at a click
        emit OnTimer();
    });
}

void TPrecTimer::setEnabled(bool on)
{
    if (on == enabled_)
        return;
    enabled_ = on;
    if (on)
        timer_.start();
    else
        timer_.stop();
}

void TPrecTimer::setInterval(int ms)
{
    timer_.setInterval(ms);
    // A single shot that has fired is still enabled but no longer active; without the second test
    // a new interval would fire it again.
    if (enabled_ && timer_.isActive())
        timer_.start();
}
