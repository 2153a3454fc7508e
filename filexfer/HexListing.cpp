// SPDX-License-Identifier: MIT
#include "filexfer/HexListing.h"

#include <QtGlobal>

namespace hexlisting {

int formatEntries(const unsigned char *bytes, int n, char *out)
{
    static const char digits[] = "0123456789ABCDEF";
    char *p = out;
    for (int i = 0; i < n; ++i) {
        p[0] = '0';
        p[1] = 'x';
        p[2] = digits[bytes[i] >> 4];
        p[3] = digits[bytes[i] & 0x0F];
        p[4] = ',';
        p += kEntryChars;
    }
    // No terminating zero is written, so the caller needs this length: 3 bytes give 15.
    return int(p - out);
}

QByteArray hexLine(const QByteArray &bytes)
{
    // Bytes past the eighth are dropped, since text has room for one line.
    const int n = int(qMin<qsizetype>(bytes.size(), kEntriesPerLine));
    char text[kMaxLineChars];
    const int len = formatEntries(reinterpret_cast<const unsigned char *>(bytes.constData()), n, text);
    return QByteArray(text, len);
}

} // namespace hexlisting

QByteArray HexLines::line(qint64 i) const
{
    char text[hexlisting::kMaxLineChars];
    // lineText() fills the buffer while the arguments are evaluated, so the constructor copies
    // finished text.
    return QByteArray(text, lineText(i, text));
}

qint64 HexFileListing::lineCount() const
{
    // Rounds up: 17 bytes give (17 + 7) / 8 = 3 lines, no bytes give 0.
    return (bytes_.size() + hexlisting::kEntriesPerLine - 1) / hexlisting::kEntriesPerLine;
}

int HexFileListing::lineText(qint64 i, char *out) const
{
    const qsizetype begin = qsizetype(i) * hexlisting::kEntriesPerLine;
    // Only the last line can be short: with 17 bytes, row 2 begins at 16 and gets min(8, 1) = 1
    // entry.
    const int n = int(qMin<qsizetype>(hexlisting::kEntriesPerLine, bytes_.size() - begin));
    return hexlisting::formatEntries(reinterpret_cast<const unsigned char *>(bytes_.constData()) + begin, n, out);
}

int HexFileListing::maxLineLength() const
{
    return int(qMin<qsizetype>(bytes_.size(), hexlisting::kEntriesPerLine)) * hexlisting::kEntryChars;
}
