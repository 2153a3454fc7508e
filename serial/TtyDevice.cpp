// SPDX-License-Identifier: MIT
#include "serial/TtyDevice.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

TtyDevice::~TtyDevice()
{
    // Give up exclusive use first: a device another process keeps open (a
    // board simulator holding its side) would stay locked otherwise.
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
}

ssize_t TtyDevice::read(char *buffer, size_t count) { return ::read(fd_, buffer, count); }

ssize_t TtyDevice::write(const char *data, size_t count) { return ::write(fd_, data, count); }

void TtyDevice::purge(bool input, bool output)
{
    if (input || output)
        ::tcflush(fd_, input && output ? TCIOFLUSH : input ? TCIFLUSH : TCOFLUSH);
}
