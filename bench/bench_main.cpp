// SPDX-License-Identifier: MIT
// Entry point of the in-process benchmarks: a headless application around
// Google Benchmark, so that the real main window can be driven.

#include <QApplication>
#include <benchmark/benchmark.h>

#include "app/AppContext.h"

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppContext context; // what the benchmarks make lives in it, as in the program
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
