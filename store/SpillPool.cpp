// SPDX-License-Identifier: MIT
#include "store/SpillPool.h"

#include <algorithm>

#include "store/ChunkStore.h"

void SpillPool::setLimit(qint64 bytes)
{
    limit_ = bytes;
    makeRoom(0);
}

void SpillPool::filled(ChunkStore *store, int index) { full_.emplace_back(store, index); }

qint64 SpillPool::bytesOnTheirWay() const { return qint64(onTheirWay_) * ChunkStore::kChunkSize; }

qint64 SpillPool::ahead() const
{
    const qint64 eighth = limit_ / 8 / ChunkStore::kChunkSize * ChunkStore::kChunkSize;
    return std::min(kChunksAhead * ChunkStore::kChunkSize, eighth);
}

// A store that lets chunks go first takes its jobs back: a chunk not on its
// way yet stays (and goes with the store), one that is being written is
// waited for, and what is done is taken in, so the store sees each of its
// chunks either in memory or in its file.
void SpillPool::forget(const ChunkStore *store)
{
    full_.erase(std::remove_if(full_.begin(), full_.end(), [store](const auto &e) { return e.first == store; }),
                full_.end());
    onTheirWay_ -= mover_.withdraw(store, -1);
    takeInMoves();
}

void SpillPool::forget(const ChunkStore *store, int index)
{
    const auto e = std::find(full_.begin(), full_.end(), std::pair<ChunkStore *, int>(const_cast<ChunkStore *>(store), index));
    if (e != full_.end())
        full_.erase(e);
    onTheirWay_ -= mover_.withdraw(store, index);
    takeInMoves();
}

void SpillPool::startMoving(ChunkStore *store, int index)
{
    std::unique_ptr<SpillJob> job = store->spillJob(index);
    if (!job)
        return;
    if (mover_.start(job)) {
        ++onTheirWay_;
        return;
    }
    job->run(); // no worker to be had: here and now
    store->moved(*job);
}

void SpillPool::takeInMoves()
{
    while (std::unique_ptr<SpillJob> job = mover_.takeDone()) {
        --onTheirWay_;
        job->store->moved(*job);
    }
}

void SpillPool::makeRoom(qint64 more)
{
    // A chunk that cannot be written out (no room in $TMPDIR) stays in memory
    // and leaves the order: nothing received is ever dropped for the limit.
    for (;;) {
        takeInMoves();
        while (inMemory_ - bytesOnTheirWay() + more > limit_ - ahead() && !full_.empty()) {
            const auto [store, index] = full_.front();
            full_.pop_front();
            startMoving(store, index);
        }
        if (inMemory_ + more <= limit_ || onTheirWay_ == 0 || !mover_.waitForDone())
            return;
    }
}

void SpillPool::finishMovingOut()
{
    while (onTheirWay_ > 0 && mover_.waitForDone())
        takeInMoves();
}

void SpillPool::droppedFromFile(qint64 bytes, qint64 stored)
{
    spilled_ -= bytes;
    inFiles_ -= stored;
}
