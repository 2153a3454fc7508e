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

void SpillPool::forget(const ChunkStore *store)
{
    full_.erase(std::remove_if(full_.begin(), full_.end(), [store](const auto &e) { return e.first == store; }),
                full_.end());
}

void SpillPool::forget(const ChunkStore *store, int index)
{
    const auto e = std::find(full_.begin(), full_.end(), std::pair<ChunkStore *, int>(const_cast<ChunkStore *>(store), index));
    if (e != full_.end())
        full_.erase(e);
}

void SpillPool::makeRoom(qint64 more)
{
    // A chunk that cannot be written out (no room in $TMPDIR) stays in memory
    // and leaves the order: nothing received is ever dropped for the limit.
    while (inMemory_ + more > limit_ && !full_.empty()) {
        const auto [store, index] = full_.front();
        full_.pop_front();
        store->spill(index);
    }
}

void SpillPool::droppedFromFile(qint64 bytes, qint64 stored)
{
    spilled_ -= bytes;
    inFiles_ -= stored;
}
