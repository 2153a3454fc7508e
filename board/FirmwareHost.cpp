// SPDX-License-Identifier: MIT
#include "board/FirmwareHost.h"

#include <QSocketNotifier>
#include <QTimer>

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
// A running program waits while this much of its output is unwritten.
constexpr qsizetype kPauseBacklog = 16 * 1024;
// Beyond this, answers are dropped: the other side has stopped reading.
constexpr qsizetype kMaxBacklog = 1024 * 1024;
} // namespace

// The notifiers and the timer are children of this object, and their handlers run from the event
// loop of its thread, so the queue and the counters need no locking.
FirmwareHost::FirmwareHost(int fd, BoardClock clock, QObject *parent)
    : QObject(parent), fd_(fd), firmware_(std::move(clock))
{
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    readNotifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    writeNotifier_ = new QSocketNotifier(fd_, QSocketNotifier::Write, this);
    // A line with room is writable nearly all the time, so this notifier would fire without pause
    // if left on with nothing to send.
    writeNotifier_->setEnabled(false);
    sliceTimer_ = new QTimer(this);
    sliceTimer_->setSingleShot(true);
    // Zero lets the event loop deal with waiting input between slices; single-shot means each
    // further slice has to be scheduled again.
    sliceTimer_->setInterval(0);
    connect(readNotifier_, &QSocketNotifier::activated, this, &FirmwareHost::readable);
    connect(writeNotifier_, &QSocketNotifier::activated, this, &FirmwareHost::writable);
    connect(sliceTimer_, &QTimer::timeout, this, &FirmwareHost::runSlice);
}

FirmwareHost::~FirmwareHost()
{
    // The notifiers go before the descriptor is closed, because QObject would delete its children
    // only after this body and they would still watch a closed number.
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
    // An answer is dropped whole, never cut: with 1,048,000 bytes waiting, 576 more still fit and
    // 577 do not.
    if (backlog() + bytes.size() > kMaxBacklog) {
        if (dropped_ == 0)
            std::fprintf(stderr, "%s: the line takes no more answers (%lld bytes wait); dropping answers\n",
                         qPrintable(QCoreApplication::applicationName()), (long long)backlog());
        dropped_ += bytes.size();
        return;
    }
    // With 1000 bytes queued, a written front of 400 stays and one of 500 is removed.
    if (head_ > 0 && head_ >= queue_.size() / 2) {
        queue_.remove(0, head_);
        head_ = 0;
    }
    queue_ += bytes;
    writable();
}

void FirmwareHost::writable()
{
    while (backlog() > 0) {
        const ssize_t n = ::write(fd_, queue_.constData() + head_, size_t(backlog()));
        if (n > 0) {
            head_ += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        lose(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    if (backlog() == 0) {
        queue_.truncate(0);
        head_ = 0;
        if (dropped_ > 0) {
            std::fprintf(stderr, "%s: the line takes answers again; %lld bytes of answers were dropped\n",
                         qPrintable(QCoreApplication::applicationName()), (long long)dropped_);
            dropped_ = 0;
        }
    }
    // Only a leftover needs the notifier; an answer the line took at once leaves it off.
    writeNotifier_->setEnabled(backlog() > 0);
    // A program paused by the backlog resumes here once enough has been written.
    scheduleSlice();
}

void FirmwareHost::scheduleSlice()
{
    if (firmware_.busy() && backlog() < kPauseBacklog && !sliceTimer_->isActive())
        sliceTimer_->start();
}

void FirmwareHost::runSlice()
{
    // An empty answer makes send return before it reaches writable, so the next slice must be
    // scheduled here as well.
    send(firmware_.service());
    scheduleSlice();
}

void FirmwareHost::lose(const QString &reason)
{
    readNotifier_->setEnabled(false);
    writeNotifier_->setEnabled(false);
    sliceTimer_->stop();
    queue_.clear();
    head_ = 0;
    // Emitted last, so slots find the notifiers off and the queue empty; the descriptor stays open
    // until destruction.
    emit lineLost(reason);
}
