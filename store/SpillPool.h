// SPDX-License-Identifier: MIT
#pragma once
// The memory budget shared by every store of received data (the logs' line
// stores, the capture). Each store keeps its bytes in 1 MiB chunks
// (ChunkStore); the pool counts the chunks of all of them in memory and, when
// a new chunk would take the total above the limit, moves the oldest full
// chunks, whichever store they belong to, to that store's temporary file.
// Only full chunks move: the chunk a store writes into and the few chunks it
// has read back stay in memory (and count). Reading a moved-out chunk for the
// first time in a cache slot makes room the same way. The program's pool
// belongs to its context (StoreContext).

#include <QtGlobal>
#include <deque>
#include <utility>

class ChunkStore;

class SpillPool {
public:
    static constexpr qint64 kDefaultLimit = qint64(256) << 20;

    explicit SpillPool(qint64 limit = kDefaultLimit) : limit_(limit) {}
    SpillPool(const SpillPool &) = delete;
    SpillPool &operator=(const SpillPool &) = delete;

    qint64 limit() const { return limit_; }
    // Takes effect at once: full chunks beyond the new limit move out now.
    void setLimit(qint64 bytes);
    // Over all stores: bytes of chunks in memory, bytes moved to files, and
    // what these take in the files (compressed).
    qint64 bytesInMemory() const { return inMemory_; }
    qint64 bytesSpilled() const { return spilled_; }
    qint64 bytesInFiles() const { return inFiles_; }
    // A store's bookkeeping that it keeps outside its chunks grew (or shrank)
    // by delta bytes: it counts in the budget, and full chunks make room.
    void heldOutside(qint64 delta)
    {
        inMemory_ += delta;
        if (delta > 0)
            makeRoom(0);
    }


private:
    friend class ChunkStore;
    void taken(qint64 bytes) { inMemory_ += bytes; }
    void released(qint64 bytes) { inMemory_ -= bytes; }
    void movedOut(qint64 bytes, qint64 stored)
    {
        spilled_ += bytes;
        inFiles_ += stored;
    }
    void droppedFromFile(qint64 bytes, qint64 stored);

    // The store's chunk is full: from now on it may move out, oldest first.
    void filled(ChunkStore *store, int index);
    // The store drops all its chunks (cleared or destroyed), or one of them.
    void forget(const ChunkStore *store);
    void forget(const ChunkStore *store, int index);
    // Moves the oldest full chunks out until `more` bytes fit under the
    // limit, or no full chunk is left in memory.
    void makeRoom(qint64 more);

    std::deque<std::pair<ChunkStore *, int>> full_; // oldest first
    qint64 limit_;
    qint64 inMemory_ = 0;
    qint64 spilled_ = 0;
    qint64 inFiles_ = 0;
};
