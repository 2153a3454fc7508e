// SPDX-License-Identifier: MIT
#pragma once
// The lines a line assembler gives when it is fed bytes one at a time, or
// in stretches.

#include <QByteArray>
#include <QList>

#include "wire/LineAssembler.h"

inline QList<QByteArray> linesFedByteByByte(LineAssembler &assembler, const QByteArray &bytes)
{
    QList<QByteArray> lines;
    for (char c : bytes)
        if (assembler.feed(static_cast<unsigned char>(c)))
            lines.append(assembler.line());
    return lines;
}

// The lines it gives when it is handed the bytes in stretches, each up to
// where the assembler says a stretch ends, as the receive dispatcher does.
inline QList<QByteArray> linesFedInStretches(LineAssembler &assembler, const QByteArray &bytes)
{
    QList<QByteArray> lines;
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype n = assembler.stretchEnd(bytes.constData() + at, bytes.size() - at);
        if (assembler.take(bytes.constData() + at, n))
            lines.append(assembler.line());
        at += n;
    }
    return lines;
}
