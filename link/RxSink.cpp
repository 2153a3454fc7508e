#include "link/RxSink.h"

#include <ctime>

// QTime::currentTime() re-reads the time zone file at every call;
// localtime_r() keeps what it read once.
int RxArrival::msecsSinceMidnight() const
{
    if (stamp_ >= 0)
        return stamp_;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    ::localtime_r(&now.tv_sec, &local);
    stamp_ = ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 + int(now.tv_nsec / 1000000);
    return stamp_;
}
