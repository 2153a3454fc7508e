// SPDX-License-Identifier: MIT
#include "serial/PortReconnect.h"

#include "base/Clock.h"
#include "base/KError.h"
#include "serial/SerialDevice.h"
#include "serial/TComPortN.h"

PortReconnect::PortReconnect(Clock &clock, TComPortN &port, QObject *parent)
    : QObject(parent), port_(port), retry_(clock.timer([this] { retry(); }))
{
    connect(&port_, &TComPortN::Lost, this, &PortReconnect::onLost);
}

PortReconnect::~PortReconnect() = default;

bool PortReconnect::waiting() const { return retry_->isActive(); }

void PortReconnect::stop() { retry_->stop(); }

void PortReconnect::setArmed(bool on)
{
    armed_ = on;
    port_.setReportLoss(!on);
    if (!on)
        retry_->stop();
    else if (port_.Connected())
        noteOpened();
}

void PortReconnect::noteOpened()
{
    identity_ = PortIdentity{};
    if (!armed_ || !port_.Connected())
        return;
    // The system's list is read only when reconnecting is wanted.
    identity_ = PortIdentity::of(SerialDevice::pathOf(port_.Port()), portinventory::systemPorts());
}

void PortReconnect::onLost()
{
    if (!armed_)
        return;
    retry_->start(kRetryMs);
    severalShown_ = 0;
    emit waitingFor(port_.Port());
}

QString PortReconnect::currentName(int &count) const
{
    count = 1;
    if (!identity_.byUsb())
        return port_.Port();
    const QList<PortRecord> fitting = identity_.candidates(portinventory::systemPorts());
    count = int(fitting.size());
    if (count != 1)
        return {};
    // The name the user chose while it leads to the device (a by-id link
    // does), else the device's new name.
    const PortRecord &device = fitting.front();
    if (samePortPath(device.systemPath, SerialDevice::pathOf(port_.Port())))
        return port_.Port();
    return device.systemPath == SerialDevice::pathOf(device.portName) ? device.portName : device.systemPath;
}

void PortReconnect::retry()
{
    int count = 0;
    const QString name = currentName(count);
    // The waiting text says when the device cannot be told apart, and again
    // when it can.
    const int several = count > 1 ? count : 0;
    if (several != severalShown_) {
        severalShown_ = several;
        if (several)
            emit severalFit(port_.Port(), several);
        else
            emit waitingFor(port_.Port());
    }
    if (name.isEmpty())
        return;
    const QString before = port_.Port();
    port_.setPort(name);
    try {
        port_.Open();
    } catch (const KError &) {
        port_.setPort(before); // not there yet (or not ready): the next try
        return;
    }
    retry_->stop();
    emit reopened(name);
}
