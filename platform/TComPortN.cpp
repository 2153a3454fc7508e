#include "platform/TComPortN.h"

#include <QDeadlineTimer>
#include <QMap>

#include <cerrno>
#include <climits>
#include <poll.h>
#include <unistd.h>

#include "platform/KError.h"

namespace {

QMap<QString, TComPortN::VirtualPort> &virtualPorts()
{
    static QMap<QString, TComPortN::VirtualPort> ports;
    return ports;
}

QString writeFailed(int code)
{
    return QStringLiteral("WriteFile function failed (win error code: %1)").arg(code);
}
QString readFailed(int code)
{
    return QStringLiteral("ReadFile function failed (win error code: %1)").arg(code);
}

// Sets a flag for the lifetime of a scope.
struct FlagScope {
    explicit FlagScope(bool &flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    bool &flag_;
};

} // namespace

TComPortN::TComPortN(const QString &name, QObject *parent) : QObject(parent)
{
    setObjectName(name);
    serial_.setReadBufferSize(0); // unlimited: no received byte is ever dropped
    connect(&serial_, &QSerialPort::readyRead, this, &TComPortN::scheduleRx);
}

TComPortN::~TComPortN() { Close(); }

void TComPortN::registerVirtualPort(const QString &name, VirtualPort port)
{
    virtualPorts().insert(name, std::move(port));
}

QStringList TComPortN::virtualPortNames() { return virtualPorts().keys(); }

void TComPortN::Open()
{
    if (serial_.isOpen())
        return;
    QString device = port_;
    std::function<void()> virtualClose;
    const auto virt = virtualPorts().constFind(port_);
    if (virt != virtualPorts().constEnd()) {
        device = virt->open();
        virtualClose = virt->close;
    }
    if (device.isEmpty())
        raise(QStringLiteral("Kein Port gewählt"));
    serial_.setPortName(device);
    serial_.setBaudRate(baud_);
    serial_.setDataBits(QSerialPort::Data8);
    serial_.setParity(QSerialPort::NoParity);
    serial_.setStopBits(QSerialPort::OneStop);
    serial_.setFlowControl(QSerialPort::NoFlowControl);
    if (!serial_.open(QIODevice::ReadWrite)) {
        const QString reason = serial_.errorString();
        serial_.clearError();
        if (virtualClose)
            virtualClose();
        raise(reason);
    }
    if (baud_ <= 0 || serial_.baudRate() != baud_) {
        serial_.close();
        serial_.clearError();
        if (virtualClose)
            virtualClose();
        raise(QStringLiteral("Baudrate %1 nicht möglich").arg(baud_));
    }
    // Both modem lines inactive; a pseudo-terminal has none, which is no failure.
    serial_.setDataTerminalReady(false);
    serial_.setRequestToSend(false);
    serial_.clearError();
    virtualClose_ = std::move(virtualClose);
}

void TComPortN::Close() noexcept
{
    if (serial_.isOpen()) {
        serial_.close();
        serial_.clearError();
    }
    rxPending_ = false;
    if (virtualClose_) {
        auto close = std::move(virtualClose_);
        virtualClose_ = nullptr;
        close();
    }
}

void TComPortN::Write(const char *data, int count)
{
    if (!serial_.isOpen())
        raise(writeFailed(EBADF));
    FlagScope writing(inWrite_);
    const int fd = int(serial_.handle());
    QDeadlineTimer deadline(100LL * count + 1000);
    while (count > 0) {
        const ssize_t n = ::write(fd, data, size_t(count));
        if (n > 0) {
            data += n;
            count -= int(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            raise(writeFailed(errno));
        // The driver's queue is full: wait until it takes more, up to the time-out.
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            raise(writeFailed(ETIMEDOUT));
        pollfd p{fd, POLLOUT, 0};
        const int r = ::poll(&p, 1, int(left));
        if (r < 0 && errno != EINTR)
            raise(writeFailed(errno));
        if (r == 0)
            raise(writeFailed(ETIMEDOUT));
    }
}

int TComPortN::InputCount()
{
    return serial_.isOpen() ? int(qMin<qint64>(serial_.bytesAvailable(), INT_MAX)) : 0;
}

int TComPortN::Read(char *buffer, int count)
{
    if (!serial_.isOpen())
        raise(readFailed(EBADF));
    const qint64 n = serial_.read(buffer, count);
    if (n < 0)
        raise(readFailed(EIO));
    return int(n);
}

int TComPortN::Peek(char *buffer, int count)
{
    if (!serial_.isOpen())
        raise(readFailed(EBADF));
    const qint64 n = serial_.peek(buffer, count);
    if (n < 0)
        raise(readFailed(EIO));
    return int(n);
}

void TComPortN::Discard(int count)
{
    if (serial_.isOpen() && count > 0)
        serial_.skip(count);
}

void TComPortN::scheduleRx()
{
    if (rxScheduled_)
        return;
    rxScheduled_ = true;
    QMetaObject::invokeMethod(this, &TComPortN::deliverRx, Qt::QueuedConnection);
}

void TComPortN::deliverRx()
{
    rxScheduled_ = false;
    if (!serial_.isOpen())
        return;
    if (inRx_ || inWrite_) {
        rxPending_ = true;
        return;
    }
    const int waiting = InputCount();
    if (waiting <= 0)
        return;
    {
        FlagScope receiving(inRx_);
        emit RxChar(waiting);
    }
    if (rxPending_) {
        rxPending_ = false;
        scheduleRx();
    }
}
