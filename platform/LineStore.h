// SPDX-License-Identifier: MIT
#pragma once
// A compact, append-only list of text lines for logs of any length.
//
// The lines (Latin-1, one byte a character) lie one after another in a
// ChunkStore, each behind a length byte; the rare line of 254 or more
// characters has the length byte 255 and its length in the next 4 bytes, and
// a time-stamp line is the byte 254 and its time of day (4 bytes), formatted
// when it is read. Where a group of 32 lines starts is kept in a chunk store
// of its own (8 bytes a group), so the spill pool may move the index to the
// file as well: a long log costs no memory of its own beyond its chunks.
//
// Any line, moved out or not, is read with bytes() or text(); a Reader reads
// lines in order without a copy each (saving, searching). Lines are counted
// in 64 bits: a log of years of traffic has more than 2^31 of them.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include "platform/ChunkStore.h"

class LineStore {
public:
    explicit LineStore(SpillPool &pool) : data_(pool), groupStart_(pool) {}
    // Makes an empty store start at line `origin`, as if that many lines had
    // gone before (they are not kept: they read as empty and are neither
    // saved nor listed): counts past 2^31 within a test's time. clear()
    // starts at 0 again.
    void startAt(qint64 origin) { clear(), origin_ = origin; }

    qint64 count() const { return origin_ + count_; }
    bool isEmpty() const { return count() == 0; }
    // The first line kept (0 but after startAt()).
    qint64 origin() const { return origin_; }

    // A line longer than 4 GiB - 1 is cut there.
    void append(const char *latin1, qint64 size);
    void append(const QByteArray &latin1) { append(latin1.constData(), latin1.size()); }
    void append(const QString &text) { append(text.toLatin1()); }
    // A line showing the time of day as HH:mm:ss.zzz.
    void appendTimeStamp(int msecsSinceMidnight);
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
        const LineStore &store_;
        qint64 line_;
        qint64 offset_;
        char stamp_[kTimeStampLength];
        QByteArray spanning_; // a line that continues in the next chunk
    };

private:
    static constexpr int kGroup = 32;
    static constexpr unsigned char kStamp = 254; // length byte of a time-stamp line
    static constexpr unsigned char kLong = 255;  // length byte of a line of 254 or more

    // The bytes a line takes, from its length byte at offset.
    qint64 recordSize(qint64 offset) const;
    // Of line i of the lines kept (0 is the line at origin_).
    qint64 offsetOf(qint64 i) const;
    void appendRecord(const char *head, int headSize, const char *body, qint64 bodySize, int length);
    quint32 wordAt(qint64 offset) const;

    ChunkStore data_;
    ChunkStore groupStart_; // the offset in data_ of every 32nd line

    qint64 origin_ = 0;
    qint64 count_ = 0; // lines kept
    int maxLength_ = 0;
};
