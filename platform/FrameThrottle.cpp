#include "platform/FrameThrottle.h"

FrameThrottle::FrameThrottle(std::function<void()> update, QObject *parent)
    : QObject(parent), update_(std::move(update))
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &FrameThrottle::run);
}

void FrameThrottle::request()
{
    if (timer_.isActive())
        return;
    const qint64 since = last_.isValid() ? last_.elapsed() : kFrameMs;
    timer_.start(int(qMax<qint64>(0, kFrameMs - since)));
}

void FrameThrottle::flush()
{
    if (timer_.isActive())
        run();
}

void FrameThrottle::run()
{
    timer_.stop();
    last_.start();
    update_();
}
