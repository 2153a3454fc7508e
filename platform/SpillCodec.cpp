/*
 * Compresses a chunk frame by frame into a file and reads back one frame at a time without
 * touching the others. write() records in the SpilledChunk where each frame starts; readFrame()
 * gets a frame's stored size from two neighbouring starts, and that size alone tells raw from
 * compressed. Both share the zstd contexts and one buffer, made at first use and dropped by
 * release().
 */
#include "platform/SpillCodec.h"

#include <cstring>
#include <vector>
#include <zstd.h>

#include "platform/SpillFile.h"

namespace {
// zstd's fastest regular level: most of what the higher ones gain on text
// at a fraction of their time.
constexpr int kLevel = 1;
} // namespace

// Either create call may return null: write() and readFrame() each test the one they use, and
// zstd's free functions accept null.
struct SpillCodec::Contexts {
    ZSTD_CCtx *compress = ZSTD_createCCtx();
    ZSTD_DCtx *decompress = ZSTD_createDCtx();
    std::vector<char> frame; // a frame on its way to or from the file
    ~Contexts()
    {
        ZSTD_freeCCtx(compress);
        ZSTD_freeDCtx(decompress);
    }
};

SpillCodec::SpillCodec() = default;
SpillCodec::~SpillCodec() = default;

qint64 SpillCodec::bytesHeld() const
{
    if (!zstd_)
        return 0;
    return qint64(ZSTD_sizeof_CCtx(zstd_->compress) + ZSTD_sizeof_DCtx(zstd_->decompress) + zstd_->frame.capacity());
}

void SpillCodec::release() { zstd_.reset(); }

// After a failure *where may be partly overwritten, so it describes the chunk only when the result
// is true.
bool SpillCodec::write(SpillFile &file, qint64 offset, const char *chunk, SpilledChunk *where)
{
    if (!zstd_)
        zstd_ = std::make_unique<Contexts>();
    if (!zstd_->compress)
        return false;
    std::vector<char> &out = zstd_->frame;
    const size_t bound = ZSTD_compressBound(size_t(SpilledChunk::kFrameSize));
    out.resize(bound);
    qint64 at = 0;
    for (int f = 0; f < SpilledChunk::kFrames; ++f) {
        const char *frame = chunk + f * SpilledChunk::kFrameSize;
        const size_t n = ZSTD_compressCCtx(zstd_->compress, out.data(), bound, frame, size_t(SpilledChunk::kFrameSize),
                                           kLevel);
        // A frame that does not get shorter is kept as it is: a frame of its
        // full size is never compressed.
        const bool keep = ZSTD_isError(n) || n >= size_t(SpilledChunk::kFrameSize);
        const qint64 size = keep ? SpilledChunk::kFrameSize : qint64(n);
        if (!file.write(offset + at, keep ? frame : out.data(), size))
            return false;
        where->frameStart[size_t(f)] = quint32(at);
        // Frames lie end to end: stored sizes of 300 and 500 bytes give the starts 0, 300 and 800.
        at += size;
    }
    where->frameStart[SpilledChunk::kFrames] = quint32(at);
    where->offset = offset;
    return true;
}

bool SpillCodec::readFrame(const SpillFile &file, const SpilledChunk &where, int f, char *out)
{
    const qint64 begin = where.frameStart[size_t(f)];
    const qint64 size = qint64(where.frameStart[size_t(f) + 1]) - begin;
    if (size == SpilledChunk::kFrameSize)
        return file.read(where.offset + begin, out, size);
    if (!zstd_)
        zstd_ = std::make_unique<Contexts>();
    std::vector<char> &frame = zstd_->frame;
    frame.resize(size_t(size));
    if (!zstd_->decompress || !file.read(where.offset + begin, frame.data(), size))
        return false;
    const size_t n = ZSTD_decompressDCtx(zstd_->decompress, out, size_t(SpilledChunk::kFrameSize), frame.data(),
                                         size_t(size));
    // A frame that decompresses to fewer bytes fails too, since out would be only partly filled.
    return !ZSTD_isError(n) && n == size_t(SpilledChunk::kFrameSize);
}
