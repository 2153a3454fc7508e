// SPDX-License-Identifier: MIT
#pragma once
// One open device under the port component: a serial device (a tty) or a
// network stream. The component's parts read, write and watch it through
// this interface, with the system's conventions: a count, or -1 with errno
// set (EAGAIN when nothing can be done now; a read of 0 is the end of the
// line). The descriptor is non-blocking and what the parts watch with
// poll() and socket notifiers. Destroying the device closes it.

#include <QString>
#include <memory>
#include <sys/types.h>

class NetWait;

class PortDevice {
public:
    virtual ~PortDevice() = default;
    virtual int descriptor() const = 0;
    virtual ssize_t read(char *buffer, size_t count) = 0;
    virtual ssize_t write(const char *data, size_t count) = 0;
    // Received data the device already holds beyond what its descriptor
    // shows (a network stream that read ahead while it was being set up).
    virtual bool holdsData() const { return false; }
    // Drops what the device's driver holds and has not sent yet; the count
    // of bytes dropped as far as the driver tells it (0 where it does not).
    virtual int dropOutput() = 0;
    // The modem lines and the break: false, with errno, where the device
    // refuses.
    enum Line { Dtr, Rts };
    virtual bool setLine(Line line, bool on) = 0;
    virtual bool setBreak(bool on) = 0;
};

// Opens a port's device: a network port's name (NetAddress.h) connects, any
// other name opens the serial device (SerialDevice::pathOf). Throws KError
// with the reason.
std::unique_ptr<PortDevice> openPortDevice(const QString &name, int baudRate, NetWait &wait);
