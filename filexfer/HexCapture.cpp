#include "filexfer/HexCapture.h"

#include <algorithm>

bool HexCapture::append(unsigned char b)
{
    if ((size_ & kChunkMask) == 0 && size_t(size_ >> kChunkBits) == chunks_.size()) {
        std::unique_ptr<unsigned char[]> chunk(new unsigned char[size_t(kChunkSize)]);
        chunks_.push_back(std::move(chunk)); // a failure here drops the new chunk only
    }
    chunks_.back()[size_ & kChunkMask] = b;
    ++size_;
    if (size_ - listedEnd_ < hexlisting::kEntriesPerLine)
        return false;
    listedEnd_ = size_;
    ++lines_;
    maxEntries_ = hexlisting::kEntriesPerLine;
    return true;
}

bool HexCapture::endBlock()
{
    blockStart_ = size_;
    const int entries = pendingCount();
    if (entries == 0)
        return false;
    listShortLine(entries);
    listedEnd_ = size_;
    ++lines_;
    maxEntries_ = std::max(maxEntries_, entries);
    return true;
}

void HexCapture::listShortLine(int entries)
{
    // Grows the three lists together: when one cannot grow, the others are
    // taken back, so a failure leaves the listing as it was.
    const size_t count = shortRow_.size();
    const bool checkpoint = count % kCheckpointEvery == 0;
    try {
        shortRow_.push_back(lines_);
        shortEntries_.push_back(static_cast<unsigned char>(entries));
        if (checkpoint)
            checkpoints_.push_back(shortfall_);
    } catch (...) {
        shortRow_.resize(count);
        shortEntries_.resize(count);
        checkpoints_.resize((count + kCheckpointEvery - 1) / kCheckpointEvery);
        throw;
    }
    shortfall_ += hexlisting::kEntriesPerLine - entries;
}

void HexCapture::clear()
{
    chunks_ = decltype(chunks_)();
    shortRow_ = decltype(shortRow_)();
    shortEntries_ = decltype(shortEntries_)();
    checkpoints_ = decltype(checkpoints_)();
    size_ = listedEnd_ = blockStart_ = shortfall_ = 0;
    lines_ = maxEntries_ = 0;
}

QByteArray HexCapture::bytes() const
{
    QByteArray all;
    all.reserve(size_);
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
    for (int i = 0; i < entries; ++i)
        bytes[i] = at(offset + i);
    return hexlisting::formatEntries(bytes, entries, out);
}

int HexCapture::lineText(int row, char *out) const
{
    // k short lines lie before the row; their shortfall is summed from the
    // nearest checkpoint.
    const size_t k = size_t(std::lower_bound(shortRow_.begin(), shortRow_.end(), row) - shortRow_.begin());
    const size_t base = k / kCheckpointEvery;
    qint64 shortfall = base < checkpoints_.size() ? checkpoints_[base] : shortfall_;
    for (size_t j = base * kCheckpointEvery; j < k; ++j)
        shortfall += hexlisting::kEntriesPerLine - shortEntries_[j];
    const qint64 offset = qint64(row) * hexlisting::kEntriesPerLine - shortfall;
    const int entries = k < shortRow_.size() && shortRow_[k] == row ? shortEntries_[k] : hexlisting::kEntriesPerLine;
    return formatAt(offset, entries, out);
}
