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
#include "serial/PortReader.h"
#include "serial/RxNotifications.h"

namespace {
// The end of a write that met the system's error (0: the line hung up).
WriteResult ended(int error, WriteResult::FailureText failedText = PortWriter::failedText)
{
    WriteResult r;
    r.error = error;
    if (DeviceLoss::isGone(error)) {
        r.status = WriteResult::Status::Lost;
        r.failedText = PortWriter::failedText; // a loss is the write's, also when reading met it
    } else {
        r.status = WriteResult::Status::Failed;
        r.failedText = failedText;
    }
    return r;
}
} // namespace

PortWriter::PortWriter(PortReader &reader, RxNotifications &notifications, std::function<void()> writable,
                       QObject *parent)
    : QObject(parent), reader_(reader), notifications_(notifications), writable_(std::move(writable))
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

WriteResult PortWriter::write(const char *data, int count)
{
    if (fd_ < 0)
        return ended(EBADF);
    notifications_.writeBegins();
    struct Ends {
        RxNotifications &n;
        ~Ends() { n.writeEnds(); }
    } ends{notifications_};
    QDeadlineTimer deadline(timeoutMs(count));
    int taken = 0;
    while (taken < count) {
        const ssize_t n = put(data + taken, count - taken);
        if (n > 0) {
            taken += int(n);
            bytesWritten_ += n;
            if (observer_)
                observer_();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        WriteResult r = n < 0 && errno != EAGAIN && errno != EWOULDBLOCK ? ended(errno) : waitUntilWritable(deadline);
        if (!r.ok()) {
            r.taken = taken;
            return r;
        }
    }
    WriteResult r;
    r.taken = taken;
    return r;
}

WriteResult PortWriter::waitUntilWritable(const QDeadlineTimer &deadline)
{
    // The driver's queue is full: wait until it takes more, up to the time-out.
    for (;;) {
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return ended(ETIMEDOUT);
        pollfd p{fd_, short(reader_.room(true) > 0 ? POLLOUT | POLLIN : POLLOUT), 0};
        const int r = ::poll(&p, 1, int(qMin<qint64>(left, kWriteWaitSliceMs)));
        if (r < 0 && errno != EINTR)
            return ended(errno);
        if (observer_)
            observer_();
        if (r <= 0)
            continue;
        if (p.revents & POLLIN) {
            const WriteResult read = takeWhileWriting();
            if (!read.ok())
                return read;
        }
        if (DeviceLoss::hungUp(p.revents))
            return ended(0);
        if (p.revents & POLLOUT)
            return {};
    }
}

WriteResult PortWriter::takeWhileWriting()
{
    // A board that talks while a long send waits would overflow the driver's
    // small input buffer: its bytes go into the queue now, since no
    // notification takes any before the send ends.
    int error = 0;
    const int got = reader_.read(true, error);
    if (got > 0)
        notifications_.arrivedWhileWriting();
    if (got >= 0)
        return {};
    return ended(error, PortReader::failedText);
}

WriteResult PortWriter::writeSome(const char *data, int count)
{
    if (fd_ < 0)
        return ended(EBADF);
    WriteResult r;
    int &taken = r.taken;
    while (taken < count) {
        const ssize_t n = put(data + taken, count - taken);
        if (n > 0) {
            taken += int(n);
            bytesWritten_ += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK || taken > 0) {
            // The driver's queue is full; or what was taken counts, and the
            // next call meets the failure again.
            r.status = WriteResult::Status::Full;
            break;
        }
        return ended(errno);
    }
    return r;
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
            // Called after the disabling, so a watchWritable(true) made inside the handler stays
            // in force.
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
    // Deleted later because this may run inside the notifier's own activated signal.
    writeNotifier_->deleteLater();
    writeNotifier_ = nullptr;
}
