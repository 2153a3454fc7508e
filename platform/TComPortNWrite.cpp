// SPDX-License-Identifier: MIT
// Writing without waiting: the port's side of a send that runs from the event
// loop. The caller writes what the driver takes and, when its queue is full,
// watches for the moment it takes more; meanwhile reception, painting and
// input go on as at any other time.

#include "platform/TComPortN.h"

#include <QSocketNotifier>

#include <cerrno>
#include <unistd.h>

#include "platform/KError.h"

int TComPortN::WriteSome(const char *data, int count)
{
    if (fd_ < 0)
        raise(writeFailedText(EBADF));
    int taken = 0;
    while (taken < count) {
        const ssize_t n = ::write(fd_, data + taken, size_t(count - taken));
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
        writeFailure(errno);
    }
    return taken;
}

void TComPortN::watchWritable(bool on)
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
            emit Writable();
        });
    }
    writeNotifier_->setEnabled(on);
}

void TComPortN::dropWriteWatch()
{
    if (!writeNotifier_)
        return;
    writeNotifier_->setEnabled(false);
    writeNotifier_->deleteLater();
    writeNotifier_ = nullptr;
}
