#include "platform/LineStore.h"

#include <algorithm>
#include <cstring>

void LineStore::put(const char *data, quint64 size)
{
    while (size > 0) {
        const quint64 inChunk = size_ & (kChunkSize - 1);
        if (inChunk == 0 && (size_ >> kChunkBits) >= chunks_.size())
            chunks_.emplace_back(new char[kChunkSize]);
        const quint64 n = std::min(size, kChunkSize - inChunk);
        std::memcpy(chunks_[size_ >> kChunkBits].get() + inChunk, data, n);
        data += n;
        size -= n;
        size_ += n;
    }
}

void LineStore::append(const char *latin1, int size)
{
    if (lengths_.size() % kGroup == 0)
        groupStart_.push_back(size_);
    if (size >= kStamp) {
        lengths_.push_back(kLong);
        longLengths_.emplace_back(count() - 1, quint32(size));
    } else {
        lengths_.push_back(quint8(size));
    }
    put(latin1, quint64(size));
    maxLength_ = std::max(maxLength_, size);
}

void LineStore::appendTimeStamp(int msecsSinceMidnight)
{
    if (lengths_.size() % kGroup == 0)
        groupStart_.push_back(size_);
    lengths_.push_back(kStamp);
    const quint32 ms = quint32(msecsSinceMidnight);
    put(reinterpret_cast<const char *>(&ms), sizeof ms);
    maxLength_ = std::max(maxLength_, 12);
}

void LineStore::clear()
{
    chunks_.clear();
    chunks_.shrink_to_fit();
    size_ = 0;
    groupStart_ = {};
    lengths_ = {};
    longLengths_ = {};
    maxLength_ = 0;
}

quint64 LineStore::storedLength(int i) const
{
    const quint8 len = lengths_[size_t(i)];
    if (len == kStamp)
        return sizeof(quint32);
    if (len != kLong)
        return len;
    const auto it = std::lower_bound(longLengths_.begin(), longLengths_.end(), i,
                                     [](const std::pair<int, quint32> &e, int line) { return e.first < line; });
    return it->second;
}

quint64 LineStore::offsetOf(int i) const
{
    const int group = i / kGroup;
    quint64 offset = groupStart_[size_t(group)];
    for (int j = group * kGroup; j < i; ++j)
        offset += storedLength(j);
    return offset;
}

void LineStore::copyOut(quint64 offset, char *out, quint64 size) const
{
    while (size > 0) {
        const quint64 inChunk = offset & (kChunkSize - 1);
        const quint64 n = std::min(size, kChunkSize - inChunk);
        std::memcpy(out, chunks_[offset >> kChunkBits].get() + inChunk, n);
        out += n;
        offset += n;
        size -= n;
    }
}

QByteArray LineStore::formatTimeStamp(int ms)
{
    const int h = ms / 3600000, m = ms / 60000 % 60, s = ms / 1000 % 60, z = ms % 1000;
    const char text[12] = {char('0' + h / 10), char('0' + h % 10), ':', char('0' + m / 10), char('0' + m % 10), ':',
                           char('0' + s / 10), char('0' + s % 10), '.', char('0' + z / 100), char('0' + z / 10 % 10),
                           char('0' + z % 10)};
    return QByteArray(text, 12);
}

QByteArray LineStore::bytes(int i) const
{
    const quint64 offset = offsetOf(i);
    const quint64 size = storedLength(i);
    if (lengths_[size_t(i)] == kStamp) {
        quint32 ms = 0;
        copyOut(offset, reinterpret_cast<char *>(&ms), sizeof ms);
        return formatTimeStamp(int(ms));
    }
    if (size == 0)
        return QByteArray();
    const quint64 inChunk = offset & (kChunkSize - 1);
    if (inChunk + size <= kChunkSize)
        return QByteArray::fromRawData(chunks_[offset >> kChunkBits].get() + inChunk, qsizetype(size));
    QByteArray copy(qsizetype(size), Qt::Uninitialized);
    copyOut(offset, copy.data(), size);
    return copy;
}

QStringList LineStore::texts() const
{
    QStringList all;
    all.reserve(count());
    for (int i = 0; i < count(); ++i)
        all.append(text(i));
    return all;
}
