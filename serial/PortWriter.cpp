// SPDX-License-Identifier: MIT
#include "serial/PortWriter.h"

#include <QDeadlineTimer>
#include <QSocketNotifier>

#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "serial/DeviceLoss.h"
#include "serial/PortDevice.h"
#include "base/KError.h"
#include "serial/PortReader.h"
#include "serial/RxNotifications.h"

PortWriter::PortWriter(PortReader &reader, RxNotifications &notifications, std::function<void(int error)> lost,
                       std::function<void()> writable, QObject *parent)
    : QObject(parent), reader_(reader), notifications_(notifications), lost_(std::move(lost)),
      writable_(std::move(writable))
{
}

QString PortWriter::failedText(int code)
{
    return QStringLiteral("WriteFile function failed (win error code: %1)").arg(code);
}

void PortWriter::setDescriptor(int fd)
{
    dropWatch();
    device_ = nullptr;
    fd_ = fd;
}

void PortWriter::setDevice(PortDevice *device)
{
    setDescriptor(device ? device->descriptor() : -1);
    device_ = device;
}

ssize_t PortWriter::put(const char *data, int count)
{
    return device_ ? device_->write(data, size_t(count)) : ::write(fd_, data, size_t(count));
}

[[noreturn]] void PortWriter::fail(int error)
{
    if (DeviceLoss::isGone(error))
        lost_(error);
    raise(failedText(error != 0 ? error : EIO));
}

void PortWriter::write(const char *data, int count)
{
    if (fd_ < 0)
        raise(failedText(EBADF));
    notifications_.writeBegins();
    struct Ends {
        RxNotifications &n;
        ~Ends() { n.writeEnds(); }
    } ends{notifications_};
    QDeadlineTimer deadline(timeoutMs(count));
    while (count > 0) {
        const ssize_t n = put(data, count);
        if (n > 0) {
            data += n;
            count -= int(n);
            bytesWritten_ += n;
            if (observer_)
                observer_();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            fail(errno);
        waitUntilWritable(deadline);
    }
}

void PortWriter::waitUntilWritable(const QDeadlineTimer &deadline)
{
    // The driver's queue is full: wait until it takes more, up to the time-out.
    for (;;) {
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            raise(failedText(ETIMEDOUT));
        pollfd p{fd_, short(reader_.room(true) > 0 ? POLLOUT | POLLIN : POLLOUT), 0};
        const int r = ::poll(&p, 1, int(qMin<qint64>(left, kWriteWaitSliceMs)));
        if (r < 0 && errno != EINTR)
            raise(failedText(errno));
        if (observer_)
            observer_();
        if (r <= 0)
            continue;
        if (p.revents & POLLIN)
            takeWhileWriting();
        if (DeviceLoss::hungUp(p.revents))
            fail(0);
        if (p.revents & POLLOUT)
            return;
    }
}

void PortWriter::takeWhileWriting()
{
    // A board that talks while a long send waits would overflow the driver's
    // small input buffer: its bytes go into the queue now, since no
    // notification takes any before the send ends.
    int error = 0;
    const int got = reader_.read(true, error);
    if (got > 0)
        notifications_.arrivedWhileWriting();
    if (got >= 0)
        return;
    if (DeviceLoss::isGone(error))
        lost_(error);
    raise(PortReader::failedText(error));
}

int PortWriter::writeSome(const char *data, int count)
{
    if (fd_ < 0)
        raise(failedText(EBADF));
    int taken = 0;
    while (taken < count) {
        const ssize_t n = put(data + taken, count - taken);
        if (n > 0) {
            taken += int(n);
            bytesWritten_ += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK)
            break; // the driver's queue is full
        if (taken > 0)
            break; // what was taken counts; the next call meets the failure again
        fail(errno);
    }
    return taken;
}

int PortWriter::dropQueued()
{
    if (fd_ < 0)
        return 0;
    if (device_)
        return device_->dropOutput();
    int queued = 0;
    if (::ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued < 0)
        queued = 0;
    ::tcflush(fd_, TCOFLUSH);
    return queued;
}

void PortWriter::watchWritable(bool on)
{
    if (fd_ < 0)
        return;
    if (!writeNotifier_) {
        if (!on)
            return;
        writeNotifier_ = new QSocketNotifier(fd_, QSocketNotifier::Write, this);
        connect(writeNotifier_, &QSocketNotifier::activated, this, [this] {
            // Level-triggered: one report per wish, the next after the caller asks again.
            writeNotifier_->setEnabled(false);
            writable_();
        });
    }
    writeNotifier_->setEnabled(on);
}

void PortWriter::dropWatch()
{
    if (!writeNotifier_)
        return;
    writeNotifier_->setEnabled(false);
    writeNotifier_->deleteLater();
    writeNotifier_ = nullptr;
}
