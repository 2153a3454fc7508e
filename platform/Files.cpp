// SPDX-License-Identifier: MIT
#include "platform/Files.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

#include "platform/KError.h"

namespace {
constexpr qint64 kBufferSize = 64 * 1024;

QString systemReason(int err) { return QString::fromLocal8Bit(std::strerror(err)); }
QString fullPath(const QString &path) { return QFileInfo(path).absoluteFilePath(); }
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
} // namespace FileMessages

// Repeats the read until n bytes are in or the file ends, as one read() may deliver less than
// asked. A result below n therefore means the end of the file, and 0 that nothing was left. On -1
// errno still holds the reason, and the count of bytes already read is lost.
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

TWriteFile::TWriteFile(const QString &path, Mode mode)
{
    const QByteArray native = QFileInfo(path).absoluteFilePath().toLocal8Bit();
    const bool append = mode == Mode::Append;
    // Looked up before the open, since O_CREAT would make the file exist; it decides which of the
    // two messages a failure gets.
    const bool existed = append && QFileInfo::exists(path);
    fd_ = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0666);
    if (fd_ < 0) {
        // Kept at once, because the calls that build the message may overwrite errno.
        const int err = errno;
        raise(existed ? FileMessages::cannotOpen(fullPath(path), systemReason(err))
                      : FileMessages::cannotCreate(fullPath(path), systemReason(err)));
    }
    buffer_.reserve(kBufferSize);
}

// Only releases the descriptor. Bytes still in buffer_ are not written here, so the writer has to
// call close() to get them into the file and to learn of a failure.
TWriteFile::~TWriteFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void TWriteFile::write(const char *data, qint64 size)
{
    // Earlier bytes go out first, which keeps the order in the file even when a large piece
    // bypasses the buffer. With 65000 bytes waiting, a piece of 1000 would pass 65536, so the
    // 65000 are written and the piece starts the new buffer.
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
    write(latin1, size);
    write("\r\n", 2);
}

// write() may take only part of the data; the loop goes on behind what was taken, and repeats a
// call that a signal interrupted.
void TWriteFile::writeAll(const char *p, qint64 left)
{
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            raise(FileMessages::writeError());
        p += n;
        left -= n;
    }
}

void TWriteFile::flushBuffer()
{
    if (buffer_.isEmpty())
        return;
    // The buffer is emptied before the write, so that after a failure a later flush does not send
    // the same bytes a second time.
    const QByteArray pending = std::exchange(buffer_, QByteArray());
    buffer_.reserve(kBufferSize);
    writeAll(pending.constData(), pending.size());
}

void TWriteFile::close()
{
    if (fd_ < 0)
        return;
    flushBuffer();
    // Forgotten before the ::close(), so that the destructor does not close the same number again
    // when the error is raised.
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        raise(FileMessages::writeError());
}

QByteArray readWholeFile(const QString &path)
{
    const QByteArray native = QFileInfo(path).absoluteFilePath().toLocal8Bit();
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        raise(FileMessages::cannotOpen(fullPath(path), systemReason(errno)));
    QByteArray all;
    char chunk[64 * 1024];
    for (;;) {
        const qint64 n = readUpTo(fd, chunk, sizeof chunk);
        if (n < 0) {
            // Saved before ::close(), which may change errno.
            const int err = errno;
            ::close(fd);
            raise(FileMessages::cannotOpen(fullPath(path), systemReason(err)));
        }
        if (n == 0)
            break;
        all.append(chunk, n);
    }
    ::close(fd);
    return all;
}
