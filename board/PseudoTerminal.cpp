// SPDX-License-Identifier: MIT
#include "board/PseudoTerminal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {
// Reads errno, so it has to be called straight after the failing call, before close() can change
// the value.
QString systemError(const char *what) { return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno))); }
} // namespace

bool PseudoTerminal::open(QString *error)
{
    // Opening again first releases the earlier pair, which would otherwise leak.
    close();
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) {
        *error = systemError("posix_openpt");
        return false;
    }
    char name[128] = {};
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 || ::ptsname_r(master_, name, sizeof name) != 0) {
        *error = systemError("pseudo-terminal");
        close();
        return false;
    }
    // The terminal settings below are made through this handle as well.
    slaveKeep_ = ::open(name, O_RDWR | O_NOCTTY);
    if (slaveKeep_ < 0) {
        *error = systemError(name);
        close();
        return false;
    }
    termios raw{};
    ::tcgetattr(slaveKeep_, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slaveKeep_, TCSANOW, &raw);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    slavePath_ = QString::fromLocal8Bit(name);
    return true;
}

// Forgetting the descriptor keeps close() and the destructor from closing what the caller now
// owns. The slave handle stays here, so this object should live as long as the master is in use.
int PseudoTerminal::takeMaster()
{
    const int fd = master_;
    master_ = -1;
    return fd;
}

void PseudoTerminal::close()
{
    if (master_ >= 0)
        ::close(master_);
    if (slaveKeep_ >= 0)
        ::close(slaveKeep_);
    // The -1 values make a repeated close() harmless.
    master_ = slaveKeep_ = -1;
    slavePath_.clear();
}
