// SPDX-License-Identifier: MIT
#include "store/SpillCodec.h"

#include <cstring>
#include <vector>
#include <zstd.h>

#include "store/SpillFile.h"

namespace {
// zstd's fastest regular level: most of what the higher ones gain on text
// at a fraction of their time. A frame is 16 KiB: a window and a hash table
// of that size lose nothing and keep the context at about 100 KiB.
constexpr int kLevel = 1;
constexpr int kWindowLog = 14;
constexpr int kHashLog = 12;

struct Compressor {
    ZSTD_CCtx *cctx = ZSTD_createCCtx();
    ~Compressor() { ZSTD_freeCCtx(cctx); }
    bool ready()
    {
        return cctx && !ZSTD_isError(ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, kLevel)) &&
               !ZSTD_isError(ZSTD_CCtx_setParameter(cctx, ZSTD_c_windowLog, kWindowLog)) &&
               !ZSTD_isError(ZSTD_CCtx_setParameter(cctx, ZSTD_c_hashLog, kHashLog));
    }
};
} // namespace

namespace SpillCodec {

bool write(SpillFile &file, qint64 offset, const char *chunk, SpilledChunk *where)
{
    Compressor zstd;
    if (!zstd.ready())
        return false;
    const size_t bound = ZSTD_compressBound(size_t(SpilledChunk::kFrameSize));
    std::vector<char> out(bound);
    qint64 at = 0;
    for (int f = 0; f < SpilledChunk::kFrames; ++f) {
        const char *frame = chunk + f * SpilledChunk::kFrameSize;
        const size_t n = ZSTD_compress2(zstd.cctx, out.data(), bound, frame, size_t(SpilledChunk::kFrameSize));
        // A frame that does not get shorter is kept as it is: a frame of its
        // full size is never compressed.
        const bool keep = ZSTD_isError(n) || n >= size_t(SpilledChunk::kFrameSize);
        const qint64 size = keep ? SpilledChunk::kFrameSize : qint64(n);
        if (!file.write(offset + at, keep ? frame : out.data(), size))
            return false;
        where->frameStart[size_t(f)] = quint32(at);
        at += size;
    }
    where->frameStart[SpilledChunk::kFrames] = quint32(at);
    where->offset = offset;
    return true;
}

bool readFrame(const SpillFile &file, const SpilledChunk &where, int f, char *out)
{
    const qint64 begin = where.frameStart[size_t(f)];
    const qint64 size = qint64(where.frameStart[size_t(f) + 1]) - begin;
    if (size == SpilledChunk::kFrameSize)
        return file.read(where.offset + begin, out, size);
    std::vector<char> frame(static_cast<size_t>(size));
    if (!file.read(where.offset + begin, frame.data(), size))
        return false;
    const size_t n = ZSTD_decompress(out, size_t(SpilledChunk::kFrameSize), frame.data(), size_t(size));
    return !ZSTD_isError(n) && n == size_t(SpilledChunk::kFrameSize);
}

} // namespace SpillCodec
