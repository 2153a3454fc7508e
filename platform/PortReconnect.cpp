// SPDX-License-Identifier: MIT
#include "platform/PortReconnect.h"

#include <QFileInfo>

#include "platform/Clock.h"
#include "platform/KError.h"
#include "platform/SerialDevice.h"
#include "platform/TComPortN.h"

namespace {

// Compares the paths with links resolved. A path that does not exist resolves to an empty string,
// so two missing devices do not count as the same.
bool sameDevice(const QString &pathA, const QString &pathB)
{
    const QString a = QFileInfo(pathA).canonicalFilePath();
    return !a.isEmpty() && a == QFileInfo(pathB).canonicalFilePath();
}

bool sameUsbDevice(const PortRecord &a, const PortRecord &b)
{
    return a.hasUsbIds && b.hasUsbIds && a.vendorId == b.vendorId && a.productId == b.productId &&
           a.serialNumber == b.serialNumber;
}

} // namespace

PortReconnect::PortReconnect(TComPortN &port, QObject *parent)
    : QObject(parent), port_(port), retry_(Clock::current().timer([this] { retry(); }))
{
    connect(&port_, &TComPortN::Lost, this, &PortReconnect::onLost);
}

PortReconnect::~PortReconnect() = default;

bool PortReconnect::waiting() const { return retry_->isActive(); }

void PortReconnect::stop() { retry_->stop(); }

void PortReconnect::setArmed(bool on)
{
    armed_ = on;
    // While armed the port does not report a loss itself; disarming turns its reports on again and
    // ends a running wait.
    port_.setReportLoss(!on);
    if (!on)
        retry_->stop();
    else if (port_.Connected())
        noteOpened();
}

void PortReconnect::noteOpened()
{
    // Cleared first, so that a port not found in the list does not keep the identity of the device
    // opened before it.
    identity_ = PortRecord{};
    if (!armed_ || !port_.Connected())
        return;
    // The system's list is read only when reconnecting is wanted.
    const QString path = SerialDevice::pathOf(port_.Port());
    for (const PortRecord &record : portinventory::systemPorts())
        if (record.systemPath == path || sameDevice(record.systemPath, path)) {
            identity_ = record;
            return;
        }
}

void PortReconnect::onLost()
{
    if (!armed_)
        return;
    retry_->start(kRetryMs);
    emit waitingFor(port_.Port());
}

QString PortReconnect::currentName() const
{
    if (!identity_.hasUsbIds)
        return port_.Port();
    // The name the user chose while it leads to the device (a by-id link
    // does), else the device's new name.
    const QString own = SerialDevice::pathOf(port_.Port());
    QString moved;
    for (const PortRecord &record : portinventory::systemPorts()) {
        if (!sameUsbDevice(record, identity_))
            continue;
        if (record.systemPath == own || sameDevice(record.systemPath, own))
            return port_.Port();
        // The short name is used only if it leads back to this very path; otherwise the full path
        // serves as the name.
        moved = record.systemPath == SerialDevice::pathOf(record.portName) ? record.portName : record.systemPath;
    }
    // Still empty when no listed port matched; retry() then leaves the port alone until the next
    // tick.
    return moved;
}

void PortReconnect::retry()
{
    const QString name = currentName();
    if (name.isEmpty())
        return;
    const QString before = port_.Port();
    // Open() works on the port's current name, so the candidate is set first.
    port_.setPort(name);
    try {
        port_.Open();
    } catch (const KError &) {
        // Putting the old name back also matters for currentName(), which compares the devices
        // with the name the user chose.
        port_.setPort(before); // not there yet (or not ready): the next try
        return;
    }
    // Stopped before the signal, so that waiting() is already false for its receivers.
    retry_->stop();
    emit reopened(name);
}
