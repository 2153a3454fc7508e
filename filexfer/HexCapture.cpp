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
        checkpoints_.push_back({lines_, shortfall_});
    char record[kShortLineSize];
    const qint32 row = lines_;
    std::memcpy(record, &row, sizeof row);
    record[4] = char(entries);
    try {
        shortLines_.append(record, kShortLineSize);
    } catch (...) {
        if (checkpoint)
            checkpoints_.pop_back();
        throw;
    }
    ++shortCount_;
    shortfall_ += hexlisting::kEntriesPerLine - entries;
}

HexCapture::ShortLine HexCapture::shortLine(qint64 k) const
{
    char record[kShortLineSize];
    shortLines_.read(k * kShortLineSize, record, kShortLineSize);
    qint32 row = 0;
    std::memcpy(&row, record, sizeof row);
    return {row, int(record[4])};
}

void HexCapture::clear()
{
    bytes_.clear();
    shortLines_.clear();
    checkpoints_ = {};
    listedEnd_ = blockStart_ = shortfall_ = shortCount_ = 0;
    lines_ = maxEntries_ = 0;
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
    qint64 k = 0;
    qint64 shortfall = 0;
    if (after != checkpoints_.begin()) {
        k = qint64(after - checkpoints_.begin() - 1) * kCheckpointEvery;
        shortfall = std::prev(after)->shortfall;
    }
    int entries = hexlisting::kEntriesPerLine;
    for (; k < shortCount_; ++k) {
        const ShortLine s = shortLine(k);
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
