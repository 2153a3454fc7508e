// SPDX-License-Identifier: MIT
// The file tabs' hot paths: listing a 100 MB file, capturing 50 MB of board
// traffic, saving a 10 MB capture as text.

#include <QCheckBox>
#include <algorithm>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "WaitForLoad.h"
#include "BenchUi.h"
#include "WaitForSaves.h"
#include "BoardTraffic.h"
#include "app/TForm1.h"
#include "filexfer/HexListView.h"
#include "filexfer/ReceiveFileTab.h"
#include "filexfer/SendFileTab.h"

// Resident memory of this process in bytes.
static double residentBytes()
{
    // The kernel gives this figure in kB, so a line "VmRSS: 2048 kB" is cut after the colon,
    // trimmed and split at the space, and 2048 * 1024 makes 2097152 bytes. Without such a line the
    // result is 0.
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() * 1024;
    return 0;
}

static void BM_LoadAndList100MB(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.bin"));
    {
        // The inner block ends the file's life before the load, so buffered bytes are on their way
        // to the file system by then.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        const QByteArray chunk = boardTraffic(1 << 20);
        // 100 writes of 1000000 bytes, not of the whole 1 << 20 chunk, make exactly the 100e6
        // bytes that the growth is divided by below.
        for (int i = 0; i < 100; ++i)
            f.write(chunk.constData(), 1000000);
    }
    BenchUi seam;
    seam.answer = path;
    setUi(&seam);
    TForm1 form;
    form.show();
    form.PC_Main->setCurrentWidget(form.sendFile);
    // Taken with the window already shown, so its own memory does not count as growth.
    const double before = residentBytes();
    double growth = 0;
    for (auto _ : state) {
        form.sendFile->BtnLoadClick(); // loading the same file again must fail: load it in a fresh copy
        waitForLoad(*form.sendFile);
        form.sendFile->QFile->flush();
        form.sendFile->QFile->scrollToRow(form.sendFile->QFile->count() / 2);
        // Paints at once, inside the timing; update() would only queue the paint.
        form.sendFile->QFile->repaint();
        state.PauseTiming();
        growth = std::max(growth, residentBytes() - before);
        // QFile::copy refuses to overwrite, so the old copy goes first. The answer then
        // alternates: the first round loads big.bin, the second big.bin.2.
        QFile::remove(path + QStringLiteral(".2"));
        QFile::copy(path, path + QStringLiteral(".2"));
        seam.answer = seam.answer == path ? path + QStringLiteral(".2") : path;
        state.ResumeTiming();
    }
    state.counters["lines"] = form.sendFile->QFile->count();
    state.counters["rss_growth_per_file_byte"] = growth / 100e6;
    // The seam is a local, so its address must not stay registered after the return.
    setUi(nullptr);
}
BENCHMARK(BM_LoadAndList100MB)->Unit(benchmark::kMillisecond)->Iterations(2);

static void BM_Capture50MB(benchmark::State &state)
{
    const QByteArray traffic = boardTraffic(50000000);
    for (auto _ : state) {
        // A new window each round starts with an empty capture; making and destroying it is part
        // of the measured time.
        TForm1 form;
        form.show();
        form.PC_Main->setCurrentWidget(form.receiveFile);
        form.receiveFile->CB_RF_en->setChecked(true);
        // The cast keeps bytes from 0x80 up positive where char is signed.
        for (char c : traffic)
            form.receiveFile->captureByte(static_cast<unsigned char>(c));
        form.receiveFile->RFile->flush();
        form.receiveFile->RFile->repaint();
        state.counters["lines"] = form.receiveFile->RFile->count();
    }
    state.SetBytesProcessed(state.iterations() * traffic.size());
}
BENCHMARK(BM_Capture50MB)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_SaveCapture10MBAsText(benchmark::State &state)
{
    const QByteArray traffic = boardTraffic(10000000);
    QTemporaryDir dir;
    BenchUi seam;
    seam.answer = dir.filePath(QStringLiteral("capture.txt"));
    setUi(&seam);
    TForm1 form;
    form.show();
    form.receiveFile->CB_RF_en->setChecked(true);
    // The capture is filled once, before the timing, and each round saves the same bytes to the
    // same path.
    for (char c : traffic)
        form.receiveFile->captureByte(static_cast<unsigned char>(c));
    for (auto _ : state) {
        form.receiveFile->BtnSaveClick();
        // Waiting inside the loop makes the time cover the finished save, not just the click.
        waitForSaves(form);
    }
    state.counters["file_MB"] = double(QFile(seam.answer).size()) / 1e6;
    setUi(nullptr);
}
BENCHMARK(BM_SaveCapture10MBAsText)->Unit(benchmark::kMillisecond)->Iterations(3);
