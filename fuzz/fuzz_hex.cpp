// SPDX-License-Identifier: MIT
// The hex listing of a loaded file and the capture's block rules. The first
// input byte is the capture's end byte; the rest are the received bytes, and a
// byte that equals the end byte ends a block after it (the end-byte mode), as
// does every byte whose low five bits are zero after it, for blocks ended by a
// pause. Every listing line must hold 1 to 8 well-formed entries and the lines
// must give back exactly the bytes, in order.

#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "filexfer/HexCapture.h"
#include "filexfer/HexListing.h"

namespace {

// The bytes of one listing line; aborts on a malformed line.
QByteArray parseLine(const char *text, int length)
{
    static const char digits[] = "0123456789ABCDEF";
    if (length <= 0 || length % hexlisting::kEntryChars != 0 || length > hexlisting::kMaxLineChars)
        std::abort();
    QByteArray bytes;
    for (int at = 0; at < length; at += hexlisting::kEntryChars) {
        const char *e = text + at;
        const char *hi = std::strchr(digits, e[2]);
        const char *lo = std::strchr(digits, e[3]);
        if (e[0] != '0' || e[1] != 'x' || e[4] != ',' || !e[2] || !e[3] || !hi || !lo)
            std::abort();
        bytes.append(char(((hi - digits) << 4) | (lo - digits)));
    }
    return bytes;
}

QByteArray listedBytes(const HexLines &lines)
{
    QByteArray all;
    char text[hexlisting::kMaxLineChars];
    for (qint64 i = 0; i < lines.lineCount(); ++i) {
        const int length = lines.lineText(i, text);
        if (length > lines.maxLineLength())
            std::abort();
        all += parseLine(text, length);
    }
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    HexFileListing file;
    file.setBytes(input);
    if (file.lineCount() != (input.size() + 7) / 8 || listedBytes(file) != input)
        std::abort();

    if (size == 0)
        return 0;
    const unsigned char endByte = data[0];
    SpillPool pool;
    HexCapture capture(pool);
    int fullLines = 0;
    for (size_t i = 1; i < size; ++i) {
        const unsigned char b = data[i];
        if (capture.append(b))
            ++fullLines;
        if (isEndByte(endByte, b) || (b & 0x1F) == 0)
            capture.endBlock();
    }
    const QByteArray received = input.mid(1);
    if (capture.size() != received.size() || capture.bytes() != received)
        std::abort();
    const QByteArray listed = listedBytes(capture);
    const QByteArray pending = capture.pendingLine();
    if (listed + received.right(capture.pendingCount()) != received || capture.pendingCount() > 7)
        std::abort();
    if (pending != hexlisting::hexLine(received.right(capture.pendingCount())))
        std::abort();
    if (fullLines > capture.lineCount())
        std::abort();
    qint64 visited = 0;
    capture.forEachLine([&](const char *text, int length) {
        char direct[hexlisting::kMaxLineChars];
        const int directLength = capture.lineText(visited++, direct);
        if (directLength != length || std::memcmp(direct, text, size_t(length)) != 0)
            std::abort();
    });
    if (visited != capture.lineCount())
        std::abort();
    return 0;
}
