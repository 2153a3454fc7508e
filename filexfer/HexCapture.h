// SPDX-License-Identifier: MIT
#pragma once
// The file receiver's capture: every captured byte in order, and the hex
// listing of them cut into blocks. A line enters the listing when it holds 8
// entries or when its block ends with 1 to 7 entries in it; the next block
// starts a new line. The entries not yet in a listed line are the pending line.
//
// The bytes live in a ChunkStore (growing never copies what was captured; the
// spill pool may move old chunks to a file). The listing is computed from the
// bytes and the short lines: for each listed line of fewer than 8 entries a
// record of its entry count and its distance from the short line before it
// (a byte, mostly; in a chunk store of their own), and one checkpoint every
// 64 short lines (its row, the entries missing before it, where its record
// is; in a chunk store too, so they count in the memory budget and move out
// with their chunks), so a line's bytes are found from its row without any
// text per line. Rows and bytes are counted in 64 bits.
//
// Past the spill pool's hard limit the oldest bytes may go (dropThrough):
// the capture then starts at a later line, the first that begins beyond the
// dropped chunks; the short lines' records stay (a few bytes a block).

#include <QByteArray>

#include "filexfer/HexListing.h"
#include "store/ChunkStore.h"

class HexCapture : public HexLines {
    struct ShortLine {
        qint64 row;
        int entries;
    };
    // Reads the short lines in order.
    struct ShortCursor {
        qint64 k = 0;       // the short line read next
        qint64 offset = 0;  // its record
        qint64 lastRow = 0; // of the short line before it
    };
    // Where a row's bytes begin, its entries, and the short lines from it on.
    struct Place {
        qint64 offset;
        int entries;
        ShortCursor next;
    };

public:
    explicit HexCapture(SpillPool &pool) : bytes_(pool), shortLines_(pool), checkpoints_(pool) {}

    // Appends a byte; true when it completed a line of 8 entries. When memory
    // cannot be had it throws std::bad_alloc and nothing has changed.
    bool append(unsigned char b)
    {
        bytes_.append(char(b));
        if (bytes_.size() - listedEnd_ < hexlisting::kEntriesPerLine)
            return false;
        listedEnd_ = bytes_.size();
        ++lines_;
        maxEntries_ = hexlisting::kEntriesPerLine;
        return true;
    }
    // Appends n bytes in order; returns how many lines of 8 entries they
    // completed. When memory cannot be had it throws std::bad_alloc with the
    // bytes before the one that found no room appended and listed (size()
    // tells how many).
    qint64 append(const char *data, qint64 n);
    // Ends the current block: a pending line of 1 to 7 entries is listed
    // (true), an empty one is not (false).
    bool endBlock();
    // Drops every byte and line: a new, empty capture.
    void clear();
    // Makes the capture empty with its listing starting at line `origin`, as
    // if that many lines had gone before (they are not kept: they read as
    // empty and are neither saved nor listed): counts past 2^31 within a
    // test's time. clear() starts at 0 again.
    void startAt(qint64 origin);
    qint64 origin() const { return origin_; }
    // The first line and byte kept: 0, or later once the oldest bytes went
    // (the lines before read as empty, and are neither saved nor listed).
    qint64 firstLine() const override { return front_; }
    qint64 firstByte() const { return frontByte_; }
    // Drops the bytes before the first listed line that begins beyond chunk
    // `index`; returns the bytes that went (0: no such line yet).
    qint64 dropThrough(int index);
    const ChunkStore &chunks() const { return bytes_; }

    qint64 size() const { return bytes_.size(); }
    // Bytes captured since the last block ended (or the capture was cleared).
    qint64 openBlockSize() const { return size() - blockStart_; }
    unsigned char at(qint64 offset) const { return bytes_.at(offset); }
    // All captured bytes (a copy).
    QByteArray bytes() const;
    // Calls f(const char *data, qint64 size) for the captured bytes in order,
    // one piece per chunk.
    template <class F>
    void forEachPiece(F f) const
    {
        for (qint64 begin = frontByte_, length = 0; begin < size(); begin += length) {
            const char *data = bytes_.piece(begin, &length);
            f(data, length);
        }
    }

    // Entries not yet in a listed line (0 to 7) and their text.
    int pendingCount() const { return int(size() - listedEnd_); }
    QByteArray pendingLine() const;

    qint64 lineCount() const override { return lines_; }
    int lineText(qint64 i, char *out) const override;
    int maxLineLength() const override { return maxEntries_ * hexlisting::kEntryChars; }

    // The captured bytes from offset to the end of their chunk (or of the
    // capture); valid until the capture grows.
    const char *piece(qint64 offset, qint64 *length) const { return bytes_.piece(offset, length); }

    // Reads the listed lines in order from the first, one at a time: what the
    // capture gets meanwhile does not disturb it.
    class LineReader {
    public:
        explicit LineReader(const HexCapture &capture)
            : capture_(capture), row_(capture.origin_), cursor_(capture.firstShort())
        {
            if (capture.front_ > row_) {
                const Place p = capture.placeOf(capture.front_);
                row_ = capture.front_;
                offset_ = p.offset;
                cursor_ = p.next;
            }
            short_ = capture_.nextShort(cursor_);
        }
        // The row of the line next() gives next.
        qint64 row() const { return row_; }
        // Writes the next line (row() < lineCount()) to out, which has room
        // for kMaxLineChars characters; returns its length.
        int next(char *out)
        {
            int entries = hexlisting::kEntriesPerLine;
            if (short_.row == row_)
                entries = short_.entries;
            const int length = capture_.formatAt(offset_, entries, out);
            if (short_.row == row_)
                short_ = capture_.nextShort(cursor_);
            offset_ += entries;
            ++row_;
            return length;
        }

    private:
        const HexCapture &capture_;
        qint64 row_;
        qint64 offset_ = 0;
        ShortCursor cursor_;
        ShortLine short_{-1, 0};
    };

    // Calls f(const char *text, int length) for every listed line kept in order.
    template <class F>
    void forEachLine(F f) const
    {
        char text[hexlisting::kMaxLineChars];
        for (LineReader reader(*this); reader.row() < lines_;) {
            const int length = reader.next(text);
            f(static_cast<const char *>(text), length);
        }
    }

private:
    static constexpr qint64 kCheckpointEvery = 64;
    static constexpr int kFarShortLine = 31; // the rows between follow in 8 bytes
    struct Checkpoint {
        qint64 row;        // of short line k * kCheckpointEvery
        qint64 shortfall;  // entries missing in the short lines before it
        ShortCursor start; // where its record is read
    };

    int formatAt(qint64 offset, int entries, char *out) const;
    Place placeOf(qint64 row) const;
    void listShortLine(int entries);
    ShortCursor firstShort() const { return {0, 0, origin_ - 1}; }
    // The next short line, or row -1 after the last.
    ShortLine nextShort(ShortCursor &cursor) const;
    Checkpoint checkpoint(qint64 k) const;

    ChunkStore bytes_;
    qint64 listedEnd_ = 0; // bytes before this offset are in listed lines
    qint64 blockStart_ = 0;
    qint64 origin_ = 0; // the first row kept
    qint64 front_ = 0;  // the first row listed, when the oldest bytes went
    qint64 frontByte_ = 0;
    qint64 lines_ = 0;
    int maxEntries_ = 0;
    // The short lines in row order, a byte each for the most part: the
    // entries (1 to 7) in the low 3 bits, the rows since the short line
    // before it less one above them (31: that number follows in 8 bytes). A
    // row's offset is 8 * (row - origin_) minus the entries missing in the
    // short lines before it.
    ChunkStore shortLines_;
    qint64 shortCount_ = 0;
    qint64 lastShortRow_ = -1;
    ChunkStore checkpoints_; // Checkpoint records, one per kCheckpointEvery short lines
    qint64 shortfall_ = 0;
};

// The receiver's end-byte rule: the whole number matches the byte value 0 to
// 255 without reduction to 8 bits, so a number outside 0..255 never matches.
inline bool isEndByte(int number, unsigned char b) { return number == int(b); }
