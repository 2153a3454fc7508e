// SPDX-License-Identifier: MIT
#pragma once
// An append-only sequence of bytes of any length, kept in fixed 1 MiB chunks
// that never move and are never copied as it grows: the storage under the
// logs' lines and the capture. Its chunks belong to a SpillPool, which may
// move full chunks to the store's temporary file, compressed (SpillCodec), to
// keep memory within its limit. Reading such a chunk loads the 16 KiB frame
// that is asked for into a small cache of the store: the rows in sight of a
// view lie in one or two frames, and reading everything in order loads each
// frame once.

#include <QtGlobal>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "store/SpillCodec.h"
#include "store/SpillFile.h"
#include "store/SpillMover.h"
#include "store/SpillPool.h"

class ChunkStore {
public:
    static constexpr int kChunkBits = SpilledChunk::kChunkBits;
    static constexpr qint64 kChunkSize = qint64(1) << kChunkBits;
    static constexpr qint64 kChunkMask = kChunkSize - 1;
    static_assert(SpilledChunk::kFrames * SpilledChunk::kFrameSize == kChunkSize && SpilledChunk::kFrames <= 64,
                  "a chunk is read back in whole frames, each marked by one bit");

    explicit ChunkStore(SpillPool &pool) : pool_(pool) {}
    ~ChunkStore() { clear(); }
    ChunkStore(const ChunkStore &) = delete;
    ChunkStore &operator=(const ChunkStore &) = delete;

    qint64 size() const { return size_; }
    // Bytes that still fit into the chunk being written (0: the next byte
    // takes a new chunk).
    qint64 room() const { return room_; }

    // Appending. When memory for a new chunk cannot be had, std::bad_alloc is
    // thrown and nothing has changed; two pieces go in as one.
    void append(char b)
    {
        if (room_ > 0) {
            *tail_++ = b;
            --room_;
            ++size_;
            return;
        }
        appendSlow(&b, 1, nullptr, 0);
    }
    void append(const char *data, qint64 n) { append(data, n, nullptr, 0); }
    void append(const char *a, qint64 na, const char *b, qint64 nb)
    {
        if (na + nb > room_)
            return appendSlow(a, na, b, nb);
        std::memcpy(tail_, a, size_t(na));
        if (nb > 0)
            std::memcpy(tail_ + na, b, size_t(nb));
        tail_ += na + nb;
        room_ -= na + nb;
        size_ += na + nb;
    }

    // Reading, with offset + n <= size(). A moved-out chunk that cannot be
    // read back fails with "Stream-Lesefehler" (the system's reason as its
    // detail); a later read tries the file again.
    void read(qint64 offset, char *out, qint64 n) const
    {
        if (n <= 0)
            return;
        const char *p = chunks_[size_t(offset >> kChunkBits)].get();
        const qint64 inChunk = offset & kChunkMask;
        if (p && inChunk + n <= kChunkSize) // in memory, in one chunk: the common case
            std::memcpy(out, p + inChunk, size_t(n));
        else
            readPieces(offset, out, n);
    }
    unsigned char at(qint64 offset) const
    {
        const char *p = chunks_[size_t(offset >> kChunkBits)].get();
        qint64 length = 0;
        return static_cast<unsigned char>(p ? p[offset & kChunkMask] : *readBack(offset, &length));
    }
    // The bytes from offset to the end of its chunk (or of the store), or of
    // its frame in a moved-out chunk; valid until this store reads another
    // moved-out chunk or any store grows.
    const char *piece(qint64 offset, qint64 *length) const;

    // Makes sure that the next n bytes (at most a chunk) can be appended
    // without asking for memory: std::bad_alloc, if at all, comes here.
    void reserve(qint64 n)
    {
        if (n > room_ && !spare_)
            takeSpare();
    }

    // Drops every byte, in memory and in the file.
    void clear();
    // Drops a full chunk (not the one being written) that nobody reads any
    // more, in memory or in the file; its bytes must not be read again.
    void drop(int index);

    int chunkCount() const { return int(chunks_.size()); }
    int spilledChunkCount() const { return spilled_; }
    int droppedChunkCount() const { return droppedCount_; }
    bool inFile(int index) const { return !chunks_[size_t(index)] && !dropped_[size_t(index)]; }
    // What the moved-out chunks take in the file, and where a moved-out
    // chunk begins there.
    qint64 fileBytes() const { return fileBytes_; }
    qint64 fileOffsetOf(int index) const { return inFile_[size_t(index)].offset; }

private:
    friend class SpillPool;
    static constexpr int kCacheSlots = 4;
    struct Cached {
        int index = -1;
        std::unique_ptr<char[]> data;
        quint64 used = 0;
        quint64 frames = 0; // the frames read back, a bit each
    };

    void appendSlow(const char *a, qint64 na, const char *b, qint64 nb);
    void readPieces(qint64 offset, char *out, qint64 n) const;
    void copyIn(const char *data, qint64 n);
    void newChunk();
    void takeSpare();
    // A full chunk's way to the file (null when it has no file: it stays in
    // memory), and what the way did: in the file, or still in memory when
    // writing failed. Both on the store's thread; the job runs anywhere.
    std::unique_ptr<SpillJob> spillJob(int index);
    void moved(const SpillJob &job);
    // A moved-out chunk's bytes from offset to the end of their frame, read
    // back into the cache.
    const char *readBack(qint64 offset, qint64 *length) const;
    Cached &slotFor(int index) const;

    SpillPool &pool_;
    std::vector<std::unique_ptr<char[]>> chunks_; // null: in the file, or dropped
    std::vector<bool> dropped_;
    std::vector<SpilledChunk> inFile_; // where each moved-out chunk lies
    qint64 fileEnd_ = 0;                // the jobs' while chunks are on their way (SpillJob)
    qint64 fileBytes_ = 0;
    std::unique_ptr<char[]> spare_;               // the next chunk, taken ahead by reserve()
    char *tail_ = nullptr;
    qint64 room_ = 0;
    qint64 size_ = 0;
    int spilled_ = 0;
    int droppedCount_ = 0;
    SpillFile file_;
    mutable std::array<Cached, kCacheSlots> cache_;
    mutable quint64 useCount_ = 0;
};
