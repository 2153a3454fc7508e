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
//
// Chunks are compressed into their files on the pool's worker (SpillMover):
// a chunk on its way still counts as in memory until it is in its file. So
// that the window never waits for it, moving out begins a few chunks below
// the limit (kChunksAhead, at most an eighth of the limit: a budget of a few
// chunks keeps none ahead); only when a store needs room that the chunks on
// their way have not given yet does it wait for them. What the moves did is
// taken in whenever a store asks for room, or by finishMovingOut().
//
// A chunk that its file cannot take (a full or missing $TMPDIR) stays in
// memory and is held aside: the first such failure is told once, with the
// folder and the reason; while chunks are held, further full chunks join
// them without being tried, and the oldest of them is tried
// again whenever kRetryAfterChunks more chunks have filled (a full disk costs
// the worker no more than that one chunk's compression in vain), and when one
// goes out, all held ones follow. A chunk that no worker can take stays in memory the same way (it
// is never written beside the worker, which may write at the same place).
//
// Held chunks are bounded: past the hard limit (kHardLimitFactor times the
// limit, 512 MiB with the default budget) the oldest received data goes. The
// stores whose owners can let their oldest data go (the received lines, the
// capture) are registered with dropsOldest(); at the next turn of the event
// loop (never inside an append) the pool shares out among them what must go
// for memory to be an eighth below the hard limit (so drops come in
// batches), by the order their chunks are held in, and each drops as many
// of its oldest chunks. One box per episode (until a chunk
// goes out again) says how much went. Nothing else is dropped: the bytes
// still arriving are kept, and a store without such an owner keeps all.

#include <QtGlobal>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "store/SpillMover.h"

class ChunkStore;
class ErrorReporter;

class SpillPool {
public:
    static constexpr qint64 kDefaultLimit = qint64(256) << 20;

    explicit SpillPool(qint64 limit = kDefaultLimit) : limit_(limit) {}
    SpillPool(const SpillPool &) = delete;
    SpillPool &operator=(const SpillPool &) = delete;

    static constexpr int kChunksAhead = 4;
    static constexpr int kRetryAfterChunks = 8;
    static constexpr int kHardLimitFactor = 2;

    // What memory stays under while chunks cannot move out.
    qint64 hardLimit() const { return kHardLimitFactor * limit_; }
    // Drops the data of a store up to its full chunk `index` and everything
    // before it (fewer where its readers need them); returns the bytes of
    // received data that went.
    using DropThrough = std::function<qint64(int index)>;
    // The store's oldest data may go past the hard limit, through `drop`
    // (until dropsNothing() for it, which its owner calls before it goes).
    void dropsOldest(const ChunkStore *store, DropThrough drop);
    void dropsNothing(const ChunkStore *store);

    // Where a failure to move chunks out is told (not owned; nullptr: nowhere).
    void setReporter(ErrorReporter *reporter) { reporter_ = reporter; }
    // Bytes of full chunks that stay in memory because they could not move out.
    qint64 bytesHeld() const;

    qint64 limit() const { return limit_; }
    // Takes effect at once: full chunks beyond the new limit move out now.
    void setLimit(qint64 bytes);
    // Over all stores: bytes of chunks in memory, bytes moved to files, and
    // what these take in the files (compressed).
    qint64 bytesInMemory() const { return inMemory_; }
    qint64 bytesSpilled() const { return spilled_; }
    qint64 bytesInFiles() const { return inFiles_; }
    // Bytes of the chunks on their way to the files (in memory, counted).
    qint64 bytesOnTheirWay() const;
    // Waits until every chunk on its way is in its file (or, where the file
    // could not take it, stays in memory) and takes in what the moves did:
    // the figures above are then final.
    void finishMovingOut();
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
    // How far below the limit moving out begins.
    qint64 ahead() const;
    void startMoving(ChunkStore *store, int index);
    // Applies the moves that are done, oldest first.
    void takeInMoves();
    // A chunk that could not move out (error: the file's reason, 0: no worker).
    void hold(ChunkStore *store, int index, int error);
    // Tries the oldest held chunk again.
    void retryHeld();
    // Past the hard limit: the oldest data goes at the next turn of the
    // event loop.
    void dropLater();
    void dropOldest();
    void tellDropped(qint64 bytes);

    std::deque<std::pair<ChunkStore *, int>> full_; // oldest first
    std::deque<std::pair<ChunkStore *, int>> held_; // could not move out, oldest first
    ErrorReporter *reporter_ = nullptr;
    bool failureTold_ = false; // since the last chunk that went out
    int filledSinceTry_ = 0;   // chunks filled since a held one was last tried
    std::vector<std::pair<const ChunkStore *, DropThrough>> droppers_;
    bool dropPending_ = false;
    bool dropTold_ = false; // since the last chunk that went out
    std::shared_ptr<SpillPool *> self_ = std::make_shared<SpillPool *>(this); // for the drop posted
    qint64 limit_;
    qint64 inMemory_ = 0;
    qint64 spilled_ = 0;
    qint64 inFiles_ = 0;
    int onTheirWay_ = 0; // jobs handed to the mover and not taken in
    SpillMover mover_;   // (last: it ends before the rest goes)
};
