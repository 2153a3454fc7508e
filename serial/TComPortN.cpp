// SPDX-License-Identifier: MIT
#include "serial/TComPortN.h"

#include <cerrno>
#include <sys/ioctl.h>
#include <unistd.h>

#include "serial/DeviceLoss.h"
#include "base/Errors.h"
#include "base/KError.h"
#include "serial/SerialContext.h"
#include "serial/SerialDevice.h"

namespace {
VirtualPorts &virtualPorts() { return SerialContext::current().virtualPorts; }
} // namespace

TComPortN::TComPortN(const QString &name, QObject *parent)
    : QObject(parent), notifications_(
                           reader_, [this](int slice) { emit RxChar(slice); },
                           [this](int error) { readingFailed(error); }, nullptr),
      writer_(
          reader_, notifications_, [this](int error) { loseDevice(PortWriter::failedText, error); },
          [this] { emit Writable(); }, nullptr)
{
    setObjectName(name);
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
    reader_.setDescriptor(fd_);
    writer_.setDescriptor(fd_);
    notifications_.start();
}

void TComPortN::Close() noexcept
{
    notifications_.stop();
    writer_.setDescriptor(-1);
    if (fd_ >= 0) {
        // Give up exclusive use first: a device another process keeps open
        // (a board simulator holding its side) would stay locked otherwise.
        ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
        fd_ = -1;
    }
    reader_.setDescriptor(-1);
    if (virtualClose_) {
        auto close = std::move(virtualClose_);
        virtualClose_ = nullptr;
        close();
    }
}

void TComPortN::Write(const char *data, int count) { writer_.write(data, count); }

namespace {
bool setModemLine(int fd, int line, bool on)
{
    if (fd < 0) {
        errno = EBADF;
        return false;
    }
    return ::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line) == 0;
}
} // namespace

bool TComPortN::setDtr(bool on) { return setModemLine(fd_, TIOCM_DTR, on); }
bool TComPortN::setRts(bool on) { return setModemLine(fd_, TIOCM_RTS, on); }

bool TComPortN::setBreak(bool on)
{
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    return ::ioctl(fd_, on ? TIOCSBRK : TIOCCBRK) == 0;
}

int TComPortN::WriteSome(const char *data, int count) { return writer_.writeSome(data, count); }

int TComPortN::Read(char *buffer, int count)
{
    const int n = Peek(buffer, count);
    Discard(n);
    return n;
}

int TComPortN::Peek(char *buffer, int count)
{
    if (fd_ < 0)
        raise(PortReader::failedText(EBADF));
    return reader_.peek(buffer, count);
}

[[noreturn]] void TComPortN::loseDevice(FailureText failed, int error)
{
    const QString message = DeviceLoss::message(failed, error, port_);
    Close();
    emit Lost();
    if (!reportLoss_)
        throw KAbort();
    raise(message);
}

void TComPortN::readingFailed(int error)
{
    // Noticed by the port itself, between handlers: its own notification fails.
    UnpromptedScope notification;
    guarded([&] {
        if (DeviceLoss::isGone(error))
            loseDevice(PortReader::failedText, error);
        // Any other failure would wake us up without end: said once, and the
        // line is not watched any more.
        notifications_.stopWatching();
        raise(PortReader::failedText(error));
    });
}
