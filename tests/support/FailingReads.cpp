// SPDX-License-Identifier: MIT
#include "FailingReads.h"

#include <atomic>
#include <cerrno>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// Defines pread and pread64 so that calls to them pass one check, which either reports EIO or
// forwards to the raw system call. The settings and the failure count are atomics, so reads on
// other threads can go on while a test changes them.
std::atomic<qint64> g_from{-1};
std::atomic<int> g_times{0};
std::atomic<int> g_failed{0};

bool failsHere(int fd, off_t offset)
{
    if (g_from < 0 || offset < g_from || g_times == 0)
        return false;
    struct stat st {};
    // A regular file with link count 0 has no name left; named files, pipes and terminals are read
    // normally.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 0)
        return false;
    // A negative count is not used up, so -1 goes on failing reads.
    if (g_times > 0)
        --g_times;
    ++g_failed;
    return true;
}

ssize_t readAt(int fd, void *buffer, size_t count, off_t offset)
{
    if (failsHere(fd, offset)) {
        errno = EIO;
        return -1;
    }
    // Calling pread() here would lead straight back into this function.
    return ssize_t(::syscall(SYS_pread64, fd, buffer, count, offset));
}
} // namespace

void failUnnamedReads(qint64 fromOffset, int times)
{
    // The count is stored before the offset arms the check, so a read in between does not meet the
    // new offset with an old count.
    g_times = times;
    g_from = fromOffset;
}
void stopFailingReads()
{
    g_from = -1;
    g_times = 0;
}
int failedReads() { return g_failed; }

extern "C" {
ssize_t pread(int fd, void *buffer, size_t count, off_t offset) { return readAt(fd, buffer, count, offset); }
ssize_t pread64(int fd, void *buffer, size_t count, off_t offset) { return readAt(fd, buffer, count, offset); }
}
