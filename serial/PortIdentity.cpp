// SPDX-License-Identifier: MIT
#include "serial/PortIdentity.h"

#include <QFileInfo>

namespace {

// Notes which device stands behind a path and later picks it out of a fresh list. of() finds the
// record by its path and settles, against the devices present at that time, whether the serial
// number is unique. candidates() relies on that verdict: it searches by serial number, or else by
// place on the bus, and both searches accept only the same USB model.
bool sameModel(const PortRecord &a, const PortRecord &b)
{
    return a.hasUsbIds && b.hasUsbIds && a.vendorId == b.vendorId && a.productId == b.productId;
}

QList<PortRecord> sameSerial(const PortRecord &device, const QList<PortRecord> &present)
{
    QList<PortRecord> found;
    for (const PortRecord &record : present)
        if (sameModel(record, device) && record.serialNumber == device.serialNumber)
            found.append(record);
    return found;
}

QList<PortRecord> samePlace(const PortRecord &device, const QList<PortRecord> &present)
{
    QList<PortRecord> found;
    // An unknown place must match nothing, or all devices of the model without a known place would
    // seem to be in the same one.
    if (device.busLocation.isEmpty())
        return found;
    for (const PortRecord &record : present)
        if (sameModel(record, device) && record.busLocation == device.busLocation)
            found.append(record);
    return found;
}

} // namespace

bool samePortPath(const QString &pathA, const QString &pathB)
{
    if (pathA == pathB)
        return true;
    // The canonical path is empty for a path that does not exist; without the check below, two
    // different missing paths would count as the same device.
    const QString a = QFileInfo(pathA).canonicalFilePath();
    return !a.isEmpty() && a == QFileInfo(pathB).canonicalFilePath();
}

PortIdentity PortIdentity::of(const QString &path, const QList<PortRecord> &present)
{
    PortIdentity identity;
    for (const PortRecord &record : present) {
        if (!samePortPath(record.systemPath, path))
            continue;
        identity.record = record;
        identity.known = true;
        // The record is itself in the list, so a count of 1 means that no other device shares its
        // serial number.
        identity.serialIdentifies = record.hasUsbIds && !record.serialNumber.trimmed().isEmpty() &&
                                    sameSerial(record, present).size() == 1;
        break;
    }
    return identity;
}

bool PortIdentity::byUsb() const
{
    return known && record.hasUsbIds && (serialIdentifies || !record.busLocation.isEmpty());
}

QList<PortRecord> PortIdentity::candidates(const QList<PortRecord> &present) const
{
    if (!byUsb())
        return {};
    if (serialIdentifies) {
        const QList<PortRecord> bySerial = sameSerial(record, present);
        if (bySerial.size() <= 1)
            return bySerial;
        // Another device with the same serial has come meanwhile: its place tells.
        const QList<PortRecord> there = samePlace(record, bySerial);
        // If the place singles out none or several, all devices with the serial number are
        // returned, so the caller sees a count above 1 and does not take a wrong one.
        return there.size() == 1 ? there : bySerial;
    }
    return samePlace(record, present);
}
