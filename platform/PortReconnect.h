// SPDX-License-Identifier: MIT
#pragma once
// Waits for a lost device and opens it again. Armed, it turns the port's loss
// reports off (the user is told through the status bar instead); when the
// port reports Lost() it tries to reopen the same port with the same settings
// every kRetryMs, on a timer of the installed clock, until the open succeeds or stop() is called. A
// USB device that comes back under another path (ttyACM0 → ttyACM1, after a
// board reset) is found by its VID:PID and serial number, noted when the port
// was opened.

#include <QObject>
#include <memory>

#include "platform/PortInventory.h"

class ClockTimer;

class TComPortN;

class PortReconnect : public QObject {
    Q_OBJECT
public:
    explicit PortReconnect(TComPortN &port, QObject *parent = nullptr);
    ~PortReconnect() override;

    void setArmed(bool on);
    bool armed() const { return armed_; }
    bool waiting() const;

    // The port was opened (by the user): the device it is, to find it again.
    void noteOpened();
    // Ends the waiting; the port stays as it is.
    void stop();

    static constexpr int kRetryMs = 250;

signals:
    // The device is gone, the port closed; reopening is being tried.
    void waitingFor(const QString &portName);
    // The port is open again, under this name.
    void reopened(const QString &portName);

private:
    void onLost();
    void retry();
    // The name to open now: for a noted USB device the port's own name while
    // it leads there, else the device's present name, empty while it is
    // absent; without a USB identity the port's own name.
    QString currentName() const;

    TComPortN &port_;
    std::unique_ptr<ClockTimer> retry_;
    bool armed_ = false;
    PortRecord identity_; // hasUsbIds false when the device has none (or none was noted)
};
