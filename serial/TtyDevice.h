// SPDX-License-Identifier: MIT
#pragma once
// A serial device of the system as the port component's device: the
// descriptor SerialDevice::open() gave, read and written as it is.

#include "serial/PortDevice.h"

class TtyDevice final : public PortDevice {
public:
    explicit TtyDevice(int fd) : fd_(fd) {}
    ~TtyDevice() override;
    TtyDevice(const TtyDevice &) = delete;
    TtyDevice &operator=(const TtyDevice &) = delete;

    int descriptor() const override { return fd_; }
    ssize_t read(char *buffer, size_t count) override;
    ssize_t write(const char *data, size_t count) override;
    // tcflush of the output queue; the count from TIOCOUTQ (a pseudo-terminal gives 0).
    int dropOutput() override;
    bool setLine(Line line, bool on) override;
    bool setBreak(bool on) override;

private:
    int fd_;
};
