// SPDX-License-Identifier: MIT
#include "terminal/BoardErrorNotice.h"

#include <QTime>

#include "base/Prefix.h"

// Folds the board's error lines into one notice: an identical line raises the count, a different
// one starts again at 1, and both renew the time that text() shows; a count of 0 means there is no
// notice.
bool BoardErrorNotice::take(const QByteArray &line, int msecsSinceMidnight)
{
    if (!beginsWith(line, "ERROR"))
        return false;
    if (line == error_) {
        ++times_;
    } else {
        error_ = line;
        times_ = 1;
    }
    at_ = msecsSinceMidnight;
    return true;
}

QString BoardErrorNotice::text() const
{
    if (times_ == 0)
        return {};
    QString out = QTime::fromMSecsSinceStartOfDay(at_).toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") +
                  QString::fromLatin1(error_);
    if (times_ > 1)
        out += QString::fromUtf8("  (%1×)").arg(times_);
    return out;
}

void BoardErrorNotice::clear()
{
    error_.clear();
    times_ = 0;
}
