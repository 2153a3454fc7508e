#pragma once
// Assembles received bytes into lines: the bytes 0x20..0x7E are added to the
// line, a line end (CR unless another rule is set) completes it, every other
// byte is dropped. Empty lines are never reported. The line survives across
// calls until its end or clear().
//
// A line is bounded: one that reaches kMaxLineLength characters is complete
// there, and the characters after it start the next line, so a board that
// never sends a line end costs no more memory than its lines do, and no byte
// is lost. A line end right after such a line ends an empty line, which is not
// reported: a line of up to kMaxLineLength characters and its end give one
// line as before.
//
// Bytes come in stretches that reach at most up to the next line end, or to
// the byte that fills a line to its bound (stretchEnd(), the one place that
// looks for where lines end): the printable runs of a stretch are found a
// word at a time and copied whole, so a line costs a few calls, not a call
// per byte.

#include <QByteArray>
#include <cstring>

#include "wire/LineEnds.h"
#include "base/Printable.h"

class LineAssembler {
public:
    static constexpr int kMaxLineLength = 4096;

    // The length of the stretch at data that ends where the next line ends,
    // or n when no line ends in the n bytes.
    qsizetype stretchEnd(const char *data, qsizetype n) const
    {
        const char *found = nullptr;
        if (n > 0 && end_.ends(0x0D))
            found = static_cast<const char *>(std::memchr(data, 0x0D, size_t(n)));
        if (n > 0 && end_.ends(0x0A)) {
            const qsizetype before = found ? found - data : n; // the first of the two
            if (const void *lf = std::memchr(data, 0x0A, size_t(before)))
                found = static_cast<const char *>(lf);
        }
        const qsizetype end = found ? found - data + 1 : n;
        // The bound can fall inside only when the stretch has more bytes than
        // the line has room for characters (rare: no need to be quick).
        const qsizetype room = kMaxLineLength - (done_ ? 0 : line_.size());
        if (end > room) {
            qsizetype characters = 0;
            for (qsizetype i = 0; i < end; ++i)
                if (printable::isPrintable(data[i]) && ++characters == room)
                    return i + 1;
        }
        return end;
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
        const bool endsLine = n > 0 && end_.ends(static_cast<unsigned char>(data[n - 1]));
        const char *p = data;
        const char *const body = data + (endsLine ? n - 1 : n);
        while (p < body) {
            const char *run = p;
            p = printable::runEnd(p, body);
            if (p > run)
                line_.append(run, p - run);
            while (p < body && !printable::isPrintable(*p)) // dropped
                ++p;
        }
        if (line_.isEmpty() || (!endsLine && line_.size() < kMaxLineLength))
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
    // Which bytes end a line from the next byte on; the line being
    // assembled stays.
    void setLineEnd(RxLineEnd end) { end_ = RxLineEndRule(end); }
    void clear()
    {
        line_.clear();
        done_ = false;
    }

private:
    QByteArray line_;
    bool done_ = false;
    RxLineEndRule end_;
};
