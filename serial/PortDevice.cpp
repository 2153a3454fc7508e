// SPDX-License-Identifier: MIT
#include "serial/PortDevice.h"

#include "base/KError.h"
#include "serial/NetAddress.h"
#include "serial/NetDevice.h"
#include "serial/SerialDevice.h"
#include "serial/TtyDevice.h"

// A name that is not a network one opens a tty and leaves wait unused; a network name must parse
// first, so a malformed one fails before connecting.
std::unique_ptr<PortDevice> openPortDevice(const QString &name, int baudRate, NetWait &wait)
{
    if (!NetAddress::isNetworkName(name))
        return std::make_unique<TtyDevice>(SerialDevice::open(SerialDevice::pathOf(name), baudRate));
    NetAddress address;
    QString why;
    if (!NetAddress::parse(name, address, why))
        raise(why);
    return NetDevice::open(address, baudRate, wait);
}
