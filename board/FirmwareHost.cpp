#include "board/FirmwareHost.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
// A running program waits while this much of its output is unwritten.
constexpr qsizetype kPauseBacklog = 16 * 1024;
// Beyond this, answers are dropped: the other side has stopped reading.
constexpr qsizetype kMaxBacklog = 1024 * 1024;
} // namespace

FirmwareHost::FirmwareHost(int fd, BoardClock clock, QObject *parent)
    : QObject(parent), fd_(fd), firmware_(std::move(clock))
{
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    readNotifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    writeNotifier_ = new QSocketNotifier(fd_, QSocketNotifier::Write, this);
    writeNotifier_->setEnabled(false);
    sliceTimer_ = new QTimer(this);
    sliceTimer_->setSingleShot(true);
    sliceTimer_->setInterval(0);
    connect(readNotifier_, &QSocketNotifier::activated, this, &FirmwareHost::readable);
    connect(writeNotifier_, &QSocketNotifier::activated, this, &FirmwareHost::writable);
    connect(sliceTimer_, &QTimer::timeout, this, &FirmwareHost::runSlice);
}

FirmwareHost::~FirmwareHost()
{
    delete readNotifier_;
    delete writeNotifier_;
    if (fd_ >= 0)
        ::close(fd_);
}

void FirmwareHost::readable()
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            const QByteArray bytes(buffer, n);
            if (onReceived)
                onReceived(bytes);
            send(firmware_.receive(bytes));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        lose(n == 0 ? QStringLiteral("end of input") : QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    scheduleSlice();
}

void FirmwareHost::send(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    if (queue_.size() + bytes.size() > kMaxBacklog)
        return;
    queue_ += bytes;
    writable();
}

void FirmwareHost::writable()
{
    while (!queue_.isEmpty()) {
        const ssize_t n = ::write(fd_, queue_.constData(), size_t(queue_.size()));
        if (n > 0) {
            queue_.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        lose(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    writeNotifier_->setEnabled(!queue_.isEmpty());
    scheduleSlice();
}

void FirmwareHost::scheduleSlice()
{
    if (firmware_.busy() && queue_.size() < kPauseBacklog && !sliceTimer_->isActive())
        sliceTimer_->start();
}

void FirmwareHost::runSlice()
{
    send(firmware_.service());
    scheduleSlice();
}

void FirmwareHost::lose(const QString &reason)
{
    readNotifier_->setEnabled(false);
    writeNotifier_->setEnabled(false);
    sliceTimer_->stop();
    queue_.clear();
    emit lineLost(reason);
}
