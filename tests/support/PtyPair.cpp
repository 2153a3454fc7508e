// SPDX-License-Identifier: MIT
#include "PtyPair.h"

#include <QElapsedTimer>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

// Opens a pseudo-terminal, makes it raw and exchanges bytes through its master side. The object
// also keeps a slave descriptor of its own, which holds the line up while no program has it open
// and lets the kernel be asked how many bytes still wait at that end. The master does not block,
// so sending and receiving wait in poll() instead. A descriptor of -1 means closed.
PtyPair::PtyPair()
{
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master_, &slave, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    slaveKeep_ = slave;
    slavePath_ = QString::fromLocal8Bit(name);
    // A program the test starts opens the line by its path, as a user's
    // would; it does not inherit the test's ends of it.
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slaveKeep_, F_SETFD, FD_CLOEXEC);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyPair::~PtyPair()
{
    if (master_ >= 0)
        ::close(master_);
    if (slaveKeep_ >= 0)
        ::close(slaveKeep_);
}

void PtyPair::write(const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(master_, p, size_t(left));
        if (n > 0) {
            p += n;
            left -= n;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            // A full line gives EAGAIN. Each wait is limited to 100 ms, but the loop retries
            // without an overall limit, so the call lasts until someone makes room.
            pollfd pfd{master_, POLLOUT, 0};
            ::poll(&pfd, 1, 100);
        } else {
            throw std::runtime_error("write to pty master failed");
        }
    }
}

int PtyPair::unread() const
{
    int waiting = 0;
    if (slaveKeep_ < 0 || ::ioctl(slaveKeep_, FIONREAD, &waiting) != 0)
        return -1;
    return waiting;
}

bool PtyPair::writeArrived(const QByteArray &bytes, int timeoutMs)
{
    const int before = unread();
    write(bytes);
    QElapsedTimer clock;
    clock.start();
    // Arrival is measured as growth: with 10 bytes unread before and 50 sent, the wait ends at 60.
    while (unread() < before + bytes.size()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        ::usleep(200);
    }
    return true;
}

QByteArray PtyPair::read(int waitMs, int quietMs)
{
    QByteArray out;
    int wait = waitMs;
    for (;;) {
        pollfd pfd{master_, POLLIN, 0};
        // The first wait lasts up to waitMs; once bytes are in, each further one lasts quietMs, so
        // a gap of that length ends the read.
        const int r = ::poll(&pfd, 1, out.isEmpty() ? wait : quietMs);
        if (r <= 0 || !(pfd.revents & POLLIN))
            return out;
        char buf[4096];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0)
            return out;
        out.append(buf, n);
        wait = 0;
    }
}

QByteArray PtyPair::readExactly(int n, int timeoutMs)
{
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    while (out.size() < n && clock.elapsed() < timeoutMs) {
        pollfd pfd{master_, POLLIN, 0};
        // Waiting in steps of 20 ms brings the loop back to check its time limit.
        if (::poll(&pfd, 1, 20) <= 0)
            continue;
        char buf[4096];
        // Asks only for what is missing, so later bytes stay on the line for the next read: with
        // 5000 wanted and 4096 in, at most 904.
        const ssize_t got = ::read(master_, buf, size_t(qMin<qsizetype>(n - out.size(), sizeof buf)));
        if (got > 0)
            out.append(buf, got);
    }
    return out;
}

void PtyPair::closeMaster()
{
    if (master_ >= 0)
        ::close(master_);
    // Keeps the destructor from closing the same number again, which may belong to another open
    // file by then.
    master_ = -1;
    if (slaveKeep_ >= 0)
        ::close(slaveKeep_);
    slaveKeep_ = -1;
}
