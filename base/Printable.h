// SPDX-License-Identifier: MIT
#pragma once
// The printable characters of the boards' answers, 0x20..0x7E, and scans for
// them a word at a time: line assembly copies printable runs whole, and the
// line store keeps a printable line without a length of its own.

#include <QtEndian>
#include <QtGlobal>
#include <cstring>

namespace printable {

inline bool isPrintable(char c) { return static_cast<unsigned char>(c - 0x20) < 0x5F; }

// The end of the run of printable bytes that starts at p (end at most).
inline const char *runEnd(const char *p, const char *end)
{
    constexpr quint64 ones = 0x0101010101010101ULL;
    constexpr quint64 highs = 0x8080808080808080ULL;
    while (end - p >= 8) {
        quint64 x;
        std::memcpy(&x, p, sizeof x);
        // Some byte below 0x20, or above 0x7E (0x7F, or its high bit set):
        // the test is exact for the word as a whole.
        const quint64 below = (x - ones * 0x20) & ~x & highs;
        const quint64 above = ((x + ones) | x) & highs;
        if (below | above)
            break;
        p += 8;
    }
    while (p < end && isPrintable(*p))
        ++p;
    return p;
}

inline bool all(const char *p, qsizetype n) { return runEnd(p, p + n) == p + n; }

// The first byte at or after p with its high bit set, or end.
inline const char *highBit(const char *p, const char *end)
{
    constexpr quint64 highs = 0x8080808080808080ULL;
    while (end - p >= 8) {
        // As a little-endian number the first byte is the lowest.
        if (const quint64 h = qFromLittleEndian<quint64>(p) & highs)
            return p + __builtin_ctzll(h) / 8;
        p += 8;
    }
    while (p < end && !(static_cast<unsigned char>(*p) & 0x80))
        ++p;
    return p;
}

} // namespace printable
