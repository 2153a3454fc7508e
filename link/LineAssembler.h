// SPDX-License-Identifier: MIT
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

#include <QByteArray>

#include "link/LineEnds.h"

class LineAssembler {
public:
    static constexpr int kMaxLineLength = 4096;

    // Returns true when b completed a non-empty line, which line() then holds
    // until the next call (the assembler is empty again afterwards).
    bool feed(unsigned char b)
    {
        if (b >= 0x20 && b <= 0x7E) {
            if (done_) {
                line_.resize(0); // keeps the capacity: no allocation per line
                done_ = false;
            }
            line_.append(char(b));
            if (line_.size() < kMaxLineLength)
                return false;
            done_ = true;
            return true;
        }
        if (!end_.ends(b))
            return false;
        if (done_) {
            line_.resize(0);
            done_ = false;
        }
        if (line_.isEmpty())
            return false;
        done_ = true;
        return true;
    }
    // The completed line after feed() returned true, else the partial line.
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
