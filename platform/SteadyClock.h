#pragma once
// The program's monotonic time in milliseconds, for displays that show a
// span of time (the ADC chart's last minute). A display takes the clock as a
// function, so a test can hand it a time it steps itself.

#include <QtGlobal>
#include <functional>

using MsClock = std::function<qint64()>;

namespace SteadyClock {
// Milliseconds since an arbitrary fixed point; never goes back.
qint64 nowMs();
// nowMs as an MsClock.
MsClock clock();
} // namespace SteadyClock
