// SPDX-License-Identifier: MIT
// Repainting a log whose one line is very long (a board that never sends a
// CR, a log loaded from a file): the time of a repaint, with the line's start
// in sight and scrolled to its end. Drawing only what is in sight of a row
// makes it the time of a short one, whatever the length.

#include <benchmark/benchmark.h>

#include <QScrollBar>

#include "widgets/TLogView.h"

namespace {

void repaintLongRow(benchmark::State &state, bool atEnd)
{
    const qint64 length = state.range(0) * 1000 * 1000;
    QByteArray line(qsizetype(length), Qt::Uninitialized);
    for (qint64 i = 0; i < length; ++i)
        line[qsizetype(i)] = char('A' + i % 26);
    TLogView log(QStringLiteral("Memo_RX"));
    log.resize(600, 300);
    log.show();
    log.appendLatin1(line);
    line = QByteArray();
    log.flush();
    if (atEnd)
        log.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    for (auto _ : state)
        benchmark::DoNotOptimize(log.viewport()->grab()); // paints the viewport as the screen would
}

} // namespace

static void BM_RepaintLongRowStart(benchmark::State &state) { repaintLongRow(state, false); }
BENCHMARK(BM_RepaintLongRowStart)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->ArgName("MB");
static void BM_RepaintLongRowEnd(benchmark::State &state) { repaintLongRow(state, true); }
BENCHMARK(BM_RepaintLongRowEnd)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->ArgName("MB");
