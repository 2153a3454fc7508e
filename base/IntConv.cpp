// SPDX-License-Identifier: MIT
#include "base/IntConv.h"

#include <cstdint>

#include "base/KError.h"

namespace {

// Parses integers from Latin-1 bytes; the QString forms convert and delegate to that parser. Short
// plain decimals take a fast path, and other input goes through blanks, sign, prefix and digits in
// that order. Failure travels as nullopt until StrToInt turns it into an exception.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<int> tryStrToInt(const char *s, int size)
{
    // A received value is mostly a few decimal digits and nothing else: at
    // once (nine digits cannot overflow).
    if (size > 0 && size <= 9) {
        int value = 0, d = 0;
        for (; d < size && s[d] >= '0' && s[d] <= '9'; ++d)
            value = value * 10 + (s[d] - '0');
        // Stopping early is no failure yet: "-5" or "0x10" is parsed again from its first
        // character below.
        if (d == size)
            return value;
    }
    int i = 0;
    while (i < size && s[i] == ' ')
        ++i;
    bool negative = false;
    if (i < size && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < size && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < size && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Catches empty or blank text, and a sign or prefix without digits, such as "-" or "$".
    if (i >= size)
        return std::nullopt;
    if (hex) {
        if (size - i > 8)
            return std::nullopt;
        std::uint32_t pattern = 0;
        for (; i < size; ++i) {
            const int d = hexDigit(s[i]);
            if (d < 0)
                return std::nullopt;
            pattern = (pattern << 4) | std::uint32_t(d);
        }
        // Negating as unsigned avoids signed overflow: "-$1" becomes 0xFFFFFFFF, which reads as
        // -1, just as "$FFFFFFFF" does.
        const std::uint32_t value = negative ? std::uint32_t(0) - pattern : pattern;
        return std::int32_t(value);
    }
    std::int64_t value = 0;
    for (; i < size; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return std::nullopt;
        value = value * 10 + (s[i] - '0');
        // One past INT32_MAX must pass here, since "-2147483648" is negated only after the loop.
        // Leaving at once also keeps value from overflowing on long digit strings.
        if (value > std::int64_t(INT32_MAX) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    // Without a minus sign, 2147483648 got through the loop and is refused here.
    if (value > INT32_MAX || value < INT32_MIN)
        return std::nullopt;
    return int(value);
}

std::optional<int> tryStrToInt(const QString &text)
{
    // A character outside Latin-1 can never be part of a number.
    for (const QChar c : text)
        if (c.unicode() > 0xFF)
            return std::nullopt;
    const QByteArray bytes = text.toLatin1();
    return tryStrToInt(bytes.constData(), int(bytes.size()));
}

QString notAnIntegerMessage(const QString &text)
{
    return QString::fromUtf8("'%1' ist kein gültiger Integerwert").arg(text);
}

int StrToInt(const QString &text)
{
    const std::optional<int> value = tryStrToInt(text);
    if (!value)
        raise(notAnIntegerMessage(text));
    return *value;
}
