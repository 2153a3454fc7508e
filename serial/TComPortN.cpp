// SPDX-License-Identifier: MIT
#include "serial/TComPortN.h"

#include <cerrno>

#include "serial/DeviceLoss.h"
#include "serial/NetWait.h"
#include "serial/PortDevice.h"
#include "base/Errors.h"
#include "base/KError.h"
#include "serial/SerialContext.h"
#include "serial/SerialDevice.h"

namespace {
// Looked up again at each call and not kept, so a registration or an opening works on the context
// that is current at that moment.
VirtualPorts &virtualPorts() { return SerialContext::current().virtualPorts; }
} // namespace

// The parts get nullptr as parent because they are members: a QObject parent would delete them a
// second time.
TComPortN::TComPortN(const QString &name, QObject *parent)
    : QObject(parent), notifications_(
                           reader_, [this](int slice) { emit RxChar(slice); },
                           [this](int error) { readingFailed(error); }, nullptr),
      writer_(reader_, notifications_, [this] { emit Writable(); }, nullptr)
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
    // The connecting lets the event loop run, so a handler can get here again while the first call
    // is still waiting.
    if (opening_)
        raise(QString::fromUtf8("Verbindung wird schon aufgebaut"));
    QString device = port_;
    std::function<void()> virtualClose;
    if (const VirtualPort *virt = virtualPorts().find(port_)) {
        device = virt->open();
        // Copied out here, so closing needs no second lookup; port_ keeps the registered name,
        // which the loss message shows.
        virtualClose = virt->close;
    }
    if (device.isEmpty())
        raise(QString::fromUtf8("Kein Port gewählt"));
    try {
        NetWait wait;
        opening_ = &wait;
        struct Done {
            NetWait *&opening;
            // Runs on return and on a throw alike, and before wait is destroyed, so Close() never
            // cancels through a dangling pointer.
            ~Done() { opening = nullptr; }
        } done{opening_};
        device_ = openPortDevice(device, baud_, wait);
    } catch (const KError &) {
        if (virtualClose)
            virtualClose();
        throw;
    }
    // Set only after success, so Connected() stays false through a failed opening.
    fd_ = device_->descriptor();
    virtualClose_ = std::move(virtualClose);
    // The reader needs its device before start(), which builds the notifier on the reader's
    // descriptor.
    reader_.setDevice(device_.get());
    writer_.setDevice(device_.get());
    notifications_.start(device_->holdsData());
}

void TComPortN::Close() noexcept
{
    // During an opening virtualClose_ is still empty; Open() holds that function in a local and
    // runs it itself when the connecting fails.
    if (opening_)
        opening_->cancel();
    // The notifier is switched off while its descriptor is still open.
    notifications_.stop();
    writer_.setDevice(nullptr);
    device_.reset();
    fd_ = -1;
    reader_.setDevice(nullptr);
    if (virtualClose_) {
        // Emptied before the call, so a Close() from inside it finds nothing to run twice.
        auto close = std::move(virtualClose_);
        virtualClose_ = nullptr;
        close();
    }
}

void TComPortN::Write(const char *data, int count)
{
    const WriteResult r = writer_.write(data, count);
    if (r.ok())
        return;
    if (r.lost())
        loseDevice();
    // Built after Lost() has been emitted, so a handler that turned loss reporting off there
    // already silences this failure.
    const QString failure = failureText(r);
    if (failure.isEmpty())
        throw KAbort(); // someone waits to reopen the device: nothing is shown
    raise(failure);
}

QString TComPortN::failureText(const WriteResult &r) const
{
    if (r.ok())
        return {};
    if (!r.lost())
        return r.failure();
    return reportLoss_ ? DeviceLoss::message(r.failedText, r.error, port_) : QString();
}

namespace {
bool noDevice()
{
    // Gives callers a reason in errno for a closed port too, as after a driver's refusal.
    errno = EBADF;
    return false;
}
} // namespace

bool TComPortN::setDtr(bool on) { return device_ ? device_->setLine(PortDevice::Dtr, on) : noDevice(); }
bool TComPortN::setRts(bool on) { return device_ ? device_->setLine(PortDevice::Rts, on) : noDevice(); }
bool TComPortN::setBreak(bool on) { return device_ ? device_->setBreak(on) : noDevice(); }

WriteResult TComPortN::WriteSome(const char *data, int count)
{
    const WriteResult r = writer_.writeSome(data, count);
    if (r.lost())
        loseDevice();
    return r;
}

int TComPortN::Read(char *buffer, int count)
{
    // A closed port throws here, before anything is discarded.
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

void TComPortN::loseDevice()
{
    // Closed first, so handlers of Lost() see Connected() false and can call Open() again.
    Close();
    emit Lost();
}

void TComPortN::readingFailed(int error)
{
    // Noticed by the port itself, between handlers: its own notification fails.
    UnpromptedScope notification;
    guarded([&] {
        if (DeviceLoss::isGone(error)) {
            loseDevice();
            if (reportLoss_) // else someone waits to reopen it: nothing is shown
                raise(DeviceLoss::message(PortReader::failedText, error, port_));
            return;
        }
        // Any other failure would wake us up without end: said once, and the
        // line is not watched any more.
        notifications_.stopWatching();
        // The port stays open: Connected() remains true until someone calls Close().
        raise(PortReader::failedText(error));
    });
}
