// SPDX-License-Identifier: MIT
#include "serial/SerialDevice.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "base/KError.h"

namespace SerialDevice {

namespace {

struct Rate {
    int baud;
    speed_t code;
};
// The rates with a termios constant (the driver sets any other through
// termios2, see SerialBaud.cpp).
constexpr Rate kRates[] = {{1200, B1200},     {2400, B2400},     {4800, B4800},     {9600, B9600},
                           {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
                           {230400, B230400}, {460800, B460800}, {500000, B500000}, {576000, B576000},
                           {921600, B921600}, {1000000, B1000000}};

[[noreturn]] void fail(int fd, const QString &why)
{
    if (fd >= 0)
        ::close(fd);
    raise(why);
}

// What an open changes on the device before it can still be refused, and
// how to put it back, so that a refused open leaves the device as it found
// it: the exclusive flag (left set, no other program of a user could open
// the device) and the line settings.
struct Found {
    int fd;
    bool exclusive = false; // already set by the holder of the device
    bool setExclusive = false;
    bool hasLine = false;
    termios line{};

    [[noreturn]] void fail(const QString &why)
    {
        if (hasLine)
            ::tcsetattr(fd, TCSANOW, &line);
        if (setExclusive && !exclusive)
            ::ioctl(fd, TIOCNXCL);
        SerialDevice::fail(fd, why);
    }
};

} // namespace

bool setStandardSpeed(termios &tio, int baudRate)
{
    for (const Rate &r : kRates) {
        if (r.baud == baudRate) {
            ::cfsetispeed(&tio, r.code);
            ::cfsetospeed(&tio, r.code);
            return true;
        }
    }
    return false;
}

QString pathOf(const QString &portName)
{
    return portName.contains(QLatin1Char('/')) ? portName : QStringLiteral("/dev/") + portName;
}

int open(const QString &path, int baudRate)
{
    if (baudRate <= 0)
        raise(QString::fromUtf8("Baudrate %1 nicht möglich").arg(baudRate));
    const QByteArray native = path.toLocal8Bit();
    const int fd = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        raise(systemReason(errno));
    if (!::isatty(fd))
        fail(fd, QStringLiteral("%1 ist keine serielle Schnittstelle").arg(path));
    // Exclusive use: a second opener (another program) is refused with EBUSY.
    Found found{fd};
    int exclusive = 0;
    found.exclusive = ::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
    if (::ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY && errno != EINVAL)
        fail(fd, systemReason(errno));
    found.setExclusive = true;
    // The flag does not bind root; a lock on the device binds every program
    // that takes it, this one in a second instance too. It goes with the
    // descriptor.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        found.fail(systemReason(errno == EWOULDBLOCK ? EBUSY : errno));

    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        found.fail(systemReason(errno));
    found.line = tio;
    found.hasLine = true;
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~tcflag_t(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY | INPCK | ISTRIP);
    tio.c_iflag |= IGNPAR; // no parity check; NUL and every other byte arrive as data
    // The descriptor is non-blocking, so reads return at once with what is
    // waiting; VMIN 1 makes an empty queue read as EAGAIN and 0 mean hang-up.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    const bool standard = setStandardSpeed(tio, baudRate);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0)
        found.fail(systemReason(errno));
    if (!standard && !setAnyBaudRate(fd, baudRate))
        found.fail(QString::fromUtf8("Baudrate %1 nicht möglich: %2").arg(baudRate).arg(systemReason(errno)));

    // DTR and RTS inactive; a pseudo-terminal has no modem lines, which is no failure.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIC, &lines);
    return fd;
}

} // namespace SerialDevice
