// SPDX-License-Identifier: MIT
#include "base/Clock.h"

#include <QTimer>
#include <chrono>
#include <ctime>

#include "base/BaseContext.h"

namespace {

// A QTimer behind the ClockTimer interface. Its ticks come from the event loop, so none arrives
// while a handler keeps the thread busy without running a loop of its own.
class SystemTimer : public ClockTimer {
public:
    explicit SystemTimer(std::function<void()> tick)
    {
        timer_.setTimerType(Qt::PreciseTimer);
        // No receiver object is needed: the connection ends with timer_, so tick cannot be called
        // after this timer is gone.
        QObject::connect(&timer_, &QTimer::timeout, std::move(tick));
    }
    void start(int ms) override { timer_.start(ms); }
    void stop() override { timer_.stop(); }
    void setSingleShot(bool singleShot) override { timer_.setSingleShot(singleShot); }
    bool isActive() const override { return timer_.isActive(); }
    int remainingTime() const override { return timer_.remainingTime(); }

private:
    QTimer timer_;
};

class SystemClock : public Clock {
public:
    std::unique_ptr<ClockTimer> timer(std::function<void()> tick) override
    {
        return std::make_unique<SystemTimer>(std::move(tick));
    }
    qint64 nowMs() const override
    {
        using namespace std::chrono;
        // Setting the system's time does not move this clock. Its zero point is arbitrary, so only
        // differences between two readings mean anything.
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    // QTime::currentTime() re-reads the time zone file at every call;
    // localtime_r() keeps what it read once.
    int msecsSinceMidnight() const override
    {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        tm local{};
        ::localtime_r(&now.tv_sec, &local);
        // At 13:05:02 and 250 ms: (13 * 60 + 5) * 60 + 2 = 47102 seconds, which gives 47102250.
        return ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 + int(now.tv_nsec / 1000000);
    }
};

SystemClock g_system; // holds no state

} // namespace

Clock &Clock::current() { return BaseContext::current().clock(); }

void Clock::install(Clock *clock) { BaseContext::current().setClock(clock); }

Clock &Clock::system() { return g_system; }
