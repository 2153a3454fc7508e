// SPDX-License-Identifier: MIT
#include "link/CommandEscapes.h"

namespace CommandEscapes {

namespace {

// Gives -1 for a character that is no hexadecimal digit; decode() relies on this to tell a bad \x
// pair from a value of 0.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The text stays empty, so nothing decoded before the error leaks out. at counts from 0 and the
// message from 1: a bad escape at index 3 is reported at place 4.
Decoded bad(const QString &typed, qsizetype at, qsizetype length)
{
    return {QString(), QString::fromUtf8("Ungültige Escape-Sequenz „%1“ an Stelle %2: erlaubt sind \\r \\n \\t \\\\ \\xNN")
                           .arg(typed.mid(at, length))
                           .arg(at + 1)};
}

} // namespace

Decoded decode(const QString &typed)
{
    Decoded out;
    out.text.reserve(typed.size());
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const QChar c = typed[i];
        if (c != QLatin1Char('\\')) {
            out.text += c;
            continue;
        }
        if (i + 1 >= typed.size())
            return bad(typed, i, 1);
        switch (typed[i + 1].unicode()) {
        case 'r': out.text += QChar(0x0D); break;
        case 'n': out.text += QChar(0x0A); break;
        case 't': out.text += QChar(0x09); break;
        case '\\': out.text += QLatin1Char('\\'); break;
        case 'x': {
            // A missing digit counts as -1 too, which keeps the reads inside typed. \x41 gives 4 *
            // 16 + 1 = 65, "A".
            const int high = i + 2 < typed.size() ? hexValue(typed[i + 2]) : -1;
            const int low = i + 3 < typed.size() ? hexValue(typed[i + 3]) : -1;
            if (high < 0 || low < 0)
                return bad(typed, i, qMin<qsizetype>(4, typed.size() - i));
            out.text += QChar(high * 16 + low);
            i += 2;
            break;
        }
        default: return bad(typed, i, 2);
        }
        // Passes the character after the backslash; for \x the two digits were passed above.
        ++i;
    }
    return out;
}

} // namespace CommandEscapes
