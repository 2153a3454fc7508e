// SPDX-License-Identifier: MIT
#pragma once
// Hex listing lines computed from bytes: each byte is one entry "0x", two
// upper-case hexadecimal digits and ","; a line holds up to 8 entries and no
// spaces. Listings keep only the bytes and compute a line's text when it is
// asked for, so a listing costs no text per line.

#include <QByteArray>

namespace hexlisting {
constexpr int kEntriesPerLine = 8;
constexpr int kEntryChars = 5; // "0x41,"
constexpr int kMaxLineChars = kEntriesPerLine * kEntryChars;

// Writes the entries of n bytes to out (room for n * kEntryChars characters);
// returns the number of characters written.
int formatEntries(const unsigned char *bytes, int n, char *out);
// The listing line of up to 8 bytes.
QByteArray hexLine(const QByteArray &bytes);
} // namespace hexlisting

// The lines of a listing, as a list view reads them; counted in 64 bits (a
// capture of some GB has more than 2^31 lines).
class HexLines {
public:
    virtual ~HexLines() = default;
    virtual qint64 lineCount() const = 0;
    // Writes line i (0 <= i < lineCount()) to out, which has room for
    // kMaxLineChars characters; returns its length.
    virtual int lineText(qint64 i, char *out) const = 0;
    // The longest line in characters.
    virtual int maxLineLength() const = 0;
    // The first line listed (a capture whose oldest bytes went starts later).
    virtual qint64 firstLine() const { return 0; }

    QByteArray line(qint64 i) const;
};

// The listing of a whole file: n bytes give n div 8 lines of 8 entries and,
// when n is not a multiple of 8, a last line of n mod 8 entries.
class HexFileListing : public HexLines {
public:
    void setBytes(QByteArray bytes) { bytes_ = std::move(bytes); }
    void clear() { bytes_ = QByteArray(); }
    const QByteArray &bytes() const { return bytes_; }

    qint64 lineCount() const override;
    int lineText(qint64 i, char *out) const override;
    int maxLineLength() const override;

private:
    QByteArray bytes_;
};
