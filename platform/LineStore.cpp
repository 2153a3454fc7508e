// SPDX-License-Identifier: MIT
#include "platform/LineStore.h"

#include <algorithm>
#include <climits>

void LineStore::appendRecord(const char *head, int headSize, const char *body, qint64 bodySize, int length)
{
    // A failure to get memory leaves the store as it was: room for the
    // group's start is taken before the line goes in, so that nothing can
    // fail once it is in.
    const bool newGroup = count_ % kGroup == 0;
    // The line will start where the data ends now; for every 32nd line this offset goes into the
    // index.
    const qint64 start = data_.size();
    if (newGroup)
        groupStart_.reserve(sizeof start);
    data_.append(head, headSize, body, bodySize);
    if (newGroup)
        groupStart_.append(reinterpret_cast<const char *>(&start), sizeof start);
    ++count_;
    maxLength_ = std::max(maxLength_, length);
}

void LineStore::append(const char *latin1, qint64 size)
{
    // The length field has 4 bytes, so longer lines are cut to what it can hold; a negative size
    // counts as 0.
    size = qBound(qint64(0), size, qint64(UINT32_MAX));
    char head[1 + sizeof(quint32)] = {char(size)};
    int headSize = 1;
    // Lengths from 254 on collide with the two marker bytes and take the long form: 253 characters
    // make a record of 1 + 253 = 254 bytes, 254 characters one of 1 + 4 + 254 = 259.
    if (size >= kStamp) {
        head[0] = char(kLong);
        const quint32 length = quint32(size);
        std::memcpy(head + 1, &length, sizeof length);
        headSize += int(sizeof length);
    }
    appendRecord(head, headSize, latin1, size, int(qMin(size, qint64(INT_MAX))));
}

// The record is the marker and the raw milliseconds, 5 bytes in all, though it counts as 12
// characters for the longest line.
void LineStore::appendTimeStamp(int msecsSinceMidnight)
{
    char record[1 + sizeof(quint32)] = {char(kStamp)};
    const quint32 ms = quint32(msecsSinceMidnight);
    std::memcpy(record + 1, &ms, sizeof ms);
    appendRecord(record, int(sizeof record), nullptr, 0, kTimeStampLength);
}

void LineStore::clear()
{
    data_.clear();
    groupStart_.clear();
    origin_ = count_ = 0;
    maxLength_ = 0;
}

// Reads the 4 bytes in the machine's own order, as the memcpy in append() and appendTimeStamp()
// stored them. The offset need not be aligned.
quint32 LineStore::wordAt(qint64 offset) const
{
    quint32 word = 0;
    data_.read(offset, reinterpret_cast<char *>(&word), sizeof word);
    return word;
}

qint64 LineStore::recordSize(qint64 offset) const
{
    const unsigned char head = data_.at(offset);
    if (head == kStamp)
        return 1 + qint64(sizeof(quint32));
    if (head == kLong)
        return 1 + qint64(sizeof(quint32)) + wordAt(offset + 1);
    return 1 + head;
}

qint64 LineStore::offsetOf(qint64 i) const
{
    const qint64 group = i / kGroup;
    qint64 offset = 0;
    groupStart_.read(group * qint64(sizeof offset), reinterpret_cast<char *>(&offset), sizeof offset);
    for (qint64 j = group * kGroup; j < i; ++j)
        offset += recordSize(offset);
    return offset;
}

// Writes exactly 12 characters without a closing zero: 3723004 gives 01:02:03.004.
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

// offset_ is computed from line_, so line_ must stay declared before it. A start at or past the
// end gets the end of the data, and next() then returns false at once.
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
    const unsigned char head = data.at(offset_);
    if (head == kStamp) {
        formatTimeStamp(int(store_.wordAt(offset_ + 1)), stamp_);
        offset_ += 1 + qint64(sizeof(quint32));
        ++line_;
        *line = QByteArrayView(stamp_, kTimeStampLength);
        return true;
    }
    qint64 begin = offset_ + 1;
    qint64 size = head;
    if (head == kLong) {
        size = store_.wordAt(begin);
        begin += qint64(sizeof(quint32));
    }
    qint64 inPiece = 0;
    // An empty line asks for no piece; inPiece stays 0, which is enough for size 0, and the view
    // is empty.
    const char *p = size > 0 ? data.piece(begin, &inPiece) : nullptr;
    if (inPiece >= size) {
        *line = QByteArrayView(p, size);
    } else {
        // The line is not in one piece, so it is put together in spanning_, which the next such
        // line overwrites.
        spanning_.resize(qsizetype(size));
        data.read(begin, spanning_.data(), size);
        *line = QByteArrayView(spanning_.constData(), size);
    }
    offset_ = begin + size;
    ++line_;
    return true;
}

// An index from count() on also gives an empty result, since next() then leaves the view
// untouched.
QByteArray LineStore::bytes(qint64 i) const
{
    if (i < origin_)
        return {};
    Reader reader(*this, i);
    QByteArrayView line;
    reader.next(&line);
    return line.toByteArray();
}

QString LineStore::text(qint64 i) const
{
    if (i < origin_)
        return {};
    Reader reader(*this, i);
    QByteArrayView line;
    reader.next(&line);
    return QString::fromLatin1(line);
}

// Finds the line as a Reader does but copies only the wanted bytes, so a small part of a huge line
// stays cheap. A time stamp is formatted first and then cut.
QByteArray LineStore::part(qint64 i, qint64 from, qint64 n) const
{
    if (i < origin_)
        return {};
    const qint64 offset = offsetOf(i - origin_);
    const unsigned char head = data_.at(offset);
    if (head == kStamp)
        return formatTimeStamp(int(wordAt(offset + 1))).mid(qsizetype(qMin<qint64>(from, kTimeStampLength)), qsizetype(n));
    qint64 begin = offset + 1;
    qint64 size = head;
    if (head == kLong) {
        size = wordAt(begin);
        begin += qint64(sizeof(quint32));
    }
    // Both are limited to the line: with 10 characters, from 8 and n 5 give the last 2.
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
    // The Reader starts at the first line kept, so lines skipped by startAt() do not appear.
    for (QByteArrayView line; reader.next(&line);)
        all.append(QString::fromLatin1(line));
    return all;
}
