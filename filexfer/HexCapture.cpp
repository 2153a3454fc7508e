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

void HexCapture::listShortLine(int entries)
{
    // Room for both records is had first, so a failure to get memory leaves
    // the listing as it was and nothing can fail once the first is in.
    const bool newCheckpoint = shortCount_ % kCheckpointEvery == 0;
    if (newCheckpoint)
        checkpoints_.reserve(sizeof(Checkpoint));
    shortLines_.reserve(kShortLineSize);
    if (newCheckpoint) {
        const Checkpoint c{lines_, shortfall_};
        checkpoints_.append(reinterpret_cast<const char *>(&c), sizeof c);
    }
    char record[kShortLineSize];
    const qint64 row = lines_;
    std::memcpy(record, &row, sizeof row);
    record[8] = char(entries);
    shortLines_.append(record, kShortLineSize);
    ++shortCount_;
    shortfall_ += hexlisting::kEntriesPerLine - entries;
}

HexCapture::ShortLine HexCapture::shortLine(qint64 k) const
{
    char record[kShortLineSize];
    shortLines_.read(k * kShortLineSize, record, kShortLineSize);
    qint64 row = 0;
    std::memcpy(&row, record, sizeof row);
    return {row, int(record[8])};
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
    origin_ = lines_ = 0;
    maxEntries_ = 0;
}

void HexCapture::startAt(qint64 origin)
{
    clear();
    origin_ = lines_ = origin;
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

int HexCapture::lineText(qint64 row, char *out) const
{
    if (row < origin_)
        return 0;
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
    qint64 k = 0;
    qint64 shortfall = 0;
    if (low > 0) {
        k = (low - 1) * kCheckpointEvery;
        shortfall = checkpoint(low - 1).shortfall;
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
    const qint64 offset = (row - origin_) * hexlisting::kEntriesPerLine - shortfall;
    return formatAt(offset, entries, out);
}
