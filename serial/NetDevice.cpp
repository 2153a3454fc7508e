// SPDX-License-Identifier: MIT
#include "serial/NetDevice.h"

#include <QSocketNotifier>

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

#include "base/Clock.h"
#include "base/KError.h"
#include "serial/NetAddress.h"
#include "serial/NetConnect.h"
#include "serial/NetWait.h"

namespace {
using C = TelnetCodec;
// The framing the line is held at (SerialDevice.h): 8N1.
constexpr unsigned char kDataBits = 8;
// A stretch escaped at a time: at most twice this on its way out.
constexpr size_t kStretch = 16384;
} // namespace

// One deadline covers the connecting and the Telnet set-up together. A raw stream is ready as soon
// as it is connected; there the rate is checked but not sent anywhere.
std::unique_ptr<NetDevice> NetDevice::open(const NetAddress &address, int baudRate, NetWait &wait)
{
    if (baudRate <= 0)
        raise(QString::fromUtf8("Baudrate %1 nicht möglich").arg(baudRate));
    const qint64 deadline = Clock::current().nowMs() + kOpenTimeoutMs;
    const int fd = NetConnect::connect(address, wait, deadline);
    // The device owns the descriptor from here, so a raise in setUp() closes it through the
    // destructor.
    std::unique_ptr<NetDevice> device(new NetDevice(fd, address.kind == NetAddress::Rfc2217));
    if (device->telnet_)
        device->setUp(baudRate, wait, deadline);
    return device;
}

NetDevice::~NetDevice() { ::close(fd_); }

// Runs the opening talk in three rounds: the option itself, then rate and framing, then flow
// control and modem lines. The first two must be answered, the last may stay unanswered. Answers
// arrive through the local notifier, which ends with this function.
void NetDevice::setUp(int baudRate, NetWait &wait, qint64 deadlineMs)
{
    QSocketNotifier readable(fd_, QSocketNotifier::Read);
    QObject::connect(&readable, &QSocketNotifier::activated, [&] { takeDuringSetUp(wait); });

    sendCommands(codec_.greeting());
    // A refusal also ends the wait, so it is reported at once and not after the deadline.
    awaitAnswers(wait, [this] { return codec_.comPortAccepted() || codec_.comPortRefused(); }, deadlineMs, true);
    if (codec_.comPortRefused())
        raise(QString::fromUtf8("der Server bietet keine COM-PORT-OPTION (RFC 2217)"));

    sendCommands(C::baudRate(quint32(baudRate)) + C::command(C::kSetDataSize, kDataBits) +
                 C::command(C::kSetParity, C::kParityNone) + C::command(C::kSetStopSize, C::kStopOne));
    awaitAnswers(
        wait,
        [this] {
            return answered_[C::kSetBaudRate] && answered_[C::kSetDataSize] && answered_[C::kSetParity] &&
                   answered_[C::kSetStopSize];
        },
        deadlineMs, true);
    const quint32 rate = C::baudRateOf(answer_[C::kSetBaudRate]);
    // The server answers with the rate it really set, so a different number means the wanted one
    // is not available.
    if (rate != quint32(baudRate))
        raise(QString::fromUtf8("Baudrate %1 nicht möglich: der Server meldet %2").arg(baudRate).arg(rate));
    struct Framing {
        int command;
        unsigned char value;
        const char *name;
    };
    for (const Framing &f : {Framing{C::kSetDataSize, kDataBits, "Datenbits"},
                             Framing{C::kSetParity, C::kParityNone, "Parität"},
                             Framing{C::kSetStopSize, C::kStopOne, "Stoppbits"}}) {
        const QByteArray &got = answer_[f.command];
        // The answer must be a single byte equal to the one asked for. A 7 for the data bits fails
        // and is shown as "07".
        if (got.size() != 1 || quint8(got[0]) != f.value)
            raise(QString::fromUtf8("%1 vom Server abgelehnt (Antwort %2)")
                      .arg(QString::fromUtf8(f.name), QString::fromLatin1(got.toHex())));
    }

    // Flow control and the modem lines: answered by a real serial device;
    // not waited for beyond a short while.
    answered_[C::kSetControl] = 0;
    // All three commands share one code, so their answers are counted together, from the zero set
    // above up to 3.
    sendCommands(C::command(C::kSetControl, C::kNoFlowControl) + C::command(C::kSetControl, C::kDtrOff) +
                 C::command(C::kSetControl, C::kRtsOff));
    const qint64 controlDeadline = qMin(deadlineMs, Clock::current().nowMs() + kControlWaitMs);
    // Not required, so running out of time is accepted here. A lost connection or a cancel still
    // raises.
    awaitAnswers(wait, [this] { return answered_[C::kSetControl] >= 3; }, controlDeadline, false);
}

// Waits until done() holds or the connection is lost. In lost_ a negative value means no loss, 0
// that the server closed, and any other the system's error.
void NetDevice::awaitAnswers(NetWait &wait, const std::function<bool()> &done, qint64 deadlineMs, bool required)
{
    const NetWait::Outcome outcome = wait.until([&] { return lost_ >= 0 || done(); }, deadlineMs);
    // Tested before the outcome, because a loss also ends the wait as Done.
    if (lost_ >= 0)
        raise(lost_ == 0 ? QString::fromUtf8("der Server hat die Verbindung getrennt") : systemReason(lost_));
    if (outcome == NetWait::Cancelled)
        raise(NetConnect::cancelledText());
    if (outcome == NetWait::TimedOut && required)
        raise(QString::fromUtf8("Zeitüberschreitung: der Server antwortet nicht auf RFC 2217 in 3 s"));
}

void NetDevice::sendCommands(const QByteArray &commands)
{
    control_ += commands;
    // A full socket is no failure: the rest stays in control_ and goes out with a later flush.
    if (!flushControl() && errno != EAGAIN && errno != EWOULDBLOCK)
        raise(systemReason(errno));
}

// Reads until the socket has nothing more. Answers are recorded by receive() on the way, and
// serial data that already comes in is kept in early_ for read().
void NetDevice::takeDuringSetUp(NetWait &wait)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = receive(buffer, sizeof buffer);
        if (n > 0) {
            early_.append(buffer, n);
            continue;
        }
        // End of stream and real errors are noted as a loss. EAGAIN only ends the loop, and EINTR
        // repeats the read.
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            lost_ = n == 0 ? 0 : errno;
        if (n == 0 || errno != EINTR)
            break;
    }
    wait.wake();
}

ssize_t NetDevice::read(char *buffer, size_t count)
{
    // Bytes that came during the set-up go out first, so their order is kept.
    if (!early_.isEmpty()) {
        const qsizetype n = qMin<qsizetype>(early_.size(), qsizetype(count));
        memcpy(buffer, early_.constData(), size_t(n));
        early_.remove(0, n);
        return n;
    }
    return receive(buffer, count);
}

// Returns serial data only. A block made up of Telnet commands alone decodes to 0 bytes, and
// returning that 0 would look like the end of the stream, so it reads again.
ssize_t NetDevice::receive(char *buffer, size_t count)
{
    if (!telnet_)
        return ::recv(fd_, buffer, count, 0);
    for (;;) {
        const ssize_t n = ::recv(fd_, buffer, count, 0);
        if (n <= 0)
            return n;
        int data = 0;
        codec_.decode(buffer, int(n), buffer, data);
        // settle() may send and thereby change errno, which is put back afterwards.
        const int saved = errno;
        settle();
        errno = saved;
        if (data > 0)
            return data;
    }
}

void NetDevice::settle()
{
    for (const C::Answer &a : codec_.answers()) {
        // The command is used as an index into the answer arrays, so codes outside their range are
        // dropped.
        if (a.command < 1 || a.command > C::kPurgeData)
            continue;
        // Counted, not just flagged, since the set-up waits for three answers to one command.
        ++answered_[a.command];
        answer_[a.command] = a.value;
        if (a.command == C::kNotifyLineState && a.value.size() == 1)
            lineState_ = quint8(a.value[0]);
        if (a.command == C::kNotifyModemState && a.value.size() == 1)
            modemState_ = quint8(a.value[0]);
    }
    codec_.answers().clear();
    if (!codec_.out().isEmpty()) {
        control_ += codec_.out();
        codec_.out().clear();
        flushControl(); // what the socket does not take now goes with the next write
    }
}

// Sends the waiting commands in order and drops just the part the socket took. True means that
// none are left.
bool NetDevice::flushControl()
{
    // While the second half of a doubled IAC is owed, a command sent now would be read as that
    // half.
    if (owe_)
        return control_.isEmpty(); // never between the halves of a doubled IAC
    while (!control_.isEmpty()) {
        const ssize_t n = ::send(fd_, control_.constData(), size_t(control_.size()), MSG_NOSIGNAL);
        if (n > 0) {
            control_.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = EAGAIN;
        return false;
    }
    return true;
}

// Returns how many of the caller's bytes went out whole, not the longer escaped count. Order on
// the wire is: an owed half, waiting commands, then data.
ssize_t NetDevice::write(const char *data, size_t count)
{
    if (!telnet_)
        return ::send(fd_, data, count, MSG_NOSIGNAL);
    size_t taken = 0;
    if (owe_) {
        const ssize_t n = ::send(fd_, "\xff", 1, MSG_NOSIGNAL);
        if (n <= 0) {
            if (n == 0)
                errno = EAGAIN;
            return -1;
        }
        owe_ = false;
        // That byte was not counted last time, so the caller passes it again at the front. Only
        // its second half was still due, and now it counts as taken.
        if (count > 0 && quint8(data[0]) == C::kIac)
            taken = 1; // the byte whose first half went out before
    }
    if (!flushControl())
        return taken > 0 ? ssize_t(taken) : -1;
    while (taken < count) {
        const size_t stretch = qMin(count - taken, kStretch);
        scratch_.resize(0);
        C::escape(data + taken, int(stretch), scratch_);
        const ssize_t n = ::send(fd_, scratch_.constData(), size_t(scratch_.size()), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Bytes already taken are reported first; an error that lasts shows up at the next
            // call.
            return taken > 0 ? ssize_t(taken) : -1;
        }
        // The bytes whose every half went out are taken.
        size_t sent = size_t(n);
        size_t whole = 0;
        while (whole < stretch) {
            const size_t need = quint8(data[taken + whole]) == C::kIac ? 2 : 1;
            // Example: "a", 0xff, "b" go out as 4 bytes. If the socket takes 2, "a" is whole and
            // one half of 0xff is left, so owe_ is set and only 1 byte counts as taken.
            if (sent < need) {
                owe_ = sent == 1;
                break;
            }
            sent -= need;
            ++whole;
        }
        taken += whole;
        // The socket took less than offered, so it is full for now.
        if (qsizetype(n) < scratch_.size())
            break;
    }
    // Covers the case where just half an IAC went out. A count of 0 ends here too.
    if (taken == 0) {
        errno = EAGAIN;
        return -1;
    }
    return ssize_t(taken);
}

// Asks the server to drop what it has not yet sent to the line. A raw stream has no such command,
// so nothing happens, and the result is 0 either way.
int NetDevice::dropOutput()
{
    if (telnet_) {
        control_ += C::command(C::kPurgeData, C::kPurgeTransmit);
        flushControl(); // what the socket does not take now goes with the next write
    }
    return 0;
}

// A raw stream has no modem lines and gives EINVAL.
bool NetDevice::setLine(Line line, bool on)
{
    if (!telnet_) {
        errno = EINVAL;
        return false;
    }
    const unsigned char value = line == Dtr ? (on ? C::kDtrOn : C::kDtrOff) : (on ? C::kRtsOn : C::kRtsOff);
    control_ += C::command(C::kSetControl, value);
    // A full socket counts as success, because the command stays queued in control_.
    return flushControl() || errno == EAGAIN || errno == EWOULDBLOCK;
}

// Works like setLine(): EINVAL on a raw stream, otherwise a queued command. Each call only
// switches the break on or off, so its length is up to the caller.
bool NetDevice::setBreak(bool on)
{
    if (!telnet_) {
        errno = EINVAL;
        return false;
    }
    control_ += C::command(C::kSetControl, on ? C::kBreakOn : C::kBreakOff);
    return flushControl() || errno == EAGAIN || errno == EWOULDBLOCK;
}
