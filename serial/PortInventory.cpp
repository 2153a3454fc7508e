// SPDX-License-Identifier: MIT
#include "serial/PortInventory.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <algorithm>

#include "serial/SerialContext.h"
#include "serial/UsbPlace.h"

namespace portinventory {

namespace {

// A reference into the current SerialContext, so setSource() writes the very slot systemPorts()
// reads, and another context keeps its own source.
Source &installedSource() { return SerialContext::current().portSource; }

// The by-id links point at the devices; map each device back to its link.
QString byIdLinkFor(const QString &systemPath)
{
    const QDir byId(QStringLiteral("/dev/serial/by-id"));
    // QDir::System is needed because the links lead to device nodes, which QDir::Files alone
    // leaves out.
    const QFileInfoList links = byId.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    // Both sides are resolved to the real node before comparing, so a link to ../../ttyUSB0
    // matches /dev/ttyUSB0.
    const QString target = QFileInfo(systemPath).canonicalFilePath();
    for (const QFileInfo &link : links)
        if (link.canonicalFilePath() == target)
            return link.absoluteFilePath();
    return {};
}

// The USB interface of a tty (…/usb1/1-2/1-2:1.0), else the by-path link
// that udev names after the bus, else its sysfs device.
QString busLocationOf(const QString &portName, const QString &systemPath)
{
    const QString interface = usbInterfaceOf(QStringLiteral("/sys"), portName);
    if (!interface.isEmpty())
        return interface;
    // Used only when no by-path link matches; canonicalFilePath() is empty for a path that does
    // not exist, which leaves the location empty.
    const QString device =
        QFileInfo(QStringLiteral("/sys/class/tty/%1/device").arg(portName)).canonicalFilePath();
    const QDir byPath(QStringLiteral("/dev/serial/by-path"));
    const QString target = QFileInfo(systemPath).canonicalFilePath();
    for (const QFileInfo &link : byPath.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        if (link.canonicalFilePath() == target)
            return link.absoluteFilePath();
    return device;
}

} // namespace

QList<PortRecord> enumerateSystem()
{
    QList<PortRecord> records;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        PortRecord r;
        r.portName = info.portName();
        r.systemPath = info.systemLocation();
        r.description = info.description();
        r.manufacturer = info.manufacturer();
        r.serialNumber = info.serialNumber();
        // Both ids must be present: a missing one reads as 0, so the two fields below mean
        // something only with this flag.
        r.hasUsbIds = info.hasVendorIdentifier() && info.hasProductIdentifier();
        r.vendorId = info.vendorIdentifier();
        r.productId = info.productIdentifier();
        r.byIdPath = byIdLinkFor(r.systemPath);
        // A port without both USB ids keeps an empty location, and its sysfs and by-path lookups
        // are skipped.
        if (r.hasUsbIds)
            r.busLocation = busLocationOf(r.portName, r.systemPath);
        records.append(r);
    }
    return records;
}

QList<PortRecord> systemPorts()
{
    QList<PortRecord> records = installedSource() ? installedSource()() : enumerateSystem();
    // Installed records are sorted as well. The order is by character, not by number: ttyUSB10
    // comes before ttyUSB2.
    std::sort(records.begin(), records.end(),
              [](const PortRecord &a, const PortRecord &b) { return a.portName < b.portName; });
    return records;
}

void setSource(Source source)
{
    // Takes effect at the next systemPorts() call, since no list is cached.
    installedSource() = std::move(source);
}

} // namespace portinventory
