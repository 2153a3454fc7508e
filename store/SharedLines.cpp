// SPDX-License-Identifier: MIT
#include "store/SharedLines.h"

#include <algorithm>
#include <utility>

// Keeps one store of lines for several readers and frees only what none of them still shows.
// hold() registers a reader's callbacks and returns a move-only handle whose end unregisters it.
// Both release() and dropThrough(), which the pool calls, gather the readers' ranges through
// shown() before the store lets lines go. Either one also ends the reuse of the line that
// keepRouted() remembers.
SharedLines::Handle::Handle(Handle &&other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), id_(std::exchange(other.id_, -1))
{
}

SharedLines::Handle &SharedLines::Handle::operator=(Handle &&other) noexcept
{
    if (this != &other) {
        if (owner_)
            owner_->drop(id_);
        owner_ = std::exchange(other.owner_, nullptr);
        id_ = std::exchange(other.id_, -1);
    }
    return *this;
}

SharedLines::Handle::~Handle()
{
    if (owner_)
        owner_->drop(id_);
}

SharedLines::SharedLines(SpillPool &pool) : pool_(pool), store_(pool) {}

void SharedLines::letOldestGo()
{
    // dropsOldest() only appends, so the old entry goes first; otherwise a second call would
    // register this store twice.
    pool_.dropsNothing(&store_.chunks());
    pool_.dropsOldest(&store_.chunks(), [this](int index) { return dropThrough(index); });
}

SharedLines::~SharedLines() { pool_.dropsNothing(&store_.chunks()); }

SharedLines::Handle SharedLines::hold(Shown shown, Dropped dropped)
{
    const int id = nextId_++;
    readers_.push_back({id, std::move(shown), std::move(dropped)});
    return Handle(this, id);
}

void SharedLines::drop(int id)
{
    readers_.erase(std::remove_if(readers_.begin(), readers_.end(), [id](const Reader &r) { return r.id == id; }),
                   readers_.end());
    // The reader is already out of the list here, so release() no longer counts its ranges.
    if (heldBack_)
        release();
}

qint64 SharedLines::keepRouted(quint64 routing, QByteArrayView line)
{
    // Pass 0 never matches, so each such call appends a line of its own.
    if (routing == 0 || routing != routed_) {
        kept_ = store_.append(line);
        routed_ = routing;
    }
    return kept_;
}

std::vector<LineStore::Range> SharedLines::shown() const
{
    std::vector<LineStore::Range> keep;
    for (const Reader &r : readers_)
        r.shown(keep);
    if (keep.empty())
        return keep;
    std::sort(keep.begin(), keep.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<LineStore::Range> merged{keep.front()};
    for (const LineStore::Range &r : keep) {
        // Touching ranges join too: 0-4 and 5-9 become 0-9, while 0-4 and 6-9 stay apart.
        if (r.first <= merged.back().last + 1)
            merged.back().last = std::max(merged.back().last, r.last);
        else
            merged.push_back(r);
    }
    return merged;
}

void SharedLines::release()
{
    const std::vector<LineStore::Range> keep = shown();
    ++releases_;
    routed_ = 0; // what was kept for the pass being routed may be gone
    heldBack_ = !keep.empty();
    if (keep.empty()) {
        store_.clear();
        return;
    }
    store_.keepOnly(keep);
}

qint64 SharedLines::dropThrough(int index)
{
    const qint64 first = store_.firstLineBeyond(index);
    if (first < 0)
        return 0;
    // The callbacks run before shown() is asked below, so that the ranges it gathers can already
    // leave out the rows let go.
    for (const Reader &r : readers_) {
        if (r.dropped)
            r.dropped(first);
        else
            heldBack_ = true; // what it keeps goes when it ends
    }
    const int before = store_.chunks().droppedChunkCount();
    // The line indices stay: the store is not cleared even when nothing is
    // shown any more, only its full chunks go.
    store_.keepOnly(shown());
    ++releases_;
    routed_ = 0;
    return qint64(store_.chunks().droppedChunkCount() - before) * ChunkStore::kChunkSize;
}
