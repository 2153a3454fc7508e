// SPDX-License-Identifier: MIT
#pragma once
// What the port list on "COM-Settings" offers, as pure data: "COM1" …
// "COM20", then the system's serial ports (each with a tooltip of what the
// system knows of it), then the names the user typed and opened in this run,
// then the program's virtual ports (the demo board). Each name appears once.

#include <QList>
#include <QString>
#include <QStringList>

#include "serial/PortInventory.h"

struct PortEntry {
    QString name;
    QString toolTip; // empty where there is nothing to tell

    bool operator==(const PortEntry &other) const { return name == other.name && toolTip == other.toolTip; }
};

// The lines of a system port's tooltip: its device path, description,
// manufacturer, USB VID:PID, serial number and /dev/serial/by-id/ link, each
// only where the system knows it.
QString portToolTip(const PortRecord &record);

QList<PortEntry> portEntries(const QList<PortRecord> &system, const QStringList &typed,
                             const QStringList &virtualPorts);
