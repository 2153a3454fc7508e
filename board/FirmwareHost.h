// SPDX-License-Identifier: MIT
#pragma once
// Serves the simulated firmware on a file descriptor (the master side of a
// pseudo-terminal, or a real serial device): reads whatever arrives, hands it
// to the firmware and writes the answers back. Input is read at all times,
// also while answers wait to be written, so a program that writes a large
// file while not reading cannot lock up with the board. A running BASIC
// program advances a slice at a time from the event loop of the host's
// thread, and pauses while much of its output is still unwritten. Answers
// beyond a backlog of 1 MB are dropped (the other side has stopped reading),
// and the host says so on standard error.

#include <QByteArray>
#include <QObject>
#include <functional>

#include "board/Firmware.h"

class QSocketNotifier;
class QTimer;

class FirmwareHost : public QObject {
    Q_OBJECT
public:
    // Takes over fd (made non-blocking) and closes it when destroyed.
    FirmwareHost(int fd, BoardClock clock, QObject *parent = nullptr);
    ~FirmwareHost() override;

    Firmware &firmware() { return firmware_; }
    // Called with every chunk of bytes received (the -v log).
    std::function<void(const QByteArray &)> onReceived;

signals:
    // The line went away (the device was unplugged); the host has stopped.
    void lineLost(const QString &reason);

private:
    void readable();
    void writable();
    void runSlice();
    void send(const QByteArray &bytes);
    void scheduleSlice();
    void lose(const QString &reason);
    qsizetype backlog() const { return queue_.size() - head_; }

    int fd_;
    Firmware firmware_;
    QSocketNotifier *readNotifier_;
    QSocketNotifier *writeNotifier_;
    QTimer *sliceTimer_;
    // Answers not yet taken by the line: queue_ from head_ on. The written
    // front is dropped only when it is at least half the queue, so partial
    // writes cost no more than the bytes they take.
    QByteArray queue_;
    qsizetype head_ = 0;
    qint64 dropped_ = 0; // bytes of answers dropped since the backlog was last full
};
