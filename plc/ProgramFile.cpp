// SPDX-License-Identifier: MIT
#include "plc/ProgramFile.h"

#include <QFileInfo>
#include <QLocale>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Files.h"
#include "base/KError.h"

namespace {

// Reads a program file whole, or refuses it with a German message before the caller gets a byte.
// The checks run from cheap to costly: open, kind of file, reported size, the bytes really read,
// and last the length of each line. Each failure leaves through raise, with the full path and a
// reason.
QString tooLarge(qint64 size)
{
    const QLocale german(QLocale::German);
    return QString::fromUtf8("Die Datei ist für ein Programm zu groß: %1 Bytes, höchstens %2 Bytes.")
        .arg(german.toString(size), german.toString(ProgramFile::kMaxBytes));
}

// The first line longer than the limit: its number from 1 and its length.
struct LongLine {
    // Lines count from 1, so number 0 means that no line is too long.
    qint64 number = 0, length = 0;
};
LongLine firstLongLine(const QByteArray &bytes)
{
    qint64 number = 1, start = 0;
    for (qint64 i = 0; i <= bytes.size(); ++i) {
        // A line end is assumed after the last byte, so a last line without one is measured too.
        // 4096 bytes pass; 4097 are reported.
        const char c = i < bytes.size() ? bytes[i] : '\n';
        if (c != '\r' && c != '\n')
            continue;
        if (i - start > ProgramFile::kMaxLineBytes)
            return {number, i - start};
        // Without this step the LF would count as an empty line of its own, and later line numbers
        // would be too high.
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i; // CR LF ends one line
        ++number;
        start = i + 1;
    }
    return {};
}

QString lineTooLong(const LongLine &line)
{
    const QLocale german(QLocale::German);
    return QString::fromUtf8("Zeile %1 ist für ein Programm zu lang: %2 Zeichen, höchstens %3 Zeichen.")
        .arg(german.toString(line.number), german.toString(line.length), german.toString(ProgramFile::kMaxLineBytes));
}

// Closes the file on every way out of read, also when raise throws.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

QByteArray ProgramFile::read(const QString &path)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    const QByteArray native = full.toLocal8Bit();
    // O_NOCTTY keeps a terminal device from becoming the program's controlling terminal, and
    // O_CLOEXEC keeps the descriptor from programs started meanwhile.
    const Descriptor fd(::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0)
        raise(FileMessages::cannotOpen(full, systemReason(errno)));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        raise(FileMessages::cannotOpen(full, systemReason(errno)));
    // A directory can be opened for reading without an error, so the reason is supplied here by
    // hand.
    if (S_ISDIR(st.st_mode))
        raise(FileMessages::cannotOpen(full, systemReason(EISDIR)));
    if (!S_ISREG(st.st_mode))
        raise(FileMessages::cannotOpen(full, QString::fromUtf8("Keine gewöhnliche Datei (ein Gerät oder eine Pipe).")));
    if (st.st_size > kMaxBytes)
        raise(FileMessages::cannotOpen(full, tooLarge(st.st_size)));
    // The size may have changed since (or be 0 for files the system makes up
    // as they are read): one byte more than the limit tells a file too large.
    QByteArray bytes(kMaxBytes + 1, Qt::Uninitialized);
    const qint64 got = readUpTo(fd.get(), bytes.data(), bytes.size());
    if (got < 0)
        raise(FileMessages::cannotRead(full, systemReason(errno)));
    if (got > kMaxBytes)
        raise(FileMessages::cannotOpen(full, tooLarge(got)));
    // The buffer was not initialised; what lies behind the bytes read must be cut off before the
    // lines are measured.
    bytes.truncate(got);
    if (const LongLine line = firstLongLine(bytes); line.number > 0)
        raise(FileMessages::cannotOpen(full, lineTooLong(line)));
    return bytes;
}
