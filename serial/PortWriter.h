// SPDX-License-Identifier: MIT
#pragma once
// The writing side of the port component. A blocking write hands every byte
// to the driver in order and returns when the driver has taken them; while
// the driver's queue is full it waits, in slices of kWriteWaitSliceMs so that
// the observer can show a long send's progress, and takes what the line
// brings meanwhile into the receive queue (as much as the reader's rule
// allows while writing), so the driver's input buffer cannot overflow; the
// notification for it follows when the write has ended. A send that must
// leave the window alive writes without waiting instead (writeSome) and
// watches for the moment the driver takes more.
//
// Every write returns what happened (WriteResult.h): the bytes taken, and a
// failure as "WriteFile function failed (win error code: N)" or, when it
// means the device is gone (DeviceLoss), as a loss, which the component
// turns into closing the port and Lost() once the call has returned.

#include <QObject>
#include <functional>

#include "serial/WriteResult.h"

class PortDevice;
class PortReader;
class QDeadlineTimer;
class QSocketNotifier;
class RxNotifications;

class PortWriter : public QObject {
public:
    static constexpr int kWriteWaitSliceMs = 100;

    // writable: the driver can take more (watchWritable).
    PortWriter(PortReader &reader, RxNotifications &notifications, std::function<void()> writable,
               QObject *parent);

    // The descriptor to write (-1: none).
    void setDescriptor(int fd);
    // The device to write (nullptr: none; not owned), as setDescriptor().
    void setDevice(PortDevice *device);

    // How long a write of this many bytes may take: 100 ms per byte plus
    // 1000 ms (a board reading at a slow rate still takes a large write).
    static constexpr qint64 timeoutMs(qint64 bytes) { return 100 * bytes + 1000; }
    // Writes all bytes, within timeoutMs(count): Taken, or the loss or
    // failure that ended it (the time-out fails with ETIMEDOUT; a loss
    // noticed while reading during the write is told as the write's).
    WriteResult write(const char *data, int count);
    // Writes what the driver takes now, without waiting: Taken, Full with
    // the count taken (0 when its queue is full), or a loss or failure
    // with nothing taken; a failure after some bytes were taken is Full,
    // and the next call meets it.
    WriteResult writeSome(const char *data, int count);
    // While on, writable follows as soon as the driver can take more.
    void watchWritable(bool on);
    // Drops what the driver holds and has not sent yet; the count of bytes
    // dropped as far as the driver tells it (0 where it does not: a
    // pseudo-terminal).
    int dropQueued();

    qint64 bytesWritten() const { return bytesWritten_; }
    void setObserver(std::function<void()> observer) { observer_ = std::move(observer); }

    static QString failedText(int code);

private:
    // Taken: the driver can take more now; else the loss or failure met.
    WriteResult waitUntilWritable(const QDeadlineTimer &deadline);
    WriteResult takeWhileWriting();
    void dropWatch();

    PortReader &reader_;
    RxNotifications &notifications_;
    std::function<void()> writable_;
    int fd_ = -1;
    PortDevice *device_ = nullptr; // written through it when set, else the descriptor itself
    ssize_t put(const char *data, int count);
    QSocketNotifier *writeNotifier_ = nullptr; // made at the first watchWritable(true)
    qint64 bytesWritten_ = 0;
    std::function<void()> observer_;
};
