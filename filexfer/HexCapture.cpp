// SPDX-License-Identifier: MIT
#include "filexfer/HexCapture.h"

#include <algorithm>
#include <cstring>

bool HexCapture::endBlock()
{
    blockStart_ = size();
    const int entries = pendingCount();
    if (entries == 0)
        return false;
    listShortLine(entries);
    listedEnd_ = size();
    ++lines_;
    maxEntries_ = std::max(maxEntries_, entries);
    return true;
}

qint64 HexCapture::append(const char *data, qint64 n)
{
    const qint64 linesBefore = lines_;
    // Whatever is in the bytes is in full lines as well, also when the
    // next chunk cannot be had.
    struct ListFullLines {
        HexCapture &c;
        ~ListFullLines()
        {
            const qint64 full = (c.bytes_.size() - c.listedEnd_) / hexlisting::kEntriesPerLine;
            if (full == 0)
                return;
            c.listedEnd_ += full * hexlisting::kEntriesPerLine;
            c.lines_ += full;
            c.maxEntries_ = hexlisting::kEntriesPerLine;
        }
    };
    {
        ListFullLines list{*this};
        while (n > 0) {
            // What fits into the chunk being written goes in at once; the
            // byte after it takes a new chunk, and may fail.
            const qint64 m = bytes_.room() > 0 ? std::min(n, bytes_.room()) : 1;
            bytes_.append(data, m);
            data += m;
            n -= m;
        }
    }
    return lines_ - linesBefore;
}

void HexCapture::listShortLine(int entries)
{
    // Room for both records is had first, so a failure to get memory leaves
    // the listing as it was and nothing can fail once the first is in.
    char record[1 + sizeof(qint64)];
    int size = 1;
    const qint64 skip = lines_ - lastShortRow_ - 1;
    if (skip < kFarShortLine) {
        record[0] = char(skip << 3 | entries);
    } else {
        record[0] = char(kFarShortLine << 3 | entries);
        std::memcpy(record + 1, &skip, sizeof skip);
        size += int(sizeof skip);
    }
    const bool newCheckpoint = shortCount_ % kCheckpointEvery == 0;
    if (newCheckpoint)
        checkpoints_.reserve(sizeof(Checkpoint));
    shortLines_.reserve(size);
    if (newCheckpoint) {
        const Checkpoint c{lines_, shortfall_, {shortCount_, shortLines_.size(), lastShortRow_}};
        checkpoints_.append(reinterpret_cast<const char *>(&c), sizeof c);
    }
    shortLines_.append(record, size);
    ++shortCount_;
    lastShortRow_ = lines_;
    shortfall_ += hexlisting::kEntriesPerLine - entries;
}

HexCapture::ShortLine HexCapture::nextShort(ShortCursor &cursor) const
{
    if (cursor.k >= shortCount_)
        return {-1, 0};
    const unsigned char head = shortLines_.at(cursor.offset++);
    qint64 skip = head >> 3;
    if (skip == kFarShortLine) {
        shortLines_.read(cursor.offset, reinterpret_cast<char *>(&skip), sizeof skip);
        cursor.offset += qint64(sizeof skip);
    }
    ++cursor.k;
    cursor.lastRow += skip + 1;
    return {cursor.lastRow, head & 7};
}

HexCapture::Checkpoint HexCapture::checkpoint(qint64 k) const
{
    Checkpoint c{};
    checkpoints_.read(k * qint64(sizeof c), reinterpret_cast<char *>(&c), sizeof c);
    return c;
}

void HexCapture::clear()
{
    bytes_.clear();
    shortLines_.clear();
    checkpoints_.clear();
    listedEnd_ = blockStart_ = shortfall_ = shortCount_ = 0;
    origin_ = lines_ = front_ = frontByte_ = 0;
    lastShortRow_ = -1;
    maxEntries_ = 0;
}

void HexCapture::startAt(qint64 origin)
{
    clear();
    origin_ = lines_ = origin;
    lastShortRow_ = origin - 1;
}

QByteArray HexCapture::bytes() const
{
    QByteArray all;
    all.reserve(size() - frontByte_);
    forEachPiece([&all](const char *data, qint64 n) { all.append(data, n); });
    return all;
}

QByteArray HexCapture::pendingLine() const
{
    char text[hexlisting::kMaxLineChars];
    return QByteArray(text, formatAt(listedEnd_, pendingCount(), text));
}

int HexCapture::formatAt(qint64 offset, int entries, char *out) const
{
    unsigned char bytes[hexlisting::kEntriesPerLine];
    bytes_.read(offset, reinterpret_cast<char *>(bytes), entries);
    return hexlisting::formatEntries(bytes, entries, out);
}

int HexCapture::lineText(qint64 row, char *out) const
{
    if (row < origin_ || row < front_)
        return 0;
    const Place p = placeOf(row);
    return formatAt(p.offset, p.entries, out);
}

HexCapture::Place HexCapture::placeOf(qint64 row) const
{
    // The last checkpoint at or before the row (found by halving), then the
    // short lines after it that lie before the row (fewer than 64).
    qint64 low = 0, high = checkpoints_.size() / qint64(sizeof(Checkpoint)); // checkpoints below low are at or before
    while (low < high) {
        const qint64 mid = low + (high - low) / 2;
        if (checkpoint(mid).row <= row)
            low = mid + 1;
        else
            high = mid;
    }
    ShortCursor cursor = firstShort();
    qint64 shortfall = 0;
    if (low > 0) {
        const Checkpoint c = checkpoint(low - 1);
        cursor = c.start;
        shortfall = c.shortfall;
    }
    int entries = hexlisting::kEntriesPerLine;
    for (;;) {
        const ShortCursor before = cursor;
        const ShortLine s = nextShort(cursor);
        if (s.row < 0)
            break;
        if (s.row >= row) {
            if (s.row == row)
                entries = s.entries;
            cursor = before;
            break;
        }
        shortfall += hexlisting::kEntriesPerLine - s.entries;
    }
    return {(row - origin_) * hexlisting::kEntriesPerLine - shortfall, entries, cursor};
}

qint64 HexCapture::dropThrough(int index)
{
    const qint64 boundary = qint64(index + 1) << ChunkStore::kChunkBits;
    // The first listed line that begins at or beyond the boundary.
    qint64 low = std::max(front_, origin_), high = lines_;
    qint64 offset = 0;
    try {
        while (low < high) {
            const qint64 mid = low + (high - low) / 2;
            if (placeOf(mid).offset < boundary)
                low = mid + 1;
            else
                high = mid;
        }
        if (low >= lines_)
            return 0;
        offset = placeOf(low).offset;
    } catch (...) { // the short lines could not be read back: all stays
        return 0;
    }
    front_ = low;
    frontByte_ = offset;
    const int before = bytes_.droppedChunkCount();
    for (int c = 0; c < int(frontByte_ >> ChunkStore::kChunkBits); ++c)
        bytes_.drop(c);
    return qint64(bytes_.droppedChunkCount() - before) * ChunkStore::kChunkSize;
}
