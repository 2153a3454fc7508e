// SPDX-License-Identifier: MIT
#include "store/LineRows.h"

#include <algorithm>

namespace {
// Packs the rows of a log into runs and reads them back by row number. New rows gather in tail_;
// one that does not fit makes closeTail() write the tail to runs_ as a flag byte and varints, with
// line and stamp told as differences from the runs before. So decode() must go through the runs in
// order, from the start or from a checkpoint that holds the state before its run. Reader joins
// runs and tail into one sequence, on which at(), firstLine() and addRowsFrom() rest.
enum : unsigned char { kStamped = 1, kTrailingStamp = 2, kJump = 4 };

// Small differences of either sign become small numbers, which take few bytes: 0, -1, 1, -2 give
// 0, 1, 2, 3.
quint64 zigzag(qint64 v) { return v < 0 ? (quint64(-v) << 1) - 1 : quint64(v) << 1; }
qint64 unzigzag(quint64 z) { return z & 1 ? -qint64((z + 1) >> 1) : qint64(z >> 1); }

// Seven bits a byte, lowest first, the high bit set on every byte but the last: 300 gives 0xAC
// 0x02.
int putVarint(char *out, quint64 v)
{
    int n = 0;
    for (; v >= 0x80; v >>= 7)
        out[n++] = char(v | 0x80);
    out[n++] = char(v);
    return n;
}

template <class Bytes>
quint64 getVarint(const Bytes &store, qint64 *offset)
{
    quint64 v = 0;
    for (int shift = 0;; shift += 7) {
        const unsigned char b = store.at((*offset)++);
        v |= quint64(b & 0x7F) << shift;
        if (!(b & 0x80))
            return v;
    }
}
} // namespace

void LineRows::addLine(qint64 line)
{
    // An empty tail takes any line as its first; otherwise the line must be the next one in the
    // store.
    const bool follows = tail_.lines == 0 || line == tail_.firstLine + tail_.lines;
    if (tail_.stamp >= 0 && tail_.trailingStamp && follows) {
        if (tail_.lines == 0)
            tail_.firstLine = line;
        ++tail_.lines;
        tail_.trailingStamp = false;
        return;
    }
    if (tail_.stamp < 0 && follows) {
        if (tail_.lines == 0)
            tail_.firstLine = line;
        ++tail_.lines;
        return;
    }
    closeTail();
    tail_ = Run{line, 1, -1, false};
}

void LineRows::addTimeStamp(int msecsSinceMidnight)
{
    if (tail_.stamp == msecsSinceMidnight && tail_.lines > 0 && !tail_.trailingStamp) {
        tail_.trailingStamp = true;
        return;
    }
    closeTail();
    tail_ = Run{nextLine_, 0, msecsSinceMidnight, true};
}

void LineRows::closeTail()
{
    if (tail_.rows() == 0)
        return;
    // One flag byte and three varints of at most 10 bytes each: 31 bytes at most.
    char record[32];
    int n = 1;
    unsigned char flags = 0;
    n += putVarint(record + n, quint64(tail_.lines));
    if (tail_.firstLine != nextLine_) {
        flags |= kJump;
        n += putVarint(record + n, zigzag(tail_.firstLine - nextLine_));
    }
    if (tail_.stamp >= 0) {
        flags |= kStamped | (tail_.trailingStamp ? kTrailingStamp : 0);
        n += putVarint(record + n, zigzag(qint64(tail_.stamp) - lastStamp_));
    }
    record[0] = char(flags);
    // Run 0 gets one too, so seek() finds a checkpoint for any row in the runs.
    const bool checkpoint = runCount_ % kCheckpointEvery == 0;
    if (checkpoint)
        checkpoints_.push_back({rows_, runs_.size(), nextLine_, lastStamp_});
    try {
        runs_.append(record, n);
    } catch (...) {
        // Otherwise the next try would add a second checkpoint for the same run.
        if (checkpoint)
            checkpoints_.pop_back();
        throw;
    }
    ++runCount_;
    rows_ += tail_.rows();
    nextLine_ = tail_.firstLine + tail_.lines;
    if (tail_.stamp >= 0)
        lastStamp_ = tail_.stamp;
    tail_ = Run{nextLine_, 0, -1, false};
}

// Reads the fields in the order closeTail() wrote them and leaves all three arguments ready for
// the run after this one.
LineRows::Run LineRows::decode(qint64 *offset, qint64 *nextLine, int *lastStamp) const
{
    const unsigned char flags = runs_.at((*offset)++);
    Run run;
    run.lines = qint64(getVarint(runs_, offset));
    run.firstLine = *nextLine;
    if (flags & kJump)
        run.firstLine = *nextLine + unzigzag(getVarint(runs_, offset));
    if (flags & kStamped) {
        run.stamp = int(*lastStamp + unzigzag(getVarint(runs_, offset)));
        run.trailingStamp = flags & kTrailingStamp;
        *lastStamp = run.stamp;
    }
    *nextLine = run.firstLine + run.lines;
    return run;
}

void LineRows::clear()
{
    runs_.clear();
    checkpoints_.clear();
    runCount_ = 0;
    rows_ = nextLine_ = lastStamp_ = 0;
    tail_ = Run();
}

qint64 LineRows::firstLine() const
{
    Reader reader(*this, 0);
    for (Row row{}; reader.next(&row);)
        if (row.line >= 0)
            return row.line;
    return -1;
}

void LineRows::addRowsFrom(const LineRows &other, qint64 first)
{
    // A stamp goes with the line after it: one before the first line kept is
    // kept with it, as is a last stamp that waits for its line.
    bool started = false;
    int stamp = -1;
    Reader reader(other, 0);
    for (Row row{}; reader.next(&row);) {
        if (row.line < 0) {
            if (started)
                addTimeStamp(row.stamp);
            else
                stamp = row.stamp;
        } else if (started || row.line >= first) {
            if (!started && stamp >= 0)
                addTimeStamp(stamp);
            started = true;
            addLine(row.line);
        } else {
            stamp = -1;
        }
    }
    if (!started && stamp >= 0)
        addTimeStamp(stamp);
}

// A row at or past count() gives {-1, 0}.
LineRows::Row LineRows::at(qint64 row) const
{
    Reader reader(*this, row);
    Row r{-1, 0};
    reader.next(&r);
    return r;
}

std::vector<LineStore::Range> LineRows::lineRanges() const
{
    std::vector<LineStore::Range> ranges;
    const auto add = [&ranges](const Run &run) {
        if (run.lines == 0)
            return;
        // Runs also break where only the stamp changes, so their lines may go on: 0..4 and 5..9
        // become 0..9.
        if (!ranges.empty() && ranges.back().last + 1 >= run.firstLine)
            ranges.back().last = std::max(ranges.back().last, run.firstLine + run.lines - 1);
        else
            ranges.push_back({run.firstLine, run.firstLine + run.lines - 1});
    };
    qint64 offset = 0;
    qint64 nextLine = 0;
    int lastStamp = 0;
    while (offset < runs_.size())
        add(decode(&offset, &nextLine, &lastStamp));
    add(tail_);
    return ranges;
}

LineRows::Reader::Reader(const LineRows &rows, qint64 first) : rows_(rows) { seek(first); }

void LineRows::Reader::seek(qint64 first)
{
    row_ = first;
    if (first >= rows_.rows_) { // in the tail
        offset_ = rows_.runs_.size();
        run_ = rows_.tail_;
        inRun_ = first - rows_.rows_;
        onTail_ = true;
        return;
    }
    // The last checkpoint at or before the row, then the runs after it.
    const auto after = std::upper_bound(rows_.checkpoints_.begin(), rows_.checkpoints_.end(), first,
                                        [](qint64 r, const Checkpoint &c) { return r < c.row; });
    // With checkpoints at rows 0, 500 and 900, row 700 is reached from 500. The row must not be
    // negative.
    const Checkpoint &c = *std::prev(after);
    offset_ = c.offset;
    nextLine_ = c.nextLine;
    lastStamp_ = c.lastStamp;
    onTail_ = false;
    for (qint64 start = c.row;;) {
        run_ = rows_.decode(&offset_, &nextLine_, &lastStamp_);
        if (first < start + run_.rows()) {
            inRun_ = first - start;
            return;
        }
        start += run_.rows();
    }
}

bool LineRows::Reader::next(Row *row)
{
    if (row_ >= rows_.count())
        return false;
    // Rows already copied stay right, as a run only grows at its end. Past them the row number
    // finds the place again, and seek() sets nextLine_ and lastStamp_ anew if it is now in the
    // runs.
    if (onTail_ && inRun_ >= run_.rows()) // the tail grew, or moved into the runs, since it was read
        seek(row_);
    while (inRun_ >= run_.rows()) {
        onTail_ = offset_ >= rows_.runs_.size();
        run_ = onTail_ ? rows_.tail_ : rows_.decode(&offset_, &nextLine_, &lastStamp_);
        inRun_ = 0;
    }
    *row = run_.row(inRun_++);
    ++row_;
    return true;
}
