// SPDX-License-Identifier: MIT
#pragma once
// A compact, append-only list of text lines for logs of any length.
//
// The lines (Latin-1, one byte a character) lie one after another in a
// ChunkStore. A line of up to 255 printable characters (0x20..0x7E, what the
// boards answer) takes exactly its characters: its last byte carries the high
// bit, which marks where the line ends. Any other line is a byte below 0x20
// and what follows it: an empty line, a line of any bytes behind its length
// (4 bytes), or a time-stamp line, its time of day (4 bytes) formatted when it
// is read. Where each group of 64 lines starts is kept in a chunk store of
// its own (8 bytes a group), so the spill pool may move the index to the file
// as well: a long log costs no memory of its own beyond its chunks.
//
// Several logs may show lines of one store, each with rows of its own
// (LineRows); keepOnly() frees the chunks that none of them shows any more.
// Any line, moved out or not, is read with bytes() or text(); a Reader reads
// lines in order (saving, searching). Lines are counted in 64 bits: a log of
// years of traffic has more than 2^31 of them.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <vector>

#include "store/ChunkStore.h"

class LineStore {
public:
    explicit LineStore(SpillPool &pool) : data_(pool), groupStart_(pool) {}
    // Makes an empty store start at line `origin`, as if that many lines had
    // gone before (they are not kept: they read as empty and are neither
    // saved nor listed): counts past 2^31 within a test's time. clear()
    // starts at 0 again.
    void startAt(qint64 origin) { clear(), origin_ = origin; }

    static constexpr int kGroup = 64;

    qint64 count() const { return origin_ + count_; }
    bool isEmpty() const { return count() == 0; }
    // The first line kept (0 but after startAt()).
    qint64 origin() const { return origin_; }

    // Appends a line and returns its index; a line longer than 4 GiB - 1 is
    // cut there. When memory cannot be had, std::bad_alloc is thrown and the
    // store is as it was.
    qint64 append(const char *latin1, qint64 size);
    qint64 append(QByteArrayView latin1) { return append(latin1.data(), latin1.size()); }
    qint64 append(const QByteArray &latin1) { return append(latin1.constData(), latin1.size()); }
    qint64 append(const QString &text) { return append(text.toLatin1()); }
    // A line showing the time of day as HH:mm:ss.zzz.
    qint64 appendTimeStamp(int msecsSinceMidnight);
    void clear();

    // Line i (0 <= i < count()), a copy.
    QByteArray bytes(qint64 i) const;
    QString text(qint64 i) const;
    // Up to n bytes of line i from byte `from` on, read without the rest.
    QByteArray part(qint64 i, qint64 from, qint64 n) const;
    // The lines kept, from origin() on.
    QStringList texts() const;
    // The longest line in characters.
    int maxLength() const { return maxLength_; }
    // The bytes the lines take in the chunks (in memory or moved out).
    qint64 storedBytes() const { return data_.size(); }
    const ChunkStore &chunks() const { return data_; }

    // Lines first..last, both included.
    struct Range {
        qint64 first;
        qint64 last;
    };
    // Frees every full chunk that none of the ranges (in order, apart) needs
    // for reading its lines; lines outside the ranges must not be read any
    // more. Frees nothing when the store cannot be read.
    void keepOnly(const std::vector<Range> &ranges);
    // The first line that reads without the chunks of lines up to chunk
    // `chunk` (its group starts beyond them), -1 when none does yet.
    qint64 firstLineBeyond(int chunk) const;

    static constexpr int kTimeStampLength = 12;
    static QByteArray formatTimeStamp(int msecsSinceMidnight);
    static void formatTimeStamp(int msecsSinceMidnight, char out[kTimeStampLength]);

    // Reads the lines from `first` on, in order.
    class Reader {
    public:
        // From the first line kept when first is before it.
        explicit Reader(const LineStore &store, qint64 first = 0);
        // The index of the line next() gives next.
        qint64 index() const { return line_; }
        // The next line; false after the last. What it points to stays valid
        // until the next call, a change of this store, or any store growing.
        bool next(QByteArrayView *line);

    private:
        friend class LineStore; // a part of a line starts where the reader is
        const LineStore &store_;
        qint64 line_;
        qint64 offset_;
        char stamp_[kTimeStampLength];
        QByteArray copy_; // a printable line, or a line that continues in the next chunk
    };

private:
    static constexpr char kEmpty = 0x01; // an empty line
    static constexpr char kBytes = 0x02; // its length (4 bytes), then the bytes
    static constexpr char kStamp = 0x03; // a time-stamp line: the time of day (4 bytes)
    static constexpr qint64 kMarkedMax = 255; // the longest line kept without a length

    // The offset after the record at offset.
    qint64 recordEnd(qint64 offset) const;
    // The offset after a printable line's last byte.
    qint64 printableEnd(qint64 offset) const;
    // Of line i of the lines kept (0 is the line at origin_).
    qint64 offsetOf(qint64 i) const;
    qint64 groupStartOf(qint64 i) const;
    qint64 appendRecord(const char *head, int headSize, const char *body, qint64 bodySize, qint64 length);
    quint32 wordAt(qint64 offset) const;

    ChunkStore data_;
    ChunkStore groupStart_; // the offset in data_ of every 64th line kept

    qint64 origin_ = 0;
    qint64 count_ = 0; // lines kept
    int maxLength_ = 0;
};
