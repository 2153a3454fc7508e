// SPDX-License-Identifier: MIT
// Finding text in the logs and listings: one step of the search (the most the
// window waits for between two events) and a whole search that finds nothing,
// over a receive log of 10 million board answers and the listing of a 100 MB
// file (12.5 million lines).

#include <benchmark/benchmark.h>

#include "BoardTraffic.h"
#include "filexfer/HexListing.h"
#include "filexfer/HexListView.h"
#include "store/LineSearch.h"
#include "widgets/TLogView.h"

namespace {
constexpr int kLogLines = 10000000;

// A receive log of 10 million answers, made once.
const TLogView &bigLog()
{
    static TLogView *log = [] {
        auto *view = new TLogView(QStringLiteral("Memo_RX"));
        const QByteArray traffic = boardTraffic(1 << 20);
        const QList<QByteArray> lines = traffic.split('\r');
        for (int i = 0; i < kLogLines; ++i)
            view->appendLatin1(lines[i % (lines.size() - 1)]);
        return view;
    }();
    return *log;
}

const HexListView &bigListing()
{
    static HexFileListing listing;
    static HexListView *view = [] {
        QByteArray bytes;
        bytes.reserve(100000000);
        const QByteArray chunk = boardTraffic(1 << 20);
        while (bytes.size() < 100000000)
            bytes.append(chunk.constData(), qMin<qsizetype>(chunk.size(), 100000000 - bytes.size()));
        listing.setBytes(bytes);
        return new HexListView(QStringLiteral("QFile"), listing);
    }();
    return *view;
}

// One step from the top for a text that is nowhere: a full step's rows.
void findStep(benchmark::State &state, const TLineSource &source)
{
    LineSearch search;
    for (auto _ : state) {
        search.start(source, QStringLiteral("nowhere"), -1, LineSearch::Direction::Forward);
        benchmark::DoNotOptimize(search.step());
    }
    state.counters["rows_per_step"] = LineSearch::kRowsPerStep;
    state.SetItemsProcessed(state.iterations() * LineSearch::kRowsPerStep);
}

// Every row, in steps, for a text that is nowhere.
void findEverywhere(benchmark::State &state, const TLineSource &source)
{
    LineSearch search;
    for (auto _ : state)
        benchmark::DoNotOptimize(search.run(source, QStringLiteral("nowhere"), -1, LineSearch::Direction::Forward));
    state.counters["rows"] = source.rowCount();
    state.SetItemsProcessed(state.iterations() * source.rowCount());
}
} // namespace

static void BM_FindStepLog10M(benchmark::State &state) { findStep(state, *bigLog().source()); }
BENCHMARK(BM_FindStepLog10M)->Unit(benchmark::kMillisecond);

static void BM_FindWholeLog10M(benchmark::State &state) { findEverywhere(state, *bigLog().source()); }
BENCHMARK(BM_FindWholeLog10M)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_FindStepListing100MB(benchmark::State &state) { findStep(state, *bigListing().source()); }
BENCHMARK(BM_FindStepListing100MB)->Unit(benchmark::kMillisecond);

static void BM_FindWholeListing100MB(benchmark::State &state) { findEverywhere(state, *bigListing().source()); }
BENCHMARK(BM_FindWholeListing100MB)->Unit(benchmark::kMillisecond)->Iterations(3);
