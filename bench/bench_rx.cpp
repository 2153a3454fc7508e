// Line assembly and routing of received bytes through the real main window,
// with every consumer switched on: capture, receive log with time stamps,
// PLC console and terminal decoder.

#include <QCheckBox>
#include <QRadioButton>
#include <benchmark/benchmark.h>

#include "BoardTraffic.h"
#include "app/TForm1.h"
#include "filexfer/ReceiveFileTab.h"
#include "link/DebugTab.h"
#include "link/RxDispatcher.h"
#include "plc/PlcConsoleTab.h"
#include "terminal/TerminalTab.h"

static void BM_RxRouteAllConsumers(benchmark::State &state)
{
    const QByteArray traffic = boardTraffic(1000000);
    TForm1 form;
    form.show();
    form.receiveFile->CB_RF_en->setChecked(true);
    form.debug->CB_RX_en->setChecked(true);
    form.debug->CB_RX_TS->setChecked(true);
    form.plc->SPS_enable->setChecked(true);
    form.terminal->Terminal_EN->setChecked(true);
    for (auto _ : state) {
        // In the port's chunks of at most 4 KiB, as a notification reads them.
        for (qsizetype at = 0; at < traffic.size(); at += 4096)
            form.rx().dispatch(QByteArrayView(traffic).sliced(at, qMin<qsizetype>(4096, traffic.size() - at)));
    }
    state.SetBytesProcessed(state.iterations() * traffic.size());
    state.counters["MB_per_iteration"] = double(traffic.size()) / 1e6;
}
BENCHMARK(BM_RxRouteAllConsumers)->Unit(benchmark::kMillisecond)->Iterations(5);
