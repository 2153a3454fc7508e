// SPDX-License-Identifier: MIT
#pragma once
// What the system knows of its serial ports, behind a seam: the program lists
// the real devices, tests install a table of sample records instead.

#include <QList>
#include <QString>
#include <functional>

struct PortRecord {
    QString portName;      // as listed, e.g. "ttyACM0"
    QString systemPath;    // e.g. "/dev/ttyACM0"
    QString description;
    QString manufacturer;
    QString serialNumber;
    bool hasUsbIds = false;
    quint16 vendorId = 0;
    quint16 productId = 0;
    QString byIdPath;      // "/dev/serial/by-id/…" when the system has such a link, else empty
    // Where the device sits on the bus, the same for whatever is plugged into
    // that USB port under whatever port number: its USB interface's sysfs
    // path (serial/UsbPlace.h), else its /dev/serial/by-path link, else its
    // sysfs device; empty when the system knows none.
    QString busLocation;
};

namespace portinventory {

using Source = std::function<QList<PortRecord>()>;

// The serial ports present now, sorted by port name.
QList<PortRecord> systemPorts();

// Replaces where systemPorts() takes its records from (in the current
// SerialContext); an empty source restores the system's own list.
void setSource(Source source);

// The records the system reports, without any installed source.
QList<PortRecord> enumerateSystem();

} // namespace portinventory
