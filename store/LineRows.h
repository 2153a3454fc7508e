// SPDX-License-Identifier: MIT
#pragma once
// The rows of one log: lines of a LineStore, some of them under a row with
// their time stamp. Logs that show the same received lines keep them in one
// store, each with rows of its own.
//
// The rows are kept as runs: lines that follow each other in the store, all
// without a stamp, or all under the same stamp (the lines of one receive
// notification share their time of arrival). A log costs a few bytes per run
// and one checkpoint for every 64 runs, in memory and counted in the spill
// pool's budget (a chunk of their own would count a MiB for a few KiB); a
// receive notification adds one run, however many lines it brings.

#include <deque>
#include <vector>

#include "store/ChunkStore.h"
#include "store/LineStore.h"

class LineRows {
public:
    explicit LineRows(SpillPool &pool) : runs_(pool) {}

    qint64 count() const { return rows_ + tail_.rows(); }
    bool isEmpty() const { return count() == 0; }

    // A row showing line `line` of the store; lines come in store order.
    void addLine(qint64 line);
    // A row showing a time of day, kept as the stamp of the line that
    // follows it.
    void addTimeStamp(int msecsSinceMidnight);
    void clear();
    // The first store line the rows show (-1: none).
    qint64 firstLine() const;
    // Adds the rows of `other` that show line `first` or a later one, with
    // their time stamps (the rows of a log whose oldest lines went).
    void addRowsFrom(const LineRows &other, qint64 first);

    // What a row shows: a line of the store, or (line < 0) a time stamp.
    struct Row {
        qint64 line;
        int stamp;
    };
    Row at(qint64 row) const;
    // The store lines the rows show, in order.
    std::vector<LineStore::Range> lineRanges() const;

private:
    // Lines firstLine.. in order; with a stamp (stamp >= 0) each line is
    // under a row with it, and a last stamp row may wait for its line.
    struct Run {
        qint64 firstLine = 0;
        qint64 lines = 0;
        int stamp = -1;
        bool trailingStamp = false;
        qint64 rows() const { return stamp < 0 ? lines : 2 * lines + (trailingStamp ? 1 : 0); }
        Row row(qint64 k) const
        {
            if (stamp < 0)
                return {firstLine + k, 0};
            return k % 2 == 0 ? Row{-1, stamp} : Row{firstLine + k / 2, 0};
        }
    };
    struct Checkpoint {
        qint64 row;      // the first row of run number k * kCheckpointEvery
        qint64 offset;   // where that run starts in runs_
        qint64 nextLine; // the line after the run before it
        int lastStamp;   // the stamp of the last stamped run before it
    };
    static constexpr int kCheckpointEvery = 64;

public:
    // Reads the rows from `first` on, in order; rows added meanwhile are
    // read as well (a save reads up to where it began while the log grows).
    class Reader {
    public:
        Reader(const LineRows &rows, qint64 first);
        qint64 index() const { return row_; }
        bool next(Row *row);

    private:
        const LineRows &rows_;
        qint64 row_;
        qint64 offset_ = 0;   // of the next run in runs_
        qint64 nextLine_ = 0; // what the next run is told from
        int lastStamp_ = 0;
        qint64 inRun_ = 0; // the row's place in its run
        bool onTail_ = false; // run_ is a copy of the tail as it was
        Run run_;
        void seek(qint64 first);
    };

private:

    // Moves the tail into runs_ and starts an empty one; the tail
    // stays when memory cannot be had.
    void closeTail();
    // Reads the run at *offset, told from the line and stamp before it.
    Run decode(qint64 *offset, qint64 *nextLine, int *lastStamp) const;

    // The runs, one after another, in memory: what they hold counts in the
    // pool's budget.
    class Bytes {
    public:
        explicit Bytes(SpillPool &pool) : pool_(pool) {}
        ~Bytes() { clear(); }
        Bytes(const Bytes &) = delete;
        Bytes &operator=(const Bytes &) = delete;
        void append(const char *data, int n)
        {
            bytes_.insert(bytes_.end(), data, data + n);
            count();
        }
        unsigned char at(qint64 offset) const { return static_cast<unsigned char>(bytes_[size_t(offset)]); }
        qint64 size() const { return qint64(bytes_.size()); }
        void clear()
        {
            bytes_ = std::vector<char>();
            count();
        }

    private:
        void count()
        {
            const qint64 held = qint64(bytes_.capacity());
            pool_.heldOutside(held - counted_);
            counted_ = held;
        }
        SpillPool &pool_;
        std::vector<char> bytes_;
        qint64 counted_ = 0;
    };
    Bytes runs_;
    std::deque<Checkpoint> checkpoints_;
    qint64 runCount_ = 0;
    qint64 rows_ = 0; // in runs_
    qint64 nextLine_ = 0;
    int lastStamp_ = 0;
    Run tail_;
};
