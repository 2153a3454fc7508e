// SPDX-License-Identifier: MIT
#include "store/ChunkStore.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "base/Files.h"
#include "base/KError.h"

void ChunkStore::takeSpare()
{
    pool_.makeRoom(kChunkSize);
    spare_.reset(new char[size_t(kChunkSize)]);
    pool_.taken(kChunkSize);
}

void ChunkStore::newChunk()
{
    if (!spare_)
        takeSpare();
    dropped_.reserve(chunks_.size() + 1); // nothing fails after the chunk is in
    inFile_.reserve(chunks_.size() + 1);
    chunks_.push_back(std::move(spare_));
    dropped_.push_back(false);
    inFile_.emplace_back();
    tail_ = chunks_.back().get();
    room_ = kChunkSize;
}

void ChunkStore::copyIn(const char *data, qint64 n)
{
    while (n > 0) {
        if (room_ == 0)
            newChunk();
        const qint64 m = std::min(n, room_);
        std::memcpy(tail_, data, size_t(m));
        tail_ += m;
        room_ -= m;
        size_ += m;
        data += m;
        n -= m;
    }
}

void ChunkStore::appendSlow(const char *a, qint64 na, const char *b, qint64 nb)
{
    const size_t chunksBefore = chunks_.size();
    char *const tail = tail_;
    const qint64 room = room_, size = size_;
    try {
        copyIn(a, na);
        copyIn(b, nb);
    } catch (...) {
        for (; chunks_.size() > chunksBefore; chunks_.pop_back(), dropped_.pop_back(), inFile_.pop_back())
            pool_.released(kChunkSize);
        // (a spare taken here is kept: the next append uses it)
        tail_ = tail;
        room_ = room;
        size_ = size;
        throw;
    }
    // Every chunk before the one now written into is full and may move out.
    // They join the pool's order only now, so the rollback above never meets
    // a chunk that has moved.
    for (size_t i = chunksBefore == 0 ? 0 : chunksBefore - 1; i + 1 < chunks_.size(); ++i) {
        try {
            pool_.filled(this, int(i));
        } catch (const std::bad_alloc &) { // it stays in memory
        }
    }
}

std::unique_ptr<SpillJob> ChunkStore::spillJob(int index)
{
    const std::unique_ptr<char[]> &data = chunks_[size_t(index)];
    if (!data || !file_.open())
        return nullptr;
    std::unique_ptr<SpillJob> job;
    try {
        job = std::make_unique<SpillJob>();
    } catch (const std::bad_alloc &) { // it stays in memory
        return nullptr;
    }
    job->store = this;
    job->index = index;
    job->data = data.get();
    job->file = &file_;
    job->fileEnd = &fileEnd_;
    return job;
}

void ChunkStore::moved(const SpillJob &job)
{
    if (!job.written)
        return;
    chunks_[size_t(job.index)].reset();
    inFile_[size_t(job.index)] = job.where;
    ++spilled_;
    fileBytes_ += job.where.storedSize();
    pool_.released(kChunkSize);
    pool_.movedOut(kChunkSize, job.where.storedSize());
}

ChunkStore::Cached &ChunkStore::slotFor(int index) const
{
    ++useCount_;
    Cached *slot = &cache_[0];
    for (Cached &c : cache_) {
        if (c.index == index) {
            c.used = useCount_;
            return c;
        }
        if (c.used < slot->used)
            slot = &c;
    }
    if (!slot->data) {
        pool_.makeRoom(kChunkSize);
        slot->data.reset(new char[size_t(kChunkSize)]);
        pool_.taken(kChunkSize);
    }
    slot->index = index;
    slot->frames = 0;
    slot->used = useCount_;
    return *slot;
}

const char *ChunkStore::readBack(qint64 offset, qint64 *length) const
{
    const int index = int(offset >> kChunkBits);
    const qint64 inChunk = offset & kChunkMask;
    const int f = int(inChunk / SpilledChunk::kFrameSize);
    Cached &slot = slotFor(index);
    char *frame = slot.data.get() + f * SpilledChunk::kFrameSize;
    if (!(slot.frames & (quint64(1) << f))) {
        errno = 0;
        if (!SpillCodec::readFrame(file_, inFile_[size_t(index)], f, frame)) {
            const int err = errno != 0 ? errno : EIO; // (a file that ended early, or a frame that does not decode)
            raise(FileMessages::readError(), systemReason(err));
        }
        slot.frames |= quint64(1) << f;
    }
    *length = (f + 1) * SpilledChunk::kFrameSize - inChunk;
    return slot.data.get() + inChunk;
}

const char *ChunkStore::piece(qint64 offset, qint64 *length) const
{
    const char *p = chunks_[size_t(offset >> kChunkBits)].get();
    if (!p)
        return readBack(offset, length);
    const qint64 inChunk = offset & kChunkMask;
    *length = std::min(kChunkSize - inChunk, size_ - offset);
    return p + inChunk;
}

void ChunkStore::readPieces(qint64 offset, char *out, qint64 n) const
{
    while (n > 0) {
        qint64 length = 0;
        const char *p = piece(offset, &length);
        length = std::min(length, n);
        std::memcpy(out, p, size_t(length));
        out += length;
        offset += length;
        n -= length;
    }
}

namespace {
// What a cleared store held, let go of beside the window when it is much:
// giving back hundreds of chunks and dropping a large file take tens of
// milliseconds, and reception must not wait for that.
struct LetGo {
    std::vector<std::unique_ptr<char[]>> chunks;
    int fd = -1;
    ~LetGo()
    {
        if (fd >= 0)
            ::close(fd);
    }
};
// Fewer chunks in memory and in the file go at once, on the spot.
constexpr size_t kLetGoAtOnce = 8;
constexpr int kDropFileAtOnce = 16;

void letGo(std::unique_ptr<LetGo> held, int chunksInFile)
{
    const auto inMemory = std::count_if(held->chunks.begin(), held->chunks.end(), [](const auto &c) { return c != nullptr; });
    if (size_t(inMemory) <= kLetGoAtOnce && chunksInFile <= kDropFileAtOnce)
        return;
    try {
        std::thread([held = std::move(held)]() mutable { held.reset(); }).detach();
    } catch (const std::system_error &) { // no thread to be had: here and now
    }
}
} // namespace

void ChunkStore::clear()
{
    pool_.forget(this);
    for (const auto &c : chunks_)
        if (c)
            pool_.released(kChunkSize);
    if (spare_)
        pool_.released(kChunkSize);
    auto held = std::make_unique<LetGo>();
    held->chunks = std::move(chunks_);
    held->chunks.push_back(std::move(spare_));
    for (Cached &c : cache_) {
        if (c.data)
            pool_.released(kChunkSize);
        held->chunks.push_back(std::move(c.data));
        c = Cached();
    }
    pool_.droppedFromFile(qint64(spilled_) * kChunkSize, fileBytes_);
    chunks_ = decltype(chunks_)();
    dropped_ = decltype(dropped_)();
    inFile_ = decltype(inFile_)();
    held->fd = file_.release();
    letGo(std::move(held), spilled_);
    fileEnd_ = fileBytes_ = 0;
    tail_ = nullptr;
    room_ = size_ = 0;
    spilled_ = droppedCount_ = 0;
    useCount_ = 0;
}

void ChunkStore::drop(int index)
{
    if (index < 0 || index + 1 >= chunkCount() || dropped_[size_t(index)])
        return;
    // First out of the pool's hands: a chunk on its way is then either still
    // here or in the file.
    pool_.forget(this, index);
    std::unique_ptr<char[]> &data = chunks_[size_t(index)];
    if (data) {
        data.reset();
        pool_.released(kChunkSize);
    } else {
        const SpilledChunk &where = inFile_[size_t(index)];
        file_.discard(where.offset, where.storedSize());
        --spilled_;
        fileBytes_ -= where.storedSize();
        pool_.droppedFromFile(kChunkSize, where.storedSize());
    }
    for (Cached &c : cache_)
        if (c.index == index)
            c.index = -1;
    dropped_[size_t(index)] = true;
    ++droppedCount_;
}
