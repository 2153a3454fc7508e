// SPDX-License-Identifier: MIT
#pragma once
// Where a USB serial port sits on the bus, from the system's device tree
// (sysfs): the USB interface it belongs to (the device folder that has a
// bInterfaceNumber), which stays the same for whatever is plugged into that
// USB port, whatever number the port node gets. A CDC-ACM port's device is
// that interface; a usb-serial adapter's (CH340, CP210x, FTDI) is its port
// node ttyUSB<n> below the interface, whose name changes when the adapter
// comes back under another number.

#include <QString>

// The interface's folder for the tty portName under the tree at sysRoot
// ("/sys"); empty when the tty is not known there or sits on no USB interface.
QString usbInterfaceOf(const QString &sysRoot, const QString &portName);
