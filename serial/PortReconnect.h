// SPDX-License-Identifier: MIT
#pragma once
// Waits for a lost device and opens it again. Armed, it turns the port's loss
// reports off (the user is told through the status bar instead); when the
// port reports Lost() it tries to reopen the same port with the same settings
// every kRetryMs, on a timer of the clock it is handed, until the open succeeds
// or stop() is called. A USB device that comes back under another path (ttyACM0 → ttyACM1, after a
// board reset) is found by the identity noted when the port was opened
// (PortIdentity: its own serial number, else its place on the bus); when
// several present devices fit, none is opened until only one does.

#include <QObject>
#include <memory>

#include "serial/PortIdentity.h"

class Clock;
class ClockTimer;
class TComPortN;

class PortReconnect : public QObject {
    Q_OBJECT
public:
    // clock: what its tries run on (the maker's); it outlives the reconnector.
    PortReconnect(Clock &clock, TComPortN &port, QObject *parent = nullptr);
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
    // Several present devices fit the one that went away: none is opened.
    void severalFit(const QString &portName, int count);
    // The port is open again, under this name.
    void reopened(const QString &portName);

private:
    void onLost();
    void retry();
    // The name to open now: for a device found by its USB identity the port's
    // own name while it leads there, else the device's present name; empty
    // while it is absent or several fit (count tells how many); without such
    // an identity the port's own name.
    QString currentName(int &count) const;

    TComPortN &port_;
    std::unique_ptr<ClockTimer> retry_;
    bool armed_ = false;
    PortIdentity identity_;
    int severalShown_ = 0; // how many fitting devices the waiting text names, 0 for none
};
