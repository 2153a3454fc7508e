// SPDX-License-Identifier: MIT
#pragma once
// Where a log hands every line it gets, besides its own store (its log file).

#include <QtGlobal>

class TLineSink {
public:
    virtual ~TLineSink() = default;
    virtual void line(const char *latin1, qint64 size) = 0;
    virtual void timeStamp(int msecsSinceMidnight) = 0;
};
