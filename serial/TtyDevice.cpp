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

int TtyDevice::dropOutput()
{
    int queued = 0;
    if (::ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued < 0)
        queued = 0;
    ::tcflush(fd_, TCOFLUSH);
    return queued;
}

bool TtyDevice::setLine(Line line, bool on)
{
    int bits = line == Dtr ? TIOCM_DTR : TIOCM_RTS;
    return ::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits) == 0;
}

bool TtyDevice::setBreak(bool on) { return ::ioctl(fd_, on ? TIOCSBRK : TIOCCBRK) == 0; }
