// SPDX-License-Identifier: MIT
#include "HeldReads.h"

#include <QFile>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// Only this flag is read without the lock, so a read() while nothing is held costs one atomic
// load. The other values are guarded by g_mutex, and g_holding is also changed under it, so a
// waiter cannot miss its wake-up between testing the flag and going to sleep.
std::atomic<bool> g_holding{false};
std::mutex g_mutex;
std::condition_variable g_released;
dev_t g_device = 0;
ino_t g_inode = 0;
off_t g_from = 0;
int g_waiting = 0;

bool heldHere(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    std::lock_guard<std::mutex> lock(g_mutex);
    // The offset where the read begins decides: with g_from at 4096, a read of 8192 bytes from
    // offset 0 passes whole, and the next one, starting at 8192, waits.
    return st.st_dev == g_device && st.st_ino == g_inode && ::lseek(fd, 0, SEEK_CUR) >= g_from;
}

void waitUntilReleased()
{
    std::unique_lock<std::mutex> lock(g_mutex);
    ++g_waiting;
    if (!g_released.wait_for(lock, std::chrono::seconds(5), [] { return !g_holding; }))
        g_holding = false; // given up: the reads that follow go on at once
    --g_waiting;
}
} // namespace

void holdReadsOf(const QString &path, qint64 fromOffset)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        qFatal("cannot hold reads of %s", qPrintable(path));
    std::lock_guard<std::mutex> lock(g_mutex);
    g_device = st.st_dev;
    g_inode = st.st_ino;
    g_from = off_t(fromOffset);
    g_holding = true;
}

void releaseHeldReads()
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_holding = false;
    }
    g_released.notify_all();
}

int readsWaiting()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_waiting;
}

extern "C" ssize_t read(int fd, void *buffer, size_t count)
{
    if (g_holding.load(std::memory_order_relaxed) && heldHere(fd))
        waitUntilReleased();
    // Goes straight to the kernel, since calling read() here would enter this function again.
    return ssize_t(::syscall(SYS_read, fd, buffer, count));
}
