// SPDX-License-Identifier: MIT
#include "QByteArray"

#include <cstdlib>
#include <cstddef>

namespace kestrel_qt {

namespace {

// Keeps a byte string in one reference-counted heap block that copies share until one of them is
// changed. A null d_ stands for the empty array, so reading code goes through size() and
// constData() and needs no block. Code that changes bytes calls own() first, which leaves this
// array the sole holder of a block that is large enough, and then sets the size and the closing
// '\0' together. Slices, searches and number parsing build on those reads, and slices that cover
// the whole array share its block instead of copying it.
bool isSpace(char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); }

// Appending grows the block by half again, so a string built a byte at a
// time is copied a bounded number of times without holding twice its size.
qsizetype grown(qsizetype capacity, qsizetype needed)
{
    // With a capacity of 100, a need of 101 gives 150, while a need of 400 gives exactly 400.
    const qsizetype more = capacity + capacity / 2;
    return needed > more ? needed : more;
}

} // namespace

QByteArray::Data *QByteArray::allocate(qsizetype capacity)
{
    // Header and bytes lie in one block; the extra byte is for the closing '\0', which capacity
    // does not count.
    auto *d = static_cast<Data *>(std::malloc(offsetof(Data, chars) + std::size_t(capacity) + 1));
    if (!d)
        qBadAlloc();
    d->ref = 1;
    d->size = 0;
    d->capacity = capacity;
    d->chars[0] = '\0';
    return d;
}

void QByteArray::release(Data *d)
{
    if (d && --d->ref == 0)
        std::free(d);
}

// Afterwards this array alone holds its block, with room for at least capacity bytes. It never
// shrinks the block, and the old bytes are kept. Pointers taken earlier may be stale, since the
// block can move.
void QByteArray::own(qsizetype capacity)
{
    if (d_ && d_->ref == 1) {
        if (capacity <= d_->capacity)
            return;
        auto *d = static_cast<Data *>(std::realloc(d_, offsetof(Data, chars) + std::size_t(capacity) + 1));
        if (!d)
            qBadAlloc();
        d->capacity = capacity;
        d_ = d;
        return;
    }
    // No block yet, or one that others share: copy into a new one. A capacity below the current
    // size is raised to it, so no byte is cut off.
    const qsizetype n = size();
    Data *d = allocate(capacity > n ? capacity : n);
    if (n > 0)
        std::memcpy(d->chars, d_->chars, std::size_t(n));
    d->size = n;
    d->chars[n] = '\0';
    // Only after the copy, which reads from the old block; its other holders keep it.
    release(d_);
    d_ = d;
}

QByteArray::QByteArray(const char *text, qsizetype size)
{
    if (!text)
        return;
    // A negative size means that text ends at its '\0'.
    if (size < 0)
        size = qsizetype(std::strlen(text));
    if (size > 0)
        append(text, size);
}

QByteArray::QByteArray(qsizetype size, char fill)
{
    if (size <= 0)
        return;
    d_ = allocate(size);
    std::memset(d_->chars, fill, std::size_t(size));
    d_->size = size;
    d_->chars[size] = '\0';
}

QByteArray::QByteArray(const QByteArray &other) noexcept : d_(other.d_)
{
    if (d_)
        ++d_->ref;
}

QByteArray &QByteArray::operator=(const QByteArray &other) noexcept
{
    // Counting up before releasing keeps the block alive when an array is assigned to itself.
    if (other.d_)
        ++other.d_->ref;
    release(d_);
    d_ = other.d_;
    return *this;
}

QByteArray &QByteArray::operator=(QByteArray &&other) noexcept
{
    Data *d = other.d_;
    // The blocks are swapped, so other's destructor or next assignment releases the old one.
    other.d_ = d_;
    d_ = d;
    return *this;
}

QByteArray &QByteArray::operator=(const char *text) { return *this = QByteArray(text); }

QByteArray::~QByteArray() { release(d_); }

char *QByteArray::data()
{
    if (!d_)
        return const_cast<char *>(constData()) /* never written: size() is 0 */;
    // The caller may write through the pointer, so a shared block is copied first.
    own(d_->capacity);
    return d_->chars;
}

void QByteArray::clear()
{
    release(d_);
    d_ = nullptr;
}

void QByteArray::reserve(qsizetype size)
{
    if (size > capacity() || (d_ && d_->ref > 1))
        own(size);
}

void QByteArray::truncate(qsizetype pos)
{
    if (pos >= size())
        return;
    if (pos <= 0)
        pos = 0;
    // After chop() on an array without a block, pos was negative and d_ is still null here; own()
    // then allocates, so the writes below have a block.
    own(capacity());
    d_->size = pos;
    d_->chars[pos] = '\0';
}

void QByteArray::chop(qsizetype n)
{
    if (n > 0)
        truncate(size() - n);
}

QByteArray &QByteArray::append(const char *text, qsizetype size)
{
    if (!text || size <= 0)
        return *this;
    // own() may move or free the block that text points into, so such a piece is copied out first.
    if (d_ && text >= d_->chars && text <= d_->chars + d_->capacity) {
        const QByteArray part(text, size); // a piece of this array, which may move
        return append(part.constData(), part.size());
    }
    const qsizetype n = this->size();
    // A block shared with another array is copied at the size needed: growing
    // it by half again would hold a large answer one and a half times more.
    if (!d_ || d_->ref > 1)
        own(n + size);
    else if (n + size > d_->capacity)
        own(grown(d_->capacity, n + size));
    std::memmove(d_->chars + n, text, std::size_t(size));
    d_->size = n + size;
    d_->chars[n + size] = '\0';
    return *this;
}

QByteArray &QByteArray::append(const QByteArray &other)
{
    // With nothing to append to, sharing other's block saves the copy.
    if (!d_)
        return *this = other;
    const QByteArray keep(other); // other may be this array
    return append(keep.constData(), keep.size());
}

QByteArray &QByteArray::remove(qsizetype pos, qsizetype len)
{
    const qsizetype n = size();
    if (len <= 0 || pos < 0 || pos >= n)
        return *this;
    // Comparing with n - pos rather than adding pos + len cannot overflow for a huge len.
    if (len >= n - pos) {
        truncate(pos);
        return *this;
    }
    own(capacity());
    // The ranges can overlap, hence memmove: removing 2 bytes at 1 from "abcdef" moves "def" down
    // and gives "adef".
    std::memmove(d_->chars + pos, d_->chars + pos + len, std::size_t(n - pos - len));
    d_->size = n - len;
    d_->chars[n - len] = '\0';
    return *this;
}

QByteArray QByteArray::left(qsizetype n) const
{
    if (n >= size())
        return *this;
    return n > 0 ? QByteArray(constData(), n) : QByteArray();
}

QByteArray QByteArray::right(qsizetype n) const
{
    if (n >= size())
        return *this;
    return n > 0 ? QByteArray(constData() + size() - n, n) : QByteArray();
}

QByteArray QByteArray::mid(qsizetype pos, qsizetype len) const
{
    const qsizetype n = size();
    if (pos > n)
        return {};
    // A negative pos uses up part of len: mid(-2, 5) on 10 bytes gives the first 3.
    if (pos < 0) {
        if (len < 0 || len + pos >= n)
            return *this;
        if (len + pos <= 0)
            return {};
        len += pos;
        pos = 0;
    } else if (len < 0 || len > n - pos) {
        len = n - pos;
    }
    if (pos == 0 && len == n)
        return *this;
    return len > 0 ? QByteArray(constData() + pos, len) : QByteArray();
}

qsizetype QByteArray::indexOf(char ch, qsizetype from) const
{
    const qsizetype n = size();
    // On 5 bytes, -1 starts at index 4 and -9 at index 0.
    if (from < 0)
        from = qMax(from + n, qsizetype(0));
    if (from >= n)
        return -1;
    const void *found = std::memchr(constData() + from, static_cast<unsigned char>(ch), std::size_t(n - from));
    return found ? static_cast<const char *>(found) - constData() : -1;
}

qsizetype QByteArray::indexOf(const char *text, qsizetype from) const
{
    return indexOf(QByteArray(text), from);
}

qsizetype QByteArray::indexOf(const QByteArray &other, qsizetype from) const
{
    // As Qt counts a negative start: from the end; a needle of one byte as
    // that byte; a longer one never found from before the start.
    const qsizetype n = size(), m = other.size();
    // An empty needle is found at the start position itself, even just past the last byte.
    if (m == 0) {
        if (from < 0)
            return qMax(from + n, qsizetype(0));
        return from > n ? -1 : from;
    }
    if (m == 1)
        return indexOf(other.at(0), from);
    if (from > n || m + from > n)
        return -1;
    if (from < 0)
        from += n;
    // With 3 bytes sought in 10, a start of -2 becomes 8 and leaves no room; -12 becomes -2 and
    // searches from 0; -14 becomes -4 and finds nothing.
    if (m + from < 0 || m + from > n)
        return -1;
    for (qsizetype i = qMax(from, qsizetype(0)); i + m <= n; ++i)
        if (std::memcmp(constData() + i, other.constData(), std::size_t(m)) == 0)
            return i;
    return -1;
}

bool QByteArray::startsWith(const char *text) const
{
    const qsizetype m = qsizetype(qstrlen(text));
    // The size is compared first, so memcmp never reads past this array's bytes.
    return m <= size() && std::memcmp(constData(), text, std::size_t(m)) == 0;
}

bool QByteArray::startsWith(const QByteArray &other) const
{
    return other.size() <= size() && std::memcmp(constData(), other.constData(), std::size_t(other.size())) == 0;
}

bool QByteArray::endsWith(const char *text) const
{
    const qsizetype m = qsizetype(qstrlen(text));
    return m <= size() && std::memcmp(constData() + size() - m, text, std::size_t(m)) == 0;
}

bool QByteArray::endsWith(const QByteArray &other) const
{
    const qsizetype m = other.size();
    return m <= size() && std::memcmp(constData() + size() - m, other.constData(), std::size_t(m)) == 0;
}

QByteArray QByteArray::trimmed() const
{
    qsizetype from = 0, to = size();
    while (from < to && isSpace(at(from)))
        ++from;
    while (to > from && isSpace(at(to - 1)))
        --to;
    return mid(from, to - from);
}

QByteArray QByteArray::simplified() const
{
    QByteArray out;
    out.reserve(size());
    bool blank = false;
    for (const char ch : *this) {
        if (isSpace(ch)) {
            // A run of blanks is only noted here and written as one space before the next other
            // byte, so leading and trailing runs vanish: "  a \t b " becomes "a b".
            blank = !out.isEmpty();
            continue;
        }
        if (blank)
            out += ' ';
        blank = false;
        out += ch;
    }
    return out;
}

QByteArray QByteArray::toUpper() const
{
    QByteArray out(*this);
    // Only ASCII letters change; other bytes stay as they are.
    for (qsizetype i = 0; i < size(); ++i)
        if (at(i) >= 'a' && at(i) <= 'z')
            out[i] = char(at(i) - 'a' + 'A');
    return out;
}

QByteArray QByteArray::toLower() const
{
    QByteArray out(*this);
    for (qsizetype i = 0; i < size(); ++i)
        if (at(i) >= 'A' && at(i) <= 'Z')
            out[i] = char(at(i) - 'A' + 'a');
    return out;
}

QList<QByteArray> QByteArray::split(char separator) const
{
    QList<QByteArray> parts;
    qsizetype start = 0, end;
    while ((end = indexOf(separator, start)) != -1) {
        parts.append(mid(start, end - start));
        start = end + 1;
    }
    // The rest after the last separator is always added, so ",a," gives three parts, the outer two
    // empty, and an empty array gives one empty part.
    parts.append(mid(start));
    return parts;
}

QByteArray QByteArray::rightJustified(qsizetype width, char fill, bool truncate) const
{
    if (size() < width) {
        // Padding goes in front: "5" with width 3 and fill '0' becomes "005".
        QByteArray out(width - size(), fill);
        return out += *this;
    }
    return truncate ? left(width) : *this;
}

qint64 QByteArray::toLongLong(bool *ok, int base) const
{
    // As Qt reads numbers: blanks around, a sign, digits of the base; the
    // text may end at a '\0'.
    const char *p = constData(), *end = p + size();
    auto fail = [ok] {
        if (ok)
            *ok = false;
        return qint64(0);
    };
    while (p < end && isSpace(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    quint64 magnitude = 0;
    // The negative side reaches one further, so that -9223372036854775808 can be read.
    const quint64 limit = negative ? quint64(1) << 63 : (quint64(1) << 63) - 1;
    const char *digits = p;
    for (; p < end; ++p) {
        int digit;
        if (*p >= '0' && *p <= '9')
            digit = *p - '0';
        else if (*p >= 'a' && *p <= 'z')
            digit = *p - 'a' + 10;
        else if (*p >= 'A' && *p <= 'Z')
            digit = *p - 'A' + 10;
        else
            break;
        // A digit too large for the base ends the number, and the check after the loop then
        // refuses the text: "19" in base 8 fails at the 9.
        if (digit >= base)
            break;
        // Tested before multiplying, so magnitude never passes limit: in base 10,
        // 922337203685477580 may still take a 7 but, when positive, not an 8.
        if (magnitude > (limit - quint64(digit)) / quint64(base))
            return fail();
        magnitude = magnitude * quint64(base) + quint64(digit);
    }
    // Empty text or a lone sign has no digits and fails.
    if (p == digits)
        return fail();
    while (p < end && isSpace(*p))
        ++p;
    if (p < end && *p != '\0')
        return fail();
    if (ok)
        *ok = true;
    // Negating in unsigned arithmetic also works for 2^63, which has no positive qint64.
    return negative ? qint64(0 - magnitude) : qint64(magnitude);
}

int QByteArray::toInt(bool *ok, int base) const
{
    bool fine = false;
    const qint64 value = toLongLong(&fine, base);
    // A value that fits 64 bits but not 32 fails too and gives 0.
    if (!fine || value < qint64(-2147483647 - 1) || value > qint64(2147483647)) {
        if (ok)
            *ok = false;
        return 0;
    }
    if (ok)
        *ok = true;
    return int(value);
}

QByteArray QByteArray::number(quint64 n, int base)
{
    // 64 places hold the longest result, a full quint64 in base 2. Digits are filled in from the
    // end, and the loop runs at least once, so 0 gives "0".
    char digits[64];
    int at = sizeof digits;
    do {
        const int digit = int(n % quint64(base));
        digits[--at] = char(digit < 10 ? '0' + digit : 'a' + digit - 10);
        n /= quint64(base);
    } while (n != 0);
    return QByteArray(digits + at, qsizetype(sizeof digits) - at);
}

QByteArray QByteArray::number(qint64 n, int base)
{
    if (n >= 0)
        return number(quint64(n), base);
    return '-' + number(quint64(0) - quint64(n), base);
}

int compare(const QByteArray &a, const char *b, qsizetype bSize)
{
    // The common length decides first, by unsigned byte values; if it is equal the shorter one
    // sorts first, so "ab" comes before "abc".
    const qsizetype n = qMin(a.size(), bSize);
    const int c = n > 0 ? std::memcmp(a.constData(), b, std::size_t(n)) : 0;
    if (c != 0)
        return c;
    return a.size() < bSize ? -1 : a.size() > bSize ? 1 : 0;
}

} // namespace kestrel_qt
