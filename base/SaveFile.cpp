// SPDX-License-Identifier: MIT
#include "base/SaveFile.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "base/Files.h"
#include "base/KError.h"

namespace {
// Buffers output and sends it either to a QSaveFile or, for an existing special file, straight to
// a descriptor; the constructor picks one of the two. write() fills the buffer, writeOut() empties
// it to the chosen target, and commit() must come last to make the result count. Destruction
// without it cancels the QSaveFile.
constexpr qint64 kBufferSize = 256 * 1024;

// An existing target that is not a regular file: a device, a pipe, a socket.
bool isSpecialFile(const QByteArray &native)
{
    struct stat st {};
    return ::stat(native.constData(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}
// The reason a save of an existing file is refused when no new file can be
// made in its folder.
QString notInPlace(const QString &reason)
{
    return QString::fromUtf8("Im Ordner kann keine neue Datei angelegt werden (%1). Die Datei wird nicht an ihrer "
                             "Stelle überschrieben, sie bliebe bei einem Abbruch halb geschrieben zurück; "
                             "sie bleibt, wie sie war.")
        .arg(reason);
}
} // namespace

TSaveFile::TSaveFile(const QString &path) : path_(QFileInfo(path).absoluteFilePath())
{
    const QByteArray native = path_.toLocal8Bit();
    if (QFileInfo(path_).isDir())
        raise(FileMessages::cannotCreate(path_, systemReason(EISDIR)));
    if (isSpecialFile(native)) {
        QString reason; // a pipe, a socket or a terminal is refused
        directFd_ = openWriteTarget(native, O_CLOEXEC, &reason);
        if (directFd_ < 0)
            raise(FileMessages::cannotCreate(path_, reason));
    } else {
        // Never written in place: where no new file can be made beside the
        // target, a failure or a kill part-way would leave it half written.
        save_ = std::make_unique<QSaveFile>(path_);
        save_->setDirectWriteFallback(false);
        if (!save_->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            QString reason = save_->errorString();
            save_.reset();
            if (QFileInfo(path_).isFile())
                reason = notInPlace(reason);
            raise(FileMessages::cannotCreate(path_, reason));
        }
    }
    buffer_.reserve(kBufferSize);
}

TSaveFile::~TSaveFile()
{
    if (save_)
        save_->cancelWriting();
    if (directFd_ >= 0)
        ::close(directFd_);
}

void TSaveFile::fail(const QString &reason)
{
    failed_ = true;
    if (save_)
        save_->cancelWriting();
    raise(FileMessages::writeError(), path_ + QStringLiteral(": ") + reason);
}

void TSaveFile::writeOut(const char *p, qint64 left)
{
    if (save_) {
        while (left > 0) {
            const qint64 n = save_->write(p, left);
            if (n <= 0)
                fail(save_->errorString());
            p += n;
            left -= n;
        }
        return;
    }
    while (left > 0) {
        const ssize_t n = ::write(directFd_, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that returns 0 sets no errno and would loop forever, so it is reported as a full
        // device.
        if (n <= 0)
            fail(systemReason(n < 0 ? errno : ENOSPC));
        p += n;
        left -= n;
    }
}

void TSaveFile::write(const char *data, qint64 size)
{
    written_ += size;
    // With 200 KiB buffered, a 100 KiB piece flushes first and is then buffered alone. A piece of
    // 256 KiB or more always finds the buffer empty below, so the bytes keep their order.
    if (buffer_.size() + size > kBufferSize)
        flushBuffer();
    if (size >= kBufferSize) { // large pieces go out as they are
        writeOut(data, size);
        return;
    }
    buffer_.append(data, size);
}

void TSaveFile::flushBuffer()
{
    if (buffer_.isEmpty())
        return;
    writeOut(buffer_.constData(), buffer_.size());
    // resize(0) keeps the reserved memory for the next round.
    buffer_.resize(0);
}

void TSaveFile::commit()
{
    flushBuffer();
    if (save_) {
        if (!save_->commit()) {
            failed_ = true;
            raise(FileMessages::writeError(), path_ + QStringLiteral(": ") + save_->errorString());
        }
        // Dropped after success so that the destructor has nothing left to cancel.
        save_.reset();
        return;
    }
    // The member gives up the descriptor before close(), so the destructor cannot close it a
    // second time even when close() reports an error.
    const int fd = std::exchange(directFd_, -1);
    if (fd >= 0 && ::close(fd) != 0) {
        failed_ = true;
        raise(FileMessages::writeError(), path_ + QStringLiteral(": ") + systemReason(errno));
    }
}
