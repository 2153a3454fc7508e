// SPDX-License-Identifier: MIT
#include "serial/DeviceLoss.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <poll.h>

#include "base/KError.h"

namespace DeviceLoss {

namespace {
// A network port's stream: reset, broken or cut off by the network.
constexpr int kDeviceGone[] = {EIO, ENXIO, ENODEV, ECONNRESET, EPIPE, ECONNABORTED, ENETDOWN, ENETUNREACH, EHOSTUNREACH};
// poll() reports these three whether or not they were asked for.
constexpr short kHangUpEvents = POLLHUP | POLLERR | POLLNVAL;
} // namespace

bool isGone(int error)
{
    // Errors outside the list, such as EAGAIN, do not count as a loss.
    return error == 0 || std::find(std::begin(kDeviceGone), std::end(kDeviceGone), error) != std::end(kDeviceGone);
}

bool hungUp(short revents) { return (revents & kHangUpEvents) != 0; }

bool lineHungUp(int fd)
{
    pollfd p{fd, POLLIN, 0};
    // The zero time-out makes poll() return at once. No event (0) and a failed poll (-1) both
    // count as no hang-up.
    return ::poll(&p, 1, 0) == 1 && hungUp(p.revents);
}

QString message(FailureText failed, int error, const QString &port)
{
    const QString reason = error != 0 ? systemReason(error)
                                      : QString::fromUtf8("Verbindung getrennt (hang-up)");
    // With error 0 the operation's text gets EIO, while the reason after the port's name still
    // speaks of the hang-up.
    return failed(error != 0 ? error : EIO) + QLatin1Char('\n') + port + QStringLiteral(": ") + reason;
}

} // namespace DeviceLoss
