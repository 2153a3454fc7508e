// SPDX-License-Identifier: MIT
// kestrel-memory-bench [--mb N] [--limit-mb L] [--keep DIR]
//
// A long session in one process: the real main window with every consumer of
// received data on (the file receiver's capture, the receive log with time
// stamps, the PLC console, the terminal decoder) takes in N MB (default 512,
// 10^6 bytes) of board answers through its receive dispatcher, the views
// following as on screen, and then saves everything received: the receive
// log, the console's log, and the capture as text and as binary. Prints the
// resident memory before, its peak (VmHWM) and the growth, what the spill pool
// holds in memory and in its file (its limit L MiB, 256 unless given), and
// the times; and what the spill files take on disk (compressed), in all and
// per byte received. The saved files go to a
// temporary folder (removed at the end) or to DIR.

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>

#include <cstdio>

#include "BenchProcess.h"
#include "BenchUi.h"
#include "WaitForSaves.h"
#include "BoardTraffic.h"
#include "EveryConsumer.h"
#include "app/AppContext.h"
#include "app/TForm1.h"
#include "filexfer/HexListView.h"
#include "filexfer/ReceiveFileTab.h"
#include "link/DebugTab.h"
#include "link/RxDispatcher.h"
#include "base/Errors.h"
#include "store/SpillPool.h"
#include "widgets/TLogView.h"
#include "plc/PlcConsoleTab.h"
#include "terminal/TerminalTab.h"

namespace {

double seconds(const QElapsedTimer &clock) { return double(clock.nsecsElapsed()) / 1e9; }

} // namespace

int main(int argc, char *argv[])
{
    offscreenUnlessAsked();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 megabytes = optionValue(args, "--mb", 512);
    const QString keep = optionText(args, "--keep");
    AppContext context;
    if (const qint64 limitMb = optionValue(args, "--limit-mb", 0); limitMb > 0)
        context.store.spillPool().setLimit(limitMb << 20);
    QTemporaryDir temp;
    const QString dir = keep.isEmpty() ? temp.path() : keep;

    BenchUi seam;
    setUi(&seam);
    const QByteArray traffic = boardTraffic(1000000); // one MB, sent again and again
    TForm1 form;
    form.show();
    switchOnEveryConsumer(form);
    QCoreApplication::processEvents();

    const double rss0 = statusMB("VmRSS:");
    resetPeak();
    QElapsedTimer clock;
    clock.start();
    for (qint64 mb = 0; mb < megabytes; ++mb) {
        // In the port's chunks of at most 4 KiB, as a notification reads them.
        for (qsizetype at = 0; at < traffic.size(); at += 4096)
            form.rx().dispatch(QByteArrayView(traffic).sliced(at, qMin<qsizetype>(4096, traffic.size() - at)));
        QCoreApplication::processEvents(); // the views follow, as on screen
    }
    const double receiveSeconds = seconds(clock);
    const double afterReceive = statusMB("VmHWM:");

    struct Save {
        const char *name;
        std::function<void()> run;
    };
    const Save saves[] = {
        {"rx-log.txt", [&] { form.debug->Btn_RX_SaveClick(); }},
        {"sps-rx.txt", [&] { form.plc->Btn_Prg_SaveClick(); }},
        {"capture.txt", [&] { form.receiveFile->RB_FT->setChecked(true), form.receiveFile->BtnSaveClick(); }},
        {"capture.bin", [&] { form.receiveFile->RB_FB->setChecked(true), form.receiveFile->BtnSaveClick(); }},
    };
    std::printf("received_mb=%lld receive_s=%.2f rx_log_lines=%lld sps_rx_lines=%lld capture_lines=%lld\n",
                megabytes, receiveSeconds, form.debug->Memo_RX->count(), form.plc->SPS_RX->count(),
                form.receiveFile->RFile->count());
    for (const Save &save : saves) {
        seam.answer = dir + QLatin1Char('/') + QLatin1String(save.name);
        clock.restart();
        guarded(save.run);
        waitForSaves(form);
        std::printf("saved %s mb=%.1f s=%.2f\n", save.name, double(QFile(seam.answer).size()) / 1e6, seconds(clock));
        if (keep.isEmpty())
            QFile::remove(seam.answer);
    }
    const double peak = statusMB("VmHWM:");
    SpillPool &pool = context.store.spillPool();
    pool.finishMovingOut(); // the figures with every chunk on its way in its file
    std::printf("rss0_mb=%.1f peak_after_receive_mb=%.1f peak_after_save_mb=%.1f growth_mb=%.1f "
                "pool_in_memory_mb=%.1f pool_in_file_mb=%.1f pool_file_disk_mb=%.1f disk_per_byte=%.3f "
                "pool_limit_mb=%.1f\n",
                rss0, afterReceive, peak, peak - rss0, double(pool.bytesInMemory()) / 1e6,
                double(pool.bytesSpilled()) / 1e6, double(pool.bytesInFiles()) / 1e6,
                double(pool.bytesInFiles()) / (double(megabytes) * 1e6), double(pool.limit()) / 1e6);
    setUi(nullptr);
    return 0;
}
