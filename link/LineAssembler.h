#pragma once
// Assembles received bytes into lines: the bytes 0x20..0x7E are added to the
// line, CR completes it, every other byte is dropped. Empty lines are never
// reported. The line survives across calls until CR or clear().
//
// Bytes come in stretches that reach at most up to the next line end
// (stretchEnd(), the one place that looks for line ends): the printable runs
// of a stretch are found a word at a time and copied whole, so a line costs a
// few calls, not a call per byte.

#include <QByteArray>
#include <cstring>

class LineAssembler {
public:
    static constexpr char kLineEnd = '\r';

    // The length of the stretch at data that ends with the next line end, or
    // n when there is none in the n bytes.
    static qsizetype stretchEnd(const char *data, qsizetype n)
    {
        const void *end = n > 0 ? std::memchr(data, kLineEnd, size_t(n)) : nullptr;
        return end ? static_cast<const char *>(end) - data + 1 : n;
    }

    // Takes a stretch as stretchEnd() cuts them (a line end, if any, is its
    // last byte). Returns true when it completed a non-empty line, which
    // line() then holds until the next call (the assembler is empty again
    // afterwards).
    bool take(const char *data, qsizetype n)
    {
        if (done_) {
            line_.resize(0); // keeps the capacity: no allocation per line
            done_ = false;
        }
        const bool endsLine = n > 0 && data[n - 1] == kLineEnd;
        const char *p = data;
        const char *const body = data + (endsLine ? n - 1 : n);
        while (p < body) {
            const char *run = p;
            p = printableRunEnd(p, body);
            if (p > run)
                line_.append(run, p - run);
            while (p < body && !isPrintable(*p)) // dropped
                ++p;
        }
        if (!endsLine || line_.isEmpty())
            return false;
        done_ = true;
        return true;
    }
    // One byte: a stretch of its own.
    bool feed(unsigned char b)
    {
        const char c = char(b);
        return take(&c, 1);
    }
    // The completed line after take() returned true, else the partial line.
    const QByteArray &line() const { return line_; }
    // The line being assembled (empty right after a completed line).
    QByteArray pending() const { return done_ ? QByteArray() : line_; }
    void clear()
    {
        line_.clear();
        done_ = false;
    }

    static bool isPrintable(char c) { return static_cast<unsigned char>(c - 0x20) < 0x5F; }
    // The end of the run of printable bytes that starts at p (end at most).
    static const char *printableRunEnd(const char *p, const char *end)
    {
        constexpr quint64 ones = 0x0101010101010101ULL;
        constexpr quint64 highs = 0x8080808080808080ULL;
        while (end - p >= 8) {
            quint64 x;
            std::memcpy(&x, p, sizeof x);
            // Some byte below 0x20, or above 0x7E (0x7F, or its high bit
            // set): the test is exact for the word as a whole.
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

private:
    QByteArray line_;
    bool done_ = false;
};
