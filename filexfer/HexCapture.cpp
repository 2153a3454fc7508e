// SPDX-License-Identifier: MIT
#include "filexfer/HexCapture.h"

#include <algorithm>
#include <cstring>

int HexCapture::append(const char *data, qint64 n)
{
    const int linesBefore = lines_;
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
            c.lines_ += int(full);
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

void HexCapture::listShortLine(int entries)
{
    // The checkpoint goes first and is taken back when the record cannot be
    // stored, so a failure leaves the listing as it was.
    const bool checkpoint = shortCount_ % kCheckpointEvery == 0;
    if (checkpoint)
        checkpoints_.push_back({lines_, shortfall_, {shortCount_, shortLines_.size(), lastShortRow_}});
    char record[1 + sizeof(qint32)];
    int size = 1;
    const qint32 skip = lines_ - lastShortRow_ - 1;
    if (skip < kFarShortLine) {
        record[0] = char(skip << 3 | entries);
    } else {
        record[0] = char(kFarShortLine << 3 | entries);
        std::memcpy(record + 1, &skip, sizeof skip);
        size += int(sizeof skip);
    }
    try {
        shortLines_.append(record, size);
    } catch (...) {
        if (checkpoint)
            checkpoints_.pop_back();
        throw;
    }
    ++shortCount_;
    lastShortRow_ = lines_;
    shortfall_ += hexlisting::kEntriesPerLine - entries;
}

HexCapture::ShortLine HexCapture::nextShort(ShortCursor &cursor) const
{
    if (cursor.k >= shortCount_)
        return {-1, 0};
    const unsigned char head = shortLines_.at(cursor.offset++);
    qint32 skip = head >> 3;
    if (skip == kFarShortLine) {
        shortLines_.read(cursor.offset, reinterpret_cast<char *>(&skip), sizeof skip);
        cursor.offset += qint64(sizeof skip);
    }
    ++cursor.k;
    cursor.lastRow += skip + 1;
    return {cursor.lastRow, head & 7};
}

void HexCapture::clear()
{
    bytes_.clear();
    shortLines_.clear();
    checkpoints_ = {};
    listedEnd_ = blockStart_ = shortfall_ = shortCount_ = 0;
    lines_ = maxEntries_ = 0;
    lastShortRow_ = -1;
}

QByteArray HexCapture::bytes() const
{
    QByteArray all;
    all.reserve(size());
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

int HexCapture::lineText(int row, char *out) const
{
    // The last checkpoint at or before the row, then the short lines after it
    // that lie before the row (fewer than 64).
    const auto after = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), row,
                                        [](int r, const Checkpoint &c) { return r < c.row; });
    ShortCursor cursor;
    qint64 shortfall = 0;
    if (after != checkpoints_.begin()) {
        cursor = std::prev(after)->start;
        shortfall = std::prev(after)->shortfall;
    }
    int entries = hexlisting::kEntriesPerLine;
    for (;;) {
        const ShortLine s = nextShort(cursor);
        if (s.row < 0)
            break;
        if (s.row >= row) {
            if (s.row == row)
                entries = s.entries;
            break;
        }
        shortfall += hexlisting::kEntriesPerLine - s.entries;
    }
    const qint64 offset = qint64(row) * hexlisting::kEntriesPerLine - shortfall;
    return formatAt(offset, entries, out);
}
