// SPDX-License-Identifier: MIT
#include "filexfer/ExclusiveFile.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Files.h"
#include "base/KError.h"

namespace {
// Takes the error number as an argument, so a caller can pass a reason that no system call
// reported, such as EISDIR for a folder.
[[noreturn]] void cannotOpen(const QString &path, int err)
{
    raise(FileMessages::cannotOpen(path, systemReason(err)));
}
} // namespace

std::unique_ptr<ExclusiveFile> ExclusiveFile::open(const QString &path)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    const QByteArray native = full.toLocal8Bit();
    // Non-blocking, so that opening a pipe without a writer cannot hang the
    // window; reads of regular files are not affected.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        cannotOpen(full, errno);
    std::unique_ptr<ExclusiveFile> file(new ExclusiveFile(fd, full));
    struct stat st;
    if (::fstat(fd, &st) != 0)
        cannotOpen(full, errno);
    if (S_ISDIR(st.st_mode))
        cannotOpen(full, EISDIR);
    // A device or a pipe is no file of the user's own: others (another
    // instance of this program too) may hold a lock on it.
    if (S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) != 0)
        cannotOpen(full, errno);
    return file;
}

ExclusiveFile::~ExclusiveFile() { ::close(fd_); } // closing releases the lock

qint64 ExclusiveFile::size() const
{
    struct stat st;
    // A failed query counts as size 0 and does not throw.
    return ::fstat(fd_, &st) == 0 ? qint64(st.st_size) : 0;
}

void ExclusiveFile::seekToStart()
{
    ::lseek(fd_, 0, SEEK_SET);
    // Kept in step with the descriptor's offset, because raiseEndedEarly reports it.
    position_ = 0;
}

qint64 ExclusiveFile::read(char *buffer, qint64 n)
{
    const qint64 got = readUpTo(fd_, buffer, n);
    if (got < 0)
        raise(FileMessages::cannotRead(path_, systemReason(errno)));
    position_ += got;
    return got;
}

void ExclusiveFile::raiseEndedEarly() const { raise(FileMessages::cannotRead(path_, FileMessages::endedEarly(position_))); }
