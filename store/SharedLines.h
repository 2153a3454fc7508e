// SPDX-License-Identifier: MIT
#pragma once
// The received lines that several row sets show, kept once. SharedLines owns
// the line store; every row set that reads it (a log's rows, the rows a
// running save writes) is registered by a handle that says which store lines
// it still shows. When one of them lets lines go (a log is cleared), what may
// go is computed here from every registered row set, so a new reader of the
// lines (a save, a search) registers and is counted, instead of changing by
// its presence what is freed. A line routed to several logs is stored by the
// first that keeps it and shown by the others as the same line.
//
// Past the spill pool's hard limit the oldest received lines go (lines that
// letOldestGo() was called for): the readers that
// take it (the logs) start at a later line, like a log whose oldest part was
// cleared; a running save keeps the lines it has still to write, so that
// the file holds the whole log of the click: they are held no longer than
// the save runs, and a save reads them at the pace of the disk.

#include <QByteArrayView>
#include <functional>
#include <memory>
#include <vector>

#include "store/LineStore.h"

class SpillPool;

class SharedLines {
public:
    // Adds the store lines a reader still shows.
    using Shown = std::function<void(std::vector<LineStore::Range> &)>;
    // Lets a reader's rows before line `first` go (they are no longer read).
    using Dropped = std::function<void(qint64 first)>;

    // A reader's registration: it counts while the handle lives.
    class Handle {
    public:
        Handle() = default;
        Handle(Handle &&other) noexcept;
        Handle &operator=(Handle &&other) noexcept;
        Handle(const Handle &) = delete;
        Handle &operator=(const Handle &) = delete;
        ~Handle();

    private:
        friend class SharedLines;
        Handle(SharedLines *owner, int id) : owner_(owner), id_(id) {}
        SharedLines *owner_ = nullptr;
        int id_ = -1;
    };

    explicit SharedLines(SpillPool &pool);
    ~SharedLines();
    SharedLines(const SharedLines &) = delete;
    SharedLines &operator=(const SharedLines &) = delete;

    // Past the spill pool's hard limit the oldest of these lines may go (the
    // received lines'; other lines, such as what was sent, are all kept).
    void letOldestGo();

    LineStore &store() { return store_; }
    const LineStore &store() const { return store_; }

    // Registers a reader of the store; `shown` is asked whenever lines may
    // go. A reader with `dropped` lets its oldest rows go past the hard
    // limit; one without keeps them.
    Handle hold(Shown shown, Dropped dropped = {});

    // The line of routing pass `routing` as a store line: stored by the first
    // caller of a pass, the same line for the callers after it.
    qint64 keepRouted(quint64 routing, QByteArrayView line);

    // Frees every line that no registered reader shows any more. When a
    // reader that kept lines from going ends, the lines it alone kept go.
    void release();
    // Counts the releases: a reader that caches a place in the store reads
    // it anew after one.
    quint64 releases() const { return releases_; }

private:
    struct Reader {
        int id;
        Shown shown;
        Dropped dropped;
    };
    void drop(int id);
    // The lines the readers show, in order and apart.
    std::vector<LineStore::Range> shown() const;
    // The pool's drop of the oldest lines, through the store's chunk `index`.
    qint64 dropThrough(int index);

    SpillPool &pool_;

    LineStore store_;
    std::vector<Reader> readers_;
    int nextId_ = 0;
    quint64 routed_ = 0; // the routing pass of kept_ (0: none yet)
    qint64 kept_ = -1;
    quint64 releases_ = 0;
    bool heldBack_ = false; // the last release kept lines for a reader
};
