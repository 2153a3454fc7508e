// SPDX-License-Identifier: MIT
// Line assembly and routing of received bytes through the real main window,
// with every consumer switched on: capture, receive log with time stamps,
// PLC console and terminal decoder.

#include <QApplication>
#include <QCheckBox>
#include <QTabWidget>
#include <QRadioButton>
#include <benchmark/benchmark.h>

#include "BoardTraffic.h"
#include "EveryConsumer.h"
#include "app/TForm1.h"
#include "filexfer/ReceiveFileTab.h"
#include "link/DebugTab.h"
#include "link/RxDispatcher.h"
#include "widgets/TLogView.h"
#include "plc/PlcConsoleTab.h"
#include "terminal/TerminalTab.h"

static void BM_RxRouteAllConsumers(benchmark::State &state)
{
    const QByteArray traffic = boardTraffic(1000000);
    TForm1 form;
    form.show();
    switchOnEveryConsumer(form);
    for (auto _ : state) {
        // In the port's chunks of at most 4 KiB, as a notification reads them.
        for (qsizetype at = 0; at < traffic.size(); at += 4096)
            form.rx().dispatch(QByteArrayView(traffic).sliced(at, qMin<qsizetype>(4096, traffic.size() - at)));
    }
    state.SetBytesProcessed(state.iterations() * traffic.size());
    state.counters["MB_per_iteration"] = double(traffic.size()) / 1e6;
}
BENCHMARK(BM_RxRouteAllConsumers)->Unit(benchmark::kMillisecond)->Iterations(5);

// Showing the "Debug" tab while its receive log holds 10 million lines that
// arrived while another tab was shown: the log catches up and paints. The
// window does nothing else meanwhile, so this is a stall the user sees.
static void BM_ShowTabWithLogOf10MLines(benchmark::State &state)
{
    TForm1 form;
    form.resize(1000, 700);
    form.show();
    QApplication::processEvents();
    const int debugPage = form.PC_Main->indexOf(form.debug);
    form.PC_Main->setCurrentIndex(0);
    QApplication::processEvents();
    const QByteArray line("ADC_RD_A07:4095");
    for (int i = 0; i < int(state.range(0)); ++i)
        form.debug->Memo_RX->appendLatin1(line);
    for (auto _ : state) {
        form.PC_Main->setCurrentIndex(debugPage);
        QApplication::processEvents();
        state.PauseTiming();
        form.PC_Main->setCurrentIndex(0);
        QApplication::processEvents();
        form.debug->Memo_RX->appendLatin1(line); // hidden again with something new to show
        state.ResumeTiming();
    }
    state.counters["lines"] = double(form.debug->Memo_RX->count());
}
BENCHMARK(BM_ShowTabWithLogOf10MLines)->Unit(benchmark::kMillisecond)->Iterations(20)->Arg(0)->Arg(10000000);
