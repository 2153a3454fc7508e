// SPDX-License-Identifier: MIT
#pragma once
// A serial device opened and configured for the line the boards speak: raw
// 8 data bits, no parity, 1 stop bit, no flow control of any kind, the modem
// lines DTR and RTS inactive, receiver on, modem status ignored. The
// descriptor is non-blocking; reading and writing are left to the caller.

#include <QString>

struct termios;

namespace SerialDevice {

// Opens the device for reading and writing with exclusive use (the tty's
// exclusive flag and an exclusive flock on the descriptor, so a second opener
// gets "Device or resource busy", root or not); throws KError with the
// system's reason (or that the rate is refused) and, on failure, leaves
// nothing open and the device as it found it (its exclusive flag and line
// settings). Returns the descriptor.
int open(const QString &path, int baudRate);

// The device path of a port name: names without a folder live in /dev.
QString pathOf(const QString &portName);

// Sets any baud rate on an open descriptor (the driver may refuse it).
bool setAnyBaudRate(int fd, int baudRate);

// Puts a rate that has a termios constant into both directions of tio;
// false, and tio unchanged, for any other rate.
bool setStandardSpeed(termios &tio, int baudRate);

} // namespace SerialDevice
