// SPDX-License-Identifier: MIT
#pragma once
// Connecting to a network port: the host's name resolved anew at each open
// (off the event loop, by Qt's host lookup), then each of its addresses,
// IPv6 and IPv4 in the order the resolver gives, connected without blocking,
// all within the opening's deadline.

#include <QString>

class NetWait;
struct NetAddress;

namespace NetConnect {

// The connected stream's non-blocking descriptor (Nagle's delay off, so that
// a command line goes out at once). Throws KError with the reason: the name
// does not resolve, the connection is refused, the time is up, the opening
// was cancelled.
int connect(const NetAddress &address, NetWait &wait, qint64 deadlineMs);

// The reason of an opening step that did not end as done.
QString timedOutText();
QString cancelledText();

} // namespace NetConnect
