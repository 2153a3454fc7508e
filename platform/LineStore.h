#pragma once
// A compact, append-only list of text lines for logs of any length.
//
// The characters (Latin-1, one byte each) go into fixed 1 MiB chunks that are
// never moved or copied as the log grows, so memory grows with the text and
// never doubles during a reallocation. Each line costs one length byte, plus
// an 8-byte start offset for every group of 32 lines; the rare line of 254 or
// more characters keeps its length in a side table. A time-stamp line is
// stored as its time of day (4 bytes) and formatted when it is read.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

class LineStore {
public:
    int count() const { return int(lengths_.size()); }
    bool isEmpty() const { return lengths_.empty(); }

    void append(const char *latin1, int size);
    void append(const QByteArray &latin1) { append(latin1.constData(), int(latin1.size())); }
    void append(const QString &text) { append(text.toLatin1()); }
    // A line showing the time of day as HH:mm:ss.zzz.
    void appendTimeStamp(int msecsSinceMidnight);
    void clear();

    // The line's bytes; without a copy where possible (valid until the next
    // change of the store).
    QByteArray bytes(int i) const;
    QString text(int i) const { return QString::fromLatin1(bytes(i)); }
    QStringList texts() const;
    // The longest line in characters.
    int maxLength() const { return maxLength_; }
    qint64 characterCount() const { return qint64(size_); }

    static QByteArray formatTimeStamp(int msecsSinceMidnight);

private:
    static constexpr int kChunkBits = 20;
    static constexpr quint64 kChunkSize = quint64(1) << kChunkBits;
    static constexpr int kGroup = 32;
    static constexpr quint8 kStamp = 254; // length byte of a time-stamp line
    static constexpr quint8 kLong = 255;  // length byte of a line of 254 or more

    quint64 storedLength(int i) const;
    quint64 offsetOf(int i) const;
    void put(const char *data, quint64 size);
    void copyOut(quint64 offset, char *out, quint64 size) const;

    std::vector<std::unique_ptr<char[]>> chunks_;
    quint64 size_ = 0;
    std::vector<quint64> groupStart_;
    std::vector<quint8> lengths_;
    std::vector<std::pair<int, quint32>> longLengths_; // (line, length), in line order
    int maxLength_ = 0;
};
