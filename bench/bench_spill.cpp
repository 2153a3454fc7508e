// SPDX-License-Identifier: MIT
// The stores of received data beyond their memory budget: board traffic
// moving out to the spill file as it is appended, read back in order (as a
// save reads it), and a single row read back from a chunk that is not in
// the cache (what showing a row of an old part of a log costs). Each also
// reports the bytes the file takes per byte moved out.

#include <benchmark/benchmark.h>
#include <memory>
#include <random>

#include "BoardTraffic.h"
#include "store/ChunkStore.h"
#include "store/SpillPool.h"

namespace {
constexpr qint64 kMiB = ChunkStore::kChunkSize;

// A store of `megabytes` of board traffic, appended as the receive path
// does, in pieces of 4 KiB.
void fill(ChunkStore &store, const QByteArray &traffic, int megabytes)
{
    for (int mb = 0; mb < megabytes; ++mb)
        for (qsizetype at = 0; at < traffic.size(); at += 4096)
            store.append(traffic.constData() + at, qMin<qsizetype>(4096, traffic.size() - at));
}

void reportFile(benchmark::State &state, const SpillPool &pool)
{
    state.counters["file_bytes_per_byte"] =
        pool.bytesSpilled() > 0 ? double(pool.bytesInFiles()) / double(pool.bytesSpilled()) : 0;
}
} // namespace

static void BM_SpillPerMB(benchmark::State &state)
{
    const QByteArray traffic = boardTraffic(1000000);
    SpillPool pool(2 * kMiB);
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<ChunkStore>(pool);
        state.ResumeTiming();
        fill(*store, traffic, 32);
        state.PauseTiming();
        reportFile(state, pool);
        store.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * 32 * traffic.size());
}
BENCHMARK(BM_SpillPerMB)->Unit(benchmark::kMillisecond)->Iterations(5);

// Under the program's budget the chunks are compressed beside the appender:
// its time per 32 MB once the budget is reached (what the receiving window
// spends on the spill), the compression finished outside the timing.
static void BM_SpillBesideTheAppender(benchmark::State &state)
{
    const QByteArray traffic = boardTraffic(1000000);
    SpillPool pool(64 * kMiB);
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<ChunkStore>(pool);
        fill(*store, traffic, 64); // up to the budget
        state.ResumeTiming();
        fill(*store, traffic, 32);
        state.PauseTiming();
        pool.finishMovingOut();
        reportFile(state, pool);
        store.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * 32 * traffic.size());
}
BENCHMARK(BM_SpillBesideTheAppender)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_ReadBackPerMB(benchmark::State &state)
{
    const QByteArray traffic = boardTraffic(1000000);
    SpillPool pool(2 * kMiB);
    ChunkStore store(pool);
    fill(store, traffic, 32);
    char row[64];
    for (auto _ : state) {
        for (qint64 at = 0; at + qint64(sizeof row) <= store.size(); at += sizeof row)
            store.read(at, row, sizeof row);
        benchmark::DoNotOptimize(row);
    }
    reportFile(state, pool);
    state.SetBytesProcessed(state.iterations() * store.size());
}
BENCHMARK(BM_ReadBackPerMB)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_ReadBackRow(benchmark::State &state)
{
    const QByteArray traffic = boardTraffic(1000000);
    SpillPool pool(2 * kMiB);
    ChunkStore store(pool);
    fill(store, traffic, 64);
    std::mt19937 random(7);
    char row[40];
    int chunk = 0;
    for (auto _ : state) {
        // A different moved-out chunk each time: never in the cache.
        chunk = (chunk + 7) % (store.spilledChunkCount() - 1);
        store.read(qint64(chunk) * kMiB + qint64(random() % (kMiB - sizeof row)), row, sizeof row);
        benchmark::DoNotOptimize(row);
    }
    reportFile(state, pool);
}
BENCHMARK(BM_ReadBackRow)->Unit(benchmark::kMicrosecond);
