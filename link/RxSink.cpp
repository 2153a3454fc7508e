#include "link/RxSink.h"

#include <QAbstractButton>
#include <ctime>

namespace {
// Keeps a flag equal to a box's checked state: toggled() comes with every
// change, by the user or from code, before setChecked() returns.
void follow(QAbstractButton *box, bool &flag)
{
    flag = box->isChecked();
    QObject::connect(box, &QAbstractButton::toggled, box, [&flag](bool on) { flag = on; });
}
} // namespace

void RxByteSink::wantBytesWhileChecked(QAbstractButton *box) { follow(box, wantsBytes_); }

void RxLineSink::wantLinesWhileChecked(QAbstractButton *box) { follow(box, wantsLines_); }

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
