#pragma once
// The file receiver's capture: every captured byte in order, and the hex
// listing of them cut into blocks. A line enters the listing when it holds 8
// entries or when its block ends with 1 to 7 entries in it; the next block
// starts a new line. The entries not yet in a listed line are the pending line.
//
// The bytes live in fixed-size chunks (growing never copies what was captured,
// and costs at most one chunk beyond the bytes). The listing is computed from
// the bytes and the short lines: for each listed line of fewer than 8 entries
// its row and its entry count (5 bytes), plus one running offset every 64 short
// lines, so a line's bytes are found from its row without any text per line.

#include <QByteArray>
#include <memory>
#include <vector>

#include "filexfer/HexListing.h"

class HexCapture : public HexLines {
public:
    // Appends a byte; true when it completed a line of 8 entries. When memory
    // cannot be had it throws std::bad_alloc and nothing has changed.
    bool append(unsigned char b);
    // Ends the current block: a pending line of 1 to 7 entries is listed
    // (true), an empty one is not (false).
    bool endBlock();
    // Drops every byte and line: a new, empty capture.
    void clear();

    qint64 size() const { return size_; }
    // Bytes captured since the last block ended (or the capture was cleared).
    qint64 openBlockSize() const { return size_ - blockStart_; }
    unsigned char at(qint64 offset) const { return chunks_[size_t(offset >> kChunkBits)][offset & kChunkMask]; }
    // All captured bytes (a copy).
    QByteArray bytes() const;
    // Calls f(const char *data, qint64 size) for the captured bytes in order,
    // one piece per chunk.
    template <class F>
    void forEachPiece(F f) const
    {
        for (qint64 begin = 0; begin < size_; begin += kChunkSize)
            f(reinterpret_cast<const char *>(chunks_[size_t(begin >> kChunkBits)].get()),
              qMin(kChunkSize, size_ - begin));
    }

    // Entries not yet in a listed line (0 to 7) and their text.
    int pendingCount() const { return int(size_ - listedEnd_); }
    QByteArray pendingLine() const;

    int lineCount() const override { return lines_; }
    int lineText(int i, char *out) const override;
    int maxLineLength() const override { return maxEntries_ * hexlisting::kEntryChars; }

    // Calls f(const char *text, int length) for every listed line in order.
    template <class F>
    void forEachLine(F f) const
    {
        char text[hexlisting::kMaxLineChars];
        qint64 offset = 0;
        size_t nextShort = 0;
        for (int row = 0; row < lines_; ++row) {
            int entries = hexlisting::kEntriesPerLine;
            if (nextShort < shortRow_.size() && shortRow_[nextShort] == row)
                entries = shortEntries_[nextShort++];
            f(static_cast<const char *>(text), formatAt(offset, entries, text));
            offset += entries;
        }
    }

private:
    static constexpr int kChunkBits = 20;
    static constexpr qint64 kChunkSize = qint64(1) << kChunkBits;
    static constexpr qint64 kChunkMask = kChunkSize - 1;
    static constexpr size_t kCheckpointEvery = 64;

    int formatAt(qint64 offset, int entries, char *out) const;
    void listShortLine(int entries);

    std::vector<std::unique_ptr<unsigned char[]>> chunks_;
    qint64 size_ = 0;
    qint64 listedEnd_ = 0; // bytes before this offset are in listed lines
    qint64 blockStart_ = 0;
    int lines_ = 0;
    int maxEntries_ = 0;
    // Short lines, in row order: row and entry count. shortfall_ is the sum of
    // (8 - entries) over all of them; checkpoints_[k] the sum over the first
    // k * kCheckpointEvery, so a row's offset is 8 * row minus the shortfall
    // of the short lines before it.
    std::vector<int> shortRow_;
    std::vector<unsigned char> shortEntries_;
    std::vector<qint64> checkpoints_;
    qint64 shortfall_ = 0;
};

// The receiver's end-byte rule: the whole number matches the byte value 0 to
// 255 without reduction to 8 bits, so a number outside 0..255 never matches.
inline bool isEndByte(int number, unsigned char b) { return number == int(b); }
