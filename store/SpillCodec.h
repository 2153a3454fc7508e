// SPDX-License-Identifier: MIT
#pragma once
// How a chunk lies in a spill file: cut into 64 frames of 16 KiB, each
// compressed with zstd on its own (or kept as it is, where that is not
// longer), one after another. Reading back a row needs only the frame it
// lies in: decompressing 16 KiB takes less time than reading a whole chunk
// back from the file did.
//
// zstd rather than LZ4: on the boards' answers its fastest level keeps about
// 0.27 of the bytes in frames of this size, LZ4 about 0.43. The stores of every consumer hold about
// two bytes for every byte received, so a spill in zstd costs about half a
// byte of disk per byte received, in LZ4 more than 0.8.

#include <QtGlobal>
#include <array>

class SpillFile;

// Where a chunk lies in its file.
struct SpilledChunk {
    static constexpr int kChunkBits = 20; // a chunk of a store is 1 MiB
    static constexpr int kFrames = 64;    // (which frames are read back: a 64-bit mask)
    static constexpr qint64 kFrameSize = (qint64(1) << kChunkBits) / kFrames;
    qint64 offset = -1;
    std::array<quint32, kFrames + 1> frameStart{}; // from offset; the last: its length
    qint64 storedSize() const { return frameStart[kFrames]; }
};

// Compressing and reading back hold no memory between calls: what they need
// lives only while they run.
namespace SpillCodec {
// Writes the chunk (kFrames * kFrameSize bytes) at offset; false when the
// file cannot be written.
bool write(SpillFile &file, qint64 offset, const char *chunk, SpilledChunk *where);
// Reads frame f back into out (kFrameSize bytes); false when it cannot.
bool readFrame(const SpillFile &file, const SpilledChunk &where, int f, char *out);
} // namespace SpillCodec
