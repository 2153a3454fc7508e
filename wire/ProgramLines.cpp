// SPDX-License-Identifier: MIT
#include "wire/ProgramLines.h"

namespace ProgramLines {

QByteArrayList split(const QByteArray &text)
{
    QByteArrayList lines;
    qsizetype begin = 0;
    while (begin < text.size()) {
        const qsizetype end = text.indexOf("\r\n", begin);
        if (end < 0) {
            lines.append(text.mid(begin)); // a last line without a break
            break;
        }
        lines.append(text.mid(begin, end - begin));
        begin = end + 2;
    }
    return lines;
}

QByteArray fromFile(const QByteArray &bytes)
{
    QByteArray text;
    text.reserve(bytes.size() + bytes.size() / 16 + 2);
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c == '\r') {
            if (i + 1 < n && bytes[i + 1] == '\n')
                ++i;
            text.append("\r\n", 2);
        } else if (c == '\n') {
            text.append("\r\n", 2);
        } else {
            text.append(c);
        }
    }
    return text;
}

QByteArray joinTerminated(const QByteArrayList &lines)
{
    QByteArray text;
    for (const QByteArray &line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

} // namespace ProgramLines
