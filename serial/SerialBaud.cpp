// SPDX-License-Identifier: MIT
// Arbitrary baud rates through the kernel's termios2 interface. This file
// stands alone because <asm/termbits.h> cannot be combined with <termios.h>.

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace SerialDevice {

bool setAnyBaudRate(int fd, int baudRate)
{
    struct termios2 tio;
    if (::ioctl(fd, TCGETS2, &tio) != 0)
        return false;
    tio.c_cflag &= ~CBAUD;
    tio.c_cflag |= BOTHER;
    tio.c_ispeed = unsigned(baudRate);
    tio.c_ospeed = unsigned(baudRate);
    return ::ioctl(fd, TCSETS2, &tio) == 0;
}

} // namespace SerialDevice
