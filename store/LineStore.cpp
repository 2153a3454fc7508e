// SPDX-License-Identifier: MIT
#include "store/LineStore.h"

#include <algorithm>
#include <climits>

#include "base/Printable.h"

// Stores lines as records of varying size in data_ and finds them again by index. The first byte
// of a record tells its kind, and the kind tells where it ends, so records can be walked forwards
// only. The offset of every 64th record goes into groupStart_; offsetOf() starts there and steps
// over the records before the one wanted, while a Reader looks up its first line and then goes
// from record to record. Callers count lines from origin_, the private lookups from 0, so each
// public method takes origin_ off first.
qint64 LineStore::appendRecord(const char *head, int headSize, const char *body, qint64 bodySize, qint64 length)
{
    // A failure to get memory leaves the store as it was: room for the
    // group's start is taken before the line goes in, so that nothing can
    // fail once it is in.
    const bool newGroup = count_ % kGroup == 0;
    const qint64 start = data_.size();
    if (newGroup)
        groupStart_.reserve(sizeof start);
    data_.append(head, headSize, body, bodySize);
    if (newGroup)
        groupStart_.append(reinterpret_cast<const char *>(&start), sizeof start);
    // The length is that of the text shown, not of the record, and is capped because maxLength_ is
    // an int.
    maxLength_ = int(std::max<qint64>(maxLength_, qMin(length, qint64(INT_MAX))));
    return origin_ + count_++;
}

qint64 LineStore::append(const char *latin1, qint64 size)
{
    size = qBound(qint64(0), size, qint64(UINT32_MAX));
    // Printable bytes have the high bit clear, so the first byte with it set can only be the last
    // of the line: "OK" is kept as 0x4F 0xCB. A line of one character is just its marked byte.
    if (size > 0 && size <= kMarkedMax && printable::all(latin1, size)) {
        const char last = char(latin1[size - 1] | 0x80); // marks the line's end
        return appendRecord(latin1, int(size - 1), &last, 1, size);
    }
    if (size == 0)
        return appendRecord(&kEmpty, 1, nullptr, 0, 0);
    // A line of 300 bytes takes 305: the kind, four bytes of length and the text.
    char head[1 + sizeof(quint32)] = {kBytes};
    const quint32 length = quint32(size);
    std::memcpy(head + 1, &length, sizeof length);
    return appendRecord(head, int(sizeof head), latin1, size, size);
}

qint64 LineStore::appendTimeStamp(int msecsSinceMidnight)
{
    char record[1 + sizeof(quint32)] = {kStamp};
    const quint32 ms = quint32(msecsSinceMidnight);
    std::memcpy(record + 1, &ms, sizeof ms);
    return appendRecord(record, int(sizeof record), nullptr, 0, kTimeStampLength);
}

void LineStore::clear()
{
    data_.clear();
    groupStart_.clear();
    origin_ = count_ = 0;
    maxLength_ = 0;
}

// Copied out byte by byte, since a record may start at any offset and the word need not be
// aligned.
quint32 LineStore::wordAt(qint64 offset) const
{
    quint32 word = 0;
    data_.read(offset, reinterpret_cast<char *>(&word), sizeof word);
    return word;
}

// Looks for the marked byte piece by piece, as the line may go on in the next one. A line of 3
// characters at offset 100 has its mark at 102 and gives 103.
qint64 LineStore::printableEnd(qint64 offset) const
{
    for (;;) { // a record always ends within the store
        qint64 length = 0;
        const char *p = data_.piece(offset, &length);
        const char *end = printable::highBit(p, p + length);
        if (end < p + length)
            return offset + (end - p) + 1;
        offset += length;
    }
}

// The offset must be the start of a record: inside one, a text byte would be taken for a kind.
qint64 LineStore::recordEnd(qint64 offset) const
{
    switch (char(data_.at(offset))) {
    case kEmpty:
        return offset + 1;
    case kStamp:
        return offset + 1 + qint64(sizeof(quint32));
    case kBytes:
        return offset + 1 + qint64(sizeof(quint32)) + wordAt(offset + 1);
    default:
        return printableEnd(offset);
    }
}

qint64 LineStore::groupStartOf(qint64 i) const
{
    qint64 offset = 0;
    groupStart_.read(i / kGroup * qint64(sizeof offset), reinterpret_cast<char *>(&offset), sizeof offset);
    return offset;
}

qint64 LineStore::offsetOf(qint64 i) const
{
    qint64 offset = groupStartOf(i);
    qint64 j = i / kGroup * kGroup;
    while (j < i) {
        // The records that lie whole in the piece at offset are stepped over
        // there; one that goes on in the next piece is stepped over as usual.
        qint64 length = 0;
        const char *const p = data_.piece(offset, &length);
        const char *const end = p + length;
        const char *q = p;
        for (; j < i && q < end; ++j) {
            const char *next = nullptr;
            if (*q == kEmpty) {
                next = q + 1;
            } else if (*q == kStamp || *q == kBytes) {
                // The length can be read here only if all of it lies in this piece.
                if (end - q >= 1 + qint64(sizeof(quint32))) {
                    quint32 size = 0;
                    if (*q == kBytes)
                        std::memcpy(&size, q + 1, sizeof size);
                    // A time stamp leaves size at 0, so its five bytes are the whole record.
                    // Comparing what is left with the size keeps q from being moved past the
                    // piece.
                    if (end - q - 1 - qint64(sizeof size) >= qint64(size))
                        next = q + 1 + sizeof size + size;
                }
            } else {
                const char *last = printable::highBit(q, end);
                if (last < end)
                    next = last + 1;
            }
            if (!next)
                break;
            q = next;
        }
        offset += q - p;
        // When q stopped exactly at the end, the next record starts in the next piece and the
        // outer loop goes on from there.
        if (j < i && q < end) { // across the piece's end
            offset = recordEnd(offset);
            ++j;
        }
    }
    return offset;
}

void LineStore::keepOnly(const std::vector<Range> &ranges)
{
    // A range needs the chunks from its first line's group start (reading a
    // line walks from there) to its last line's end.
    const int full = data_.chunkCount() - 1; // the chunk being written stays
    // An empty store has no chunks, which makes full -1.
    std::vector<bool> needed(size_t(std::max(full, 0)), false);
    try {
        for (const Range &r : ranges) {
            // Cuts off what lies before origin_: with origin 100, the range 90..95 becomes 0..-5
            // and is skipped.
            const qint64 first = qMax(r.first, origin_) - origin_;
            const qint64 last = r.last - origin_;
            if (last < first)
                continue;
            const qint64 from = groupStartOf(first);
            // The offset of the last byte itself, so that a record ending right at a chunk's end
            // does not keep the next chunk.
            const qint64 to = recordEnd(offsetOf(last)) - 1;
            for (qint64 c = from >> ChunkStore::kChunkBits; c <= to >> ChunkStore::kChunkBits && c < full; ++c)
                needed[size_t(c)] = true;
        }
    } catch (...) { // a chunk could not be read back: keep everything
        return;
    }
    // Chunks are dropped only once every range has been looked up, so a failed read above leaves
    // the store whole. The index keeps all its entries, and offsets do not move.
    for (int c = 0; c < full; ++c)
        if (!needed[size_t(c)])
            data_.drop(c);
}

qint64 LineStore::firstLineBeyond(int chunk) const
{
    const qint64 boundary = qint64(chunk + 1) << ChunkStore::kChunkBits;
    const qint64 groups = (count_ + kGroup - 1) / kGroup;
    qint64 low = 0, high = groups; // the first group that starts at or beyond the boundary
    try {
        while (low < high) {
            const qint64 mid = low + (high - low) / 2;
            if (groupStartOf(mid * kGroup) < boundary)
                low = mid + 1;
            else
                high = mid;
        }
    } catch (...) { // the index could not be read back
        return -1;
    }
    return low < groups ? origin_ + low * kGroup : -1;
}

// Writes exactly 12 characters and no terminating zero: 3723004 gives 01:02:03.004. The hours have
// two digits, so ms must be a time of day, not negative.
void LineStore::formatTimeStamp(int ms, char out[kTimeStampLength])
{
    const int h = ms / 3600000, m = ms / 60000 % 60, s = ms / 1000 % 60, z = ms % 1000;
    const char text[kTimeStampLength] = {char('0' + h / 10), char('0' + h % 10), ':', char('0' + m / 10),
                                         char('0' + m % 10), ':', char('0' + s / 10), char('0' + s % 10),
                                         '.', char('0' + z / 100), char('0' + z / 10 % 10), char('0' + z % 10)};
    std::memcpy(out, text, sizeof text);
}

QByteArray LineStore::formatTimeStamp(int ms)
{
    char text[kTimeStampLength];
    formatTimeStamp(ms, text);
    return QByteArray(text, kTimeStampLength);
}

// line_ is declared before offset_ and so is set first, which the lookup needs. A reader made at
// count() stands at the end of the data, where the next line appended will start.
LineStore::Reader::Reader(const LineStore &store, qint64 first)
    : store_(store), line_(qMax(first, store.origin_)),
      offset_(line_ < store.count() ? store.offsetOf(line_ - store.origin_) : store.data_.size())
{
}

bool LineStore::Reader::next(QByteArrayView *line)
{
    if (line_ >= store_.count())
        return false;
    // Every read below may fail (a chunk in the file that cannot be read
    // back); the reader moves on only once the line is read, so that after a
    // failure it reads the same line again, not the one after it.
    const ChunkStore &data = store_.data_;
    const char head = char(data.at(offset_));
    qint64 end = 0;
    if (head == kEmpty) {
        end = offset_ + 1;
        *line = QByteArrayView();
    } else if (head == kStamp) {
        formatTimeStamp(int(store_.wordAt(offset_ + 1)), stamp_);
        end = offset_ + 1 + qint64(sizeof(quint32));
        *line = QByteArrayView(stamp_, kTimeStampLength);
    } else if (head != kBytes) {
        end = store_.printableEnd(offset_);
        // Copied even when it lies in one piece, because the mark must be taken off the last byte
        // and the store is not to be changed.
        copy_.resize(qsizetype(end - offset_));
        data.read(offset_, copy_.data(), end - offset_);
        copy_.back() = char(copy_.back() & 0x7F);
        *line = QByteArrayView(copy_);
    } else {
        const qint64 begin = offset_ + 1 + qint64(sizeof(quint32));
        const qint64 size = store_.wordAt(offset_ + 1);
        qint64 inPiece = 0;
        const char *p = data.piece(begin, &inPiece);
        // A line whole in its piece is handed out in place; only one that continues in the next
        // piece is copied together.
        if (inPiece >= size) {
            *line = QByteArrayView(p, size);
        } else {
            copy_.resize(qsizetype(size));
            data.read(begin, copy_.data(), size);
            *line = QByteArrayView(copy_);
        }
        end = begin + size;
    }
    offset_ = end;
    ++line_;
    return true;
}

// A line before origin_ or past the last one reads as empty.
QByteArray LineStore::bytes(qint64 i) const
{
    if (i < origin_)
        return {};
    Reader reader(*this, i);
    QByteArrayView line;
    reader.next(&line);
    return line.toByteArray();
}

QString LineStore::text(qint64 i) const { return QString::fromLatin1(bytes(i)); }

QByteArray LineStore::part(qint64 i, qint64 from, qint64 n) const
{
    if (i < origin_ || i >= count())
        return {};
    Reader reader(*this, i);
    const qint64 offset = reader.offset_;
    const char head = char(data_.at(offset));
    if (head != kBytes) { // short: read whole
        QByteArrayView line;
        reader.next(&line);
        return line.toByteArray().mid(qsizetype(qBound(qint64(0), from, qint64(INT_MAX))),
                                      qsizetype(qBound(qint64(0), n, qint64(INT_MAX))));
    }
    const qint64 begin = offset + 1 + qint64(sizeof(quint32));
    const qint64 size = wordAt(offset + 1);
    // Both limits are held within the line: of 1000 bytes, 50 from 990 on give the last 10, and a
    // start past the end gives none.
    from = qBound(qint64(0), from, size);
    n = qBound(qint64(0), n, size - from);
    QByteArray out(qsizetype(n), Qt::Uninitialized);
    data_.read(begin + from, out.data(), n);
    return out;
}

QStringList LineStore::texts() const
{
    QStringList all;
    all.reserve(qsizetype(count_));
    Reader reader(*this);
    for (QByteArrayView line; reader.next(&line);)
        all.append(QString::fromLatin1(line));
    return all;
}
