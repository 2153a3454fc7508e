// Line assembly and routing of received bytes through the real main window,
// with every consumer switched on: capture, receive log with time stamps,
// PLC console and terminal decoder.

#include <QCheckBox>
#include <QRadioButton>
#include <benchmark/benchmark.h>

#include "BoardTraffic.h"
#include "EveryConsumer.h"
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
    switchOnEveryConsumer(form);
    for (auto _ : state) {
        for (char c : traffic)
            form.rx().handleByte(static_cast<unsigned char>(c));
    }
    state.SetBytesProcessed(state.iterations() * traffic.size());
    state.counters["MB_per_iteration"] = double(traffic.size()) / 1e6;
}
BENCHMARK(BM_RxRouteAllConsumers)->Unit(benchmark::kMillisecond)->Iterations(5);
