// SPDX-License-Identifier: MIT
#pragma once
// Bytes for a test of the line: no short period repeats, so that a lost,
// doubled or reordered piece shows as a difference.

#include <QByteArray>

// Every byte value; the pattern shifts every 251 bytes.
inline QByteArray lineBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// Printable ones only ('!' to '~'), for a line that must not see control bytes.
inline QByteArray printableLineBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(0x21 + (i * 31 + i / 89) % 94);
    return bytes;
}
