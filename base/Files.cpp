// SPDX-License-Identifier: MIT
#include "base/Files.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "base/KError.h"

namespace {
// Serves both as the buffer's capacity and as the size from which a piece bypasses the buffer.
constexpr qint64 kBufferSize = 64 * 1024;

QString fullPath(const QString &path) { return QFileInfo(path).absoluteFilePath(); }

bool isPipeOrSocket(const struct stat &st) { return S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode); }
} // namespace

namespace FileMessages {
QString cannotOpen(const QString &path, const QString &reason)
{
    return QString::fromUtf8("Datei %1 kann nicht geöffnet werden. %2").arg(path, reason);
}
QString cannotCreate(const QString &path, const QString &reason)
{
    return QString::fromUtf8("Datei \"%1\" kann nicht erstellt werden. %2").arg(path, reason);
}
QString writeError() { return QStringLiteral("Stream-Schreibfehler"); }
QString cannotRead(const QString &path, const QString &reason)
{
    return QString::fromUtf8("Datei %1 kann nicht gelesen werden. %2").arg(path, reason);
}
QString endedEarly(qint64 bytesRead)
{
    return QString::fromUtf8("Die Datei endet nach %1 Bytes; sie ist kürzer geworden.").arg(bytesRead);
}
QString readError() { return QStringLiteral("Stream-Lesefehler"); }
QString writesCanWait()
{
    return QString::fromUtf8("Keine gewöhnliche Datei: in eine Pipe, einen Socket oder ein Terminal wird "
                             "nicht geschrieben, weil das Schreiben dort ohne Ende warten kann.");
}
QString incomplete(const QString &path, qint64 done, qint64 total, const QString &unit)
{
    return QString::fromUtf8("Datei \"%1\" nicht gespeichert, unvollständig: %2 von %3 %4")
        .arg(path)
        .arg(done)
        .arg(total)
        .arg(unit);
}
} // namespace FileMessages

int openWriteTarget(const QByteArray &native, int flags, QString *reason)
{
    // A pipe is told by its name first: opened without a reader it would
    // fail with a reason that says nothing to the user.
    struct stat st {};
    if (::stat(native.constData(), &st) == 0 && isPipeOrSocket(st)) {
        *reason = FileMessages::writesCanWait();
        return -1;
    }
    const int fd = ::open(native.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | flags, 0666);
    if (fd < 0) {
        *reason = systemReason(errno);
        return -1;
    }
    // Checked again on what was opened (the name may have changed
    // meanwhile), and a terminal, held by its flow control, is known only so.
    const bool known = ::fstat(fd, &st) == 0;
    if (!known || isPipeOrSocket(st) || ::isatty(fd)) {
        *reason = known ? FileMessages::writesCanWait() : systemReason(errno);
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Repeats read(), which may deliver less than asked, until n bytes are in or the file ends. A
// result below n therefore means the end was reached; -1 means failure, with errno as read() left
// it and the bytes got so far not counted.
qint64 readUpTo(int fd, char *buffer, qint64 n)
{
    qint64 got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd, buffer + got, size_t(n - got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return -1;
        if (r == 0)
            break;
        got += r;
    }
    return got;
}

TWriteFile::TWriteFile(const QString &path) : path_(fullPath(path))
{
    const QByteArray native = path_.toLocal8Bit();
    const bool existed = QFileInfo::exists(path);
    QString reason;
    fd_ = openWriteTarget(native, O_CREAT | O_CLOEXEC | O_APPEND, &reason);
    if (fd_ < 0)
        raise(existed ? FileMessages::cannotOpen(path_, reason) : FileMessages::cannotCreate(path_, reason));
    buffer_.reserve(kBufferSize);
}

// Only closes the descriptor: bytes still buffered are dropped, so close() has to be called first
// for a complete file.
TWriteFile::~TWriteFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void TWriteFile::write(const char *data, qint64 size)
{
    // Older bytes must leave before newer ones. With 65000 buffered and 1000 to come, 66000
    // exceeds 65536, so the 65000 are written and the 1000 start a new buffer. A piece of 65536 or
    // more always finds the buffer empty below.
    if (buffer_.size() + size > kBufferSize)
        flushBuffer();
    if (size >= kBufferSize) { // large pieces go out as they are
        writeAll(data, size);
        return;
    }
    buffer_.append(data, size);
}

void TWriteFile::writeLine(const char *latin1, qint64 size)
{
    // The line and its end in one piece of the buffer: a write that fails
    // leaves no torn line behind (flushBuffer()).
    if (buffer_.size() + size + 2 > kBufferSize)
        flushBuffer();
    buffer_.append(latin1, size);
    buffer_.append("\r\n", 2);
    if (buffer_.size() >= kBufferSize)
        flushBuffer();
}

void TWriteFile::writeAll(const char *p, qint64 left)
{
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes sets no errno and would keep the loop running forever, so it counts
        // as a full disk.
        if (n <= 0)
            fail(n < 0 ? errno : ENOSPC);
        p += n;
        left -= n;
    }
}

void TWriteFile::flushBuffer()
{
    if (buffer_.isEmpty())
        return;
    const QByteArray pending = std::exchange(buffer_, QByteArray());
    buffer_.reserve(kBufferSize);
    // A file that fills part-way through (a full disk) is cut back to the
    // end of the last line written whole.
    const off_t before = ::lseek(fd_, 0, SEEK_END);
    try {
        writeAll(pending.constData(), pending.size());
    } catch (const KError &) {
        const off_t after = ::lseek(fd_, 0, SEEK_END);
        if (before >= 0 && after > before) {
            const qsizetype written = qMin<qsizetype>(pending.size(), after - before);
            const qsizetype lineEnd = pending.lastIndexOf('\n', written - 1) + 1;
            if (::ftruncate(fd_, before + lineEnd) != 0) {
                // the write's failure is what is told
            }
        }
        throw;
    }
}

void TWriteFile::close()
{
    if (fd_ < 0)
        return;
    flushBuffer();
    // Given up before ::close(), even if that fails, so the destructor cannot close the same
    // number again when it may already belong to another file.
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        fail(errno);
}

// Writing to an open descriptor still succeeds after its file was deleted or renamed, so write
// errors alone would not reveal the loss. This compares the open file with whatever path_ names
// now.
void TWriteFile::checkStillThere() const
{
    struct stat open {}, named {};
    if (fd_ < 0)
        return;
    if (::fstat(fd_, &open) != 0)
        fail(errno);
    if (!S_ISREG(open.st_mode))
        return; // a device keeps no name to lose
    if (open.st_nlink == 0) // removed
        fail(ENOENT);
    if (::stat(path_.toLocal8Bit().constData(), &named) != 0) // renamed, or a folder on the way
        fail(errno);
    // Device and inode together identify a file, so a new file under the old name is noticed too.
    if (named.st_dev != open.st_dev || named.st_ino != open.st_ino)
        fail(QString::fromUtf8("An ihrer Stelle steht eine andere Datei."));
}

void TWriteFile::fail(int err) const { fail(systemReason(err)); }

void TWriteFile::fail(const QString &reason) const
{
    raise(FileMessages::writeError(), path_ + QStringLiteral(": ") + reason);
}
