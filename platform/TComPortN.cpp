// SPDX-License-Identifier: MIT
#include "platform/TComPortN.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSocketNotifier>

#include <algorithm>

#include <cerrno>
#include <climits>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/Errors.h"
#include "platform/FrameThrottle.h"
#include "platform/KError.h"
#include "platform/SerialContext.h"
#include "platform/SerialDevice.h"

namespace {

VirtualPorts &virtualPorts() { return SerialContext::current().virtualPorts; }

QString writeFailed(int code)
{
    return QStringLiteral("WriteFile function failed (win error code: %1)").arg(code);
}
QString readFailed(int code)
{
    return QStringLiteral("ReadFile function failed (win error code: %1)").arg(code);
}

// Errors of a read or write that mean the device itself is gone: the
// adapter was pulled, the board reset and left the bus, the other end of a
// pseudo-terminal closed.
constexpr int kDeviceGone[] = {EIO, ENXIO, ENODEV};

// The one rule for a lost device: a read or write failed with one of those,
// or (error 0) a read met the end of the file or the line reported a hang-up.
bool deviceIsGone(int error)
{
    return error == 0 || std::find(std::begin(kDeviceGone), std::end(kDeviceGone), error) != std::end(kDeviceGone);
}

// Poll results that say the line hung up.
constexpr short kHangUpEvents = POLLHUP | POLLERR | POLLNVAL;

// Sets a flag for the lifetime of a scope.
struct FlagScope {
    explicit FlagScope(bool &flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    bool &flag_;
};

// Runs a function when the scope ends, also by an exception.
template <class F>
struct AtScopeEnd {
    F f;
    ~AtScopeEnd() { f(); }
};
template <class F>
AtScopeEnd(F) -> AtScopeEnd<F>;

} // namespace

TComPortN::TComPortN(const QString &name, QObject *parent) : QObject(parent)
{
    setObjectName(name);
    // Collected data is read at the displays' frame, in the same wake-up.
    collect_ = new FrameThrottle([this] { onCollected(); }, this);
}

TComPortN::~TComPortN() { Close(); }

void TComPortN::registerVirtualPort(const QString &name, VirtualPort port) { virtualPorts().add(name, std::move(port)); }

QStringList TComPortN::virtualPortNames() { return virtualPorts().names(); }

void TComPortN::Open()
{
    if (fd_ >= 0)
        return;
    QString device = port_;
    std::function<void()> virtualClose;
    if (const VirtualPort *virt = virtualPorts().find(port_)) {
        device = virt->open();
        virtualClose = virt->close;
    }
    if (device.isEmpty())
        raise(QString::fromUtf8("Kein Port gewählt"));
    try {
        fd_ = SerialDevice::open(SerialDevice::pathOf(device), baud_);
    } catch (const KError &) {
        if (virtualClose)
            virtualClose();
        throw;
    }
    virtualClose_ = std::move(virtualClose);
    rx_.clear();
    rxHead_ = 0;
    readNotifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(readNotifier_, &QSocketNotifier::activated, this, &TComPortN::onReadable);
}

void TComPortN::Close() noexcept
{
    collect_->cancel();
    dropWriteWatch();
    if (readNotifier_) {
        readNotifier_->setEnabled(false);
        readNotifier_->deleteLater();
        readNotifier_ = nullptr;
    }
    if (fd_ >= 0) {
        // Give up exclusive use first: a device another process keeps open
        // (a board simulator holding its side) would stay locked otherwise.
        ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
        fd_ = -1;
    }
    rx_.clear();
    rxHead_ = 0;
    rxPending_ = false;
    heldByBacklog_ = false;
    if (virtualClose_) {
        auto close = std::move(virtualClose_);
        virtualClose_ = nullptr;
        close();
    }
}

QString TComPortN::writeFailedText(int code) { return writeFailed(code); }

void TComPortN::Write(const char *data, int count)
{
    if (fd_ < 0)
        raise(writeFailed(EBADF));
    FlagScope writing(inWrite_);
    AtScopeEnd afterWrite{[this] {
        if (rxPending_) { // bytes that arrived during the write get their notification now
            rxPending_ = false;
            postRx();
        }
    }};
    QDeadlineTimer deadline(100LL * count + 1000);
    while (count > 0) {
        const ssize_t n = ::write(fd_, data, size_t(count));
        if (n > 0) {
            data += n;
            count -= int(n);
            bytesWritten_ += n;
            if (writeObserver_)
                writeObserver_();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            writeFailure(errno);
        waitUntilWritable(deadline);
    }
}

void TComPortN::waitUntilWritable(const QDeadlineTimer &deadline)
{
    // The driver's queue is full: wait until it takes more, up to the time-out.
    // The wait is cut into slices so that the observer can show the progress.
    for (;;) {
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            raise(writeFailed(ETIMEDOUT));
        // Received bytes are taken meanwhile, up to the backlog limit.
        pollfd p{fd_, short(backlog() < kBacklogLimit ? POLLOUT | POLLIN : POLLOUT), 0};
        const int r = ::poll(&p, 1, int(qMin<qint64>(left, kWriteWaitSliceMs)));
        if (r < 0 && errno != EINTR)
            raise(writeFailed(errno));
        if (writeObserver_)
            writeObserver_();
        if (r <= 0)
            continue;
        if (p.revents & POLLIN)
            takeWhileWriting();
        if (p.revents & kHangUpEvents)
            loseDevice(writeFailed, 0);
        if (p.revents & POLLOUT)
            return;
    }
}

void TComPortN::takeWhileWriting()
{
    // A board that talks while a long send waits would overflow the driver's
    // small input buffer: its bytes go into the queue now, as many as the
    // backlog may hold, since no notification takes any before the send ends.
    int error = 0;
    const int got = readDriver(error, kBacklogLimit);
    if (got > 0)
        rxPending_ = true;
    if (got >= 0)
        return;
    if (deviceIsGone(error))
        loseDevice(writeFailed, error);
    raise(readFailed(error));
}

[[noreturn]] void TComPortN::writeFailure(int error)
{
    if (deviceIsGone(error))
        loseDevice(writeFailed, error);
    raise(writeFailed(error));
}

[[noreturn]] void TComPortN::loseDevice(FailureText failed, int error)
{
    // error 0: the line hung up without an error of its own.
    const QString reason = error != 0 ? QString::fromLocal8Bit(std::strerror(error))
                                      : QString::fromUtf8("Verbindung getrennt (hang-up)");
    const QString message = failed(error != 0 ? error : EIO) + QLatin1Char('\n') + port_ + QStringLiteral(": ") + reason;
    Close();
    emit Lost();
    if (!reportLoss_)
        throw KAbort();
    raise(message);
}

int TComPortN::InputCount()
{
    const qsizetype waiting = qMin<qsizetype>(backlog(), INT_MAX);
    return int(inRx_ ? qMin<qsizetype>(waiting, offered_) : waiting);
}

int TComPortN::Read(char *buffer, int count)
{
    const int n = Peek(buffer, count);
    Discard(n);
    return n;
}

int TComPortN::Peek(char *buffer, int count)
{
    if (fd_ < 0)
        raise(readFailed(EBADF));
    const int n = qMin(count, InputCount());
    std::memcpy(buffer, rx_.constData() + rxHead_, size_t(qMax(0, n)));
    return qMax(0, n);
}

void TComPortN::Discard(int count)
{
    const int taken = qBound(0, count, InputCount());
    if (inRx_)
        offered_ -= taken;
    rxHead_ += taken;
    if (rxHead_ == rx_.size()) {
        rx_.resize(0); // keeps the capacity
        rxHead_ = 0;
    } else if (rxHead_ > 65536 && rxHead_ * 2 > rx_.size()) {
        rx_.remove(0, rxHead_);
        rxHead_ = 0;
    }
}

qsizetype TComPortN::enoughBetweenSlices() const
{
    // In a flood no more than the next two slices: reading a driver that keeps
    // refilling costs time too, and the window must get its turn between slices.
    return qMin<qsizetype>(kBacklogLimit, qMax<qsizetype>(65536, 2LL * sliceBytes_));
}

int TComPortN::readDriver(int &error, qsizetype enough)
{
    // Everything waiting (a terminal driver hands out at most a few KiB per
    // read), until the backlog holds enough.
    constexpr int kChunk = 65536;
    int total = 0;
    error = 0;
    while (backlog() < enough) {
        const qsizetype at = rx_.size();
        rx_.resize(at + kChunk);
        const ssize_t n = ::read(fd_, rx_.data() + at, kChunk);
        error = n < 0 ? errno : 0;
        rx_.resize(at + qMax<ssize_t>(n, 0));
        if (n > 0) {
            total += int(n);
            continue;
        }
        if (n < 0 && error == EINTR)
            continue;
        if (n < 0 && (error == EAGAIN || error == EWOULDBLOCK))
            return total;
        // End of file or an error: the bytes read so far are delivered first,
        // the next read meets the failure again.
        return total > 0 ? total : -1;
    }
    return total;
}

bool TComPortN::lineHungUp() const
{
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & kHangUpEvents);
}

void TComPortN::readingFailed(int error)
{
    // Noticed by the port itself, between handlers: its own notification fails.
    UnpromptedScope notification;
    guarded([&] {
        if (deviceIsGone(error))
            loseDevice(readFailed, error);
        // Any other failure would wake us up without end: said once, and the
        // line is not watched any more.
        readNotifier_->setEnabled(false);
        raise(readFailed(error));
    });
}

void TComPortN::onReadable()
{
    if (backlog() >= enoughBetweenSlices()) {
        // Enough waiting: the driver holds the rest until a slice has been
        // taken (resumeReading()); a notifier left on would wake the loop for
        // nothing meanwhile. Bytes in the driver are an arrival, though: the
        // bytes left waiting after a failed notification get their next one.
        readNotifier_->setEnabled(false);
        heldByBacklog_ = true;
        if (!rxScheduled_)
            deliverRx();
        return;
    }
    int error = 0;
    const int got = readDriver(error, enoughBetweenSlices());
    if (got < 0) {
        readingFailed(error);
        return;
    }
    if (got == 0) {
        // Readable but nothing read: the line may have hung up, which would
        // wake us up without end.
        if (lineHungUp())
            readingFailed(0);
        return;
    }
    if (got < kBurstBytes) {
        // Trickling data: collect for a while instead of waking up for every packet.
        readNotifier_->setEnabled(false);
        collect_->request();
        deliverRx();
        return;
    }
    // A burst: reading the driver and handling a slice are two passes of the
    // event loop, so that painting and input get their turn between them too.
    postRx();
}

void TComPortN::onCollected()
{
    if (fd_ < 0)
        return;
    int error = 0;
    const int got = readDriver(error, enoughBetweenSlices());
    if (got < 0) {
        readingFailed(error);
        return;
    }
    if (got > 0 && got < kBurstBytes)
        collect_->request(); // still trickling
    else
        readNotifier_->setEnabled(true); // a burst, or quiet again: wake up at the next byte
    if (got > 0)
        deliverRx();
}

void TComPortN::postRx()
{
    if (rxScheduled_)
        return;
    rxScheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            rxScheduled_ = false;
            deliverRx();
        },
        Qt::QueuedConnection);
}

void TComPortN::deliverRx()
{
    if (fd_ < 0)
        return;
    if (inRx_ || inWrite_) {
        rxPending_ = true;
        return;
    }
    const int waiting = InputCount();
    if (waiting <= 0)
        return;
    const int slice = qMin(waiting, sliceBytes_);
    QElapsedTimer cost;
    cost.start();
    {
        FlagScope receiving(inRx_);
        UnpromptedScope notification;
        offered_ = slice;
        emit RxChar(slice);
    }
    const int taken = slice - offered_;
    adaptSlice(taken, cost.nsecsElapsed());
    // The rest of a flood follows at once; after a failure (the slice was not
    // taken whole) the waiting bytes wait for the next arrival, as before, so
    // the driver must be watched again whatever is waiting.
    const bool more = taken == slice && InputCount() > 0;
    resumeReading(!more);
    if (rxPending_ || more) {
        rxPending_ = false;
        postRx();
    }
}

void TComPortN::adaptSlice(int taken, qint64 ns)
{
    if (taken < kMinSliceBytes || ns <= 0)
        return; // too little to tell the cost per byte
    const double fit = double(kSliceTargetNs) * taken / double(ns);
    const int bytes = int(qBound<double>(kMinSliceBytes, fit, maxSlice_));
    sliceBytes_ = qMin(maxSlice_, (sliceBytes_ + bytes) / 2); // smooth out single slow passes
}

void TComPortN::resumeReading(bool whateverIsWaiting)
{
    if (!heldByBacklog_ || fd_ < 0 || (!whateverIsWaiting && backlog() >= enoughBetweenSlices()))
        return;
    heldByBacklog_ = false;
    if (!collect_->pending())
        readNotifier_->setEnabled(true);
}
