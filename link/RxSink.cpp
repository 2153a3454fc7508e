// SPDX-License-Identifier: MIT
#include "link/RxSink.h"

#include <QAbstractButton>

#include "base/Clock.h"
#include "store/SharedLines.h"

namespace {
// Keeps a flag equal to a box's checked state: toggled() comes with every
// change, by the user or from code, before setChecked() returns.
void follow(QAbstractButton *box, bool &flag)
{
    flag = box->isChecked();
    QObject::connect(box, &QAbstractButton::toggled, box, [&flag](bool on) { flag = on; });
}
} // namespace

void RxByteSink::takeBytes(QByteArrayView bytes, qsizetype *taken)
{
    for (*taken = 0; *taken < bytes.size(); ++*taken)
        takeByte(static_cast<unsigned char>(bytes[*taken]));
}

void RxByteSink::wantBytesWhileChecked(QAbstractButton *box) { follow(box, wantsBytes_); }

void RxLineSink::wantLinesWhileChecked(QAbstractButton *box) { follow(box, wantsLines_); }

// Taken when the first line of a notification asks for it: the lines of one
// notification arrived together and share it.
int RxArrival::msecsSinceMidnight() const
{
    if (stamp_ < 0)
        stamp_ = Clock::current().msecsSinceMidnight();
    return stamp_;
}

qint64 RxArrival::nowMs() const
{
    if (steady_ < 0)
        steady_ = Clock::current().nowMs();
    return steady_;
}

qint64 RxArrival::keptIn(SharedLines &lines, QByteArrayView line) const
{
    return lines.keepRouted(routing_, line);
}
