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
    if (::ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY && errno != EINVAL)
        fail(fd, systemReason(errno));
    // The flag does not bind root; a lock on the device binds every program
    // that takes it, this one in a second instance too. It goes with the
    // descriptor.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        fail(fd, systemReason(errno == EWOULDBLOCK ? EBUSY : errno));

    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        fail(fd, systemReason(errno));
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
        fail(fd, systemReason(errno));
    if (!standard && !setAnyBaudRate(fd, baudRate))
        fail(fd, QString::fromUtf8("Baudrate %1 nicht möglich: %2").arg(baudRate).arg(systemReason(errno)));

    // DTR and RTS inactive; a pseudo-terminal has no modem lines, which is no failure.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIC, &lines);
    return fd;
}

} // namespace SerialDevice
