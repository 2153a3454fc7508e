// SPDX-License-Identifier: MIT
#include "serial/UsbPlace.h"

#include <QDir>
#include <QFileInfo>

QString usbInterfaceOf(const QString &sysRoot, const QString &portName)
{
    const QString root = QFileInfo(sysRoot).canonicalFilePath();
    QString device = QFileInfo(QStringLiteral("%1/class/tty/%2/device").arg(sysRoot, portName)).canonicalFilePath();
    if (root.isEmpty() || device.isEmpty())
        return {};
    // Up from the port's device to the interface, never above the tree.
    while (device.startsWith(root + QLatin1Char('/'))) {
        if (QFileInfo::exists(device + QStringLiteral("/bInterfaceNumber")))
            return device;
        device = QFileInfo(device).path();
    }
    return {};
}
