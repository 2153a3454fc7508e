// SPDX-License-Identifier: MIT
#pragma once
// Bytes of every value, repeating in no short period, so that a lost, doubled
// or reordered piece of a transfer shows as a difference.

#include <QByteArray>

inline QByteArray noisyBytes(qsizetype size, quint32 seed = 0x2468ace1)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = seed;
    for (qsizetype i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = char(state >> 24);
    }
    return bytes;
}
