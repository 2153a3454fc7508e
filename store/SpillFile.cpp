// SPDX-License-Identifier: MIT
#include "store/SpillFile.h"

#include <QByteArray>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <linux/falloc.h>
#include <unistd.h>

// Holds spilled bytes in a nameless temporary file addressed by offset. write() creates the file
// through open() when needed, while read() fails if none is open. Both share transferAll(), which
// leaves the cause of a failure in errno; write() copies it to lastError_.
QByteArray SpillFile::folder()
{
    const QByteArray dir = qgetenv("TMPDIR");
    return dir.isEmpty() ? QByteArray("/tmp") : dir;
}

bool SpillFile::open()
{
    if (fd_ >= 0)
        return true;
    const QByteArray dir = folder();
    fd_ = ::open(dir.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ >= 0)
        return true;
    // File systems without O_TMPFILE: a unique name, removed at once.
    QByteArray name = dir + "/kestrel-spill-XXXXXX";
    // mkostemp() replaces the X characters in the buffer itself, so name holds the real path for
    // unlink().
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) {
        lastError_ = errno;
        return false;
    }
    ::unlink(name.constData());
    return true;
}

namespace {
// Moves size bytes at offset with pread or pwrite, resuming after a partial
// transfer or a signal.
template <class Buffer, class Transfer>
bool transferAll(int fd, qint64 offset, Buffer *p, qint64 size, Transfer transfer)
{
    // With 10 bytes asked and 4 moved, pointer and offset advance by 4 and the next call asks for
    // 6.
    while (size > 0) {
        const ssize_t n = transfer(fd, p, size_t(size), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        // For pread, 0 means the end of the file, so a short read fails as a whole.
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC; // a file that takes nothing more
            return false;
        }
        p += n;
        offset += n;
        size -= n;
    }
    return true;
}
} // namespace

bool SpillFile::write(qint64 offset, const char *data, qint64 size)
{
    if (fd_ < 0 && !open())
        return false;
    if (transferAll(fd_, offset, data, size, ::pwrite))
        return true;
    lastError_ = errno;
    return false;
}

bool SpillFile::read(qint64 offset, char *out, qint64 size) const
{
    return fd_ >= 0 && transferAll(fd_, offset, out, size, ::pread);
}

void SpillFile::discard(qint64 offset, qint64 size)
{
    if (fd_ >= 0)
        (void)::fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, off_t(offset), off_t(size));
}

void SpillFile::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    // Lets the next write() create a new file and makes a second close() harmless.
    fd_ = -1;
}
