// SPDX-License-Identifier: MIT
#pragma once
// Which present device is the one that went away. A USB serial number
// identifies a device only when it is not empty and no other device of the
// same VID:PID carries it (many CH340 and CP210x adapters have none, or all
// report the same one); otherwise the device's place on the bus (the USB
// port it is plugged into) together with its VID:PID does; where neither is
// known only the same path leads back to it. Pure logic on inventory records.

#include <QList>
#include <QString>

#include "serial/PortInventory.h"

struct PortIdentity {
    PortRecord record;             // the device as it was listed when it was opened
    bool known = false;            // a record was found for the opened path
    bool serialIdentifies = false; // its serial number was its own among the devices present then

    // The identity of the device at path, among the devices present.
    static PortIdentity of(const QString &path, const QList<PortRecord> &present);
    // True when the device can be found again by USB ids (serial or place).
    bool byUsb() const;
    // The present devices that may be the one noted; more than one means the
    // device cannot be told apart, and none of them is the right one to open.
    QList<PortRecord> candidates(const QList<PortRecord> &present) const;
};

// True when the two paths lead to the same device node (links followed).
bool samePortPath(const QString &pathA, const QString &pathB);
