// SPDX-License-Identifier: MIT
#pragma once
// Loss detection for a serial port: what tells that the device behind it has
// gone (the adapter was pulled, the board reset and left the bus, the other
// end of a pseudo-terminal closed), and the message that says so. The port
// component closes itself on it (TComPortN.h).

#include <QString>

namespace DeviceLoss {

// The one rule: a read or write that failed with EIO, ENXIO or ENODEV (for
// a network stream also a reset, broken or unreachable connection), or
// (error 0) a read that met the end of the file or a line that reported a
// hang-up.
bool isGone(int error);
// Whether the events poll() returned for a descriptor report a hang-up.
bool hungUp(short revents);
// Whether the line of fd reports a hang-up now (a readable descriptor that
// gives nothing).
bool lineHungUp(int fd);

// The failure text of the operation that met the loss, with the system's
// error number.
using FailureText = QString (*)(int code);
// "<failure text>\n<port>: <the system's reason>"; error 0 (a hang-up) is
// given as EIO, with its own reason.
QString message(FailureText failed, int error, const QString &port);

} // namespace DeviceLoss
