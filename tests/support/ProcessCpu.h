// SPDX-License-Identifier: MIT
#pragma once
// The CPU time this process has used, for showing that waiting costs none.

#include <QEventLoop>
#include <QTimer>
#include <ctime>

inline qint64 processCpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Runs the event loop for wallMs, the way the program idles, and returns the
// CPU time used meanwhile.
inline qint64 cpuMsWhileIdling(int wallMs)
{
    const qint64 before = processCpuMs();
    QEventLoop loop;
    QTimer::singleShot(wallMs, &loop, &QEventLoop::quit);
    loop.exec();
    return processCpuMs() - before;
}
