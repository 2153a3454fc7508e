// SPDX-License-Identifier: MIT
// kestrel-long-line-bench [--mb N] [--stamps] [--keep DIR]
//
// A board that never sends a carriage return: N MB (default 400, 10^6 bytes)
// of printable bytes without a CR go through a pseudo-terminal into the real
// main window with the receive log and the PLC console on (and the receive
// log's time stamps with --stamps); then the receive log is saved and checked
// to hold every byte, in order, between its line breaks. Prints the resident
// memory before, its peak (VmHWM) and the growth, the rate, and what the spill
// pool holds. The saved log goes to a temporary folder or to DIR.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

#include "BenchProcess.h"
#include "BenchUi.h"
#include "WaitForSaves.h"
#include "app/AppContext.h"
#include "app/TForm1.h"
#include "link/ComSettingsTab.h"
#include "link/DebugTab.h"
#include "wire/LineAssembler.h"
#include "link/PortList.h"
#include "link/RxDispatcher.h"
#include "store/SpillPool.h"
#include "serial/TComPortN.h"
#include "widgets/TLedCheck.h"
#include "widgets/TLogView.h"
#include "plc/PlcConsoleTab.h"

namespace {

constexpr qint64 kMB = 1000000;

// The printable byte at offset: 0x20..0x7E, a pattern that shows a byte lost,
// doubled or moved.
char byteAt(qint64 offset) { return char(0x20 + (offset + offset / 95 * 7) % 95); }

struct Saved {
    qint64 lines = 0; // of received text, without the time stamps
    qint64 bytes = 0; // in them
    bool inOrder = false;
};

bool isTimeStamp(const QByteArray &line)
{
    static const QByteArray shape("00:00:00.000");
    if (line.size() != shape.size())
        return false;
    for (qsizetype i = 0; i < line.size(); ++i)
        if (shape[i] == '0' ? !(line[i] >= '0' && line[i] <= '9') : line[i] != shape[i])
            return false;
    return true;
}

// Compares the saved log's lines (after each time stamp, with stamps) and then
// the pending line with the bytes sent.
Saved checkSaved(const QString &path, bool stamps, const QByteArray &pending, qint64 total)
{
    Saved saved;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return saved;
    qint64 offset = 0;
    const auto matches = [&](const QByteArray &text) {
        for (char c : text)
            if (offset >= total || c != byteAt(offset++))
                return false;
        return true;
    };
    bool stampNext = stamps;
    for (QByteArray line; !(line = file.readLine(1 << 20)).isEmpty();) {
        if (!line.endsWith("\r\n"))
            return saved;
        line.chop(2);
        if (stampNext) {
            if (!isTimeStamp(line))
                return saved;
        } else {
            if (!matches(line))
                return saved;
            ++saved.lines;
            saved.bytes += line.size();
        }
        stampNext = stamps && !stampNext;
    }
    saved.inOrder = (!stamps || stampNext) && matches(pending) && offset == total; // no stamp without its line
    return saved;
}

} // namespace

int main(int argc, char *argv[])
{
    offscreenUnlessAsked();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 total = optionValue(args, "--mb", 400) * kMB;
    const QString keep = optionText(args, "--keep");
    QTemporaryDir temp;
    const QString dir = keep.isEmpty() ? temp.path() : keep;

    // The board's end of the line, and a descriptor of the program's end that
    // tells how many bytes wait there unread.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        return 1;
    const QString slavePath = QString::fromLocal8Bit(::ptsname(master));
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slave < 0)
        return 1;

    AppContext context;
    BenchUi seam;
    setUi(&seam);
    TForm1 form;
    form.show();
    form.comSettings->CB_ComPort->setEditText(slavePath);
    form.comSettings->Btn_ComOpen->click();
    if (!form.LED_Comport->Checked()) {
        std::fprintf(stderr, "kestrel-long-line-bench: cannot open %s\n", qPrintable(slavePath));
        return 1;
    }
    form.debug->CB_RX_en->setChecked(true);
    form.debug->CB_RX_TS->setChecked(args.contains(QStringLiteral("--stamps")));
    form.plc->SPS_enable->setChecked(true);
    QCoreApplication::processEvents();

    const double rss0 = statusMB("VmRSS:");
    resetPeak();
    QElapsedTimer clock;
    clock.start();
    std::atomic<bool> written{false};
    std::thread board([&] {
        QByteArray block(1 << 16, Qt::Uninitialized);
        for (qint64 sent = 0; sent < total;) {
            const qint64 n = qMin<qint64>(block.size(), total - sent);
            for (qint64 i = 0; i < n; ++i)
                block[qsizetype(i)] = byteAt(sent + i);
            for (qint64 at = 0; at < n;) {
                const ssize_t w = ::write(master, block.constData() + at, size_t(n - at));
                if (w > 0)
                    at += w;
                else if (errno != EINTR && errno != EAGAIN)
                    return;
            }
            sent += n;
        }
        written = true;
    });

    // Done when everything is written and nothing waits unread anywhere.
    QEventLoop receiving;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        int unread = 0;
        if (written && ::ioctl(slave, FIONREAD, &unread) == 0 && unread == 0 && form.ComPort->InputCount() == 0)
            receiving.quit();
    });
    check.start(20);
    receiving.exec();
    board.join();
    const double receiveSeconds = double(clock.nsecsElapsed()) / 1e9;
    const double peakReceive = statusMB("VmHWM:");

    seam.answer = dir + QStringLiteral("/rx-log.txt");
    clock.restart();
    form.debug->Btn_RX_SaveClick();
    waitForSaves(form);
    const double saveSeconds = double(clock.nsecsElapsed()) / 1e9;
    const double peak = statusMB("VmHWM:");
    const QByteArray pending = form.rx().rxLine();
    const Saved saved = checkSaved(seam.answer, form.debug->CB_RX_TS->isChecked(), pending, total);
    // Every byte is in the saved log but for a last line that is not complete yet.
    const bool everyByte = saved.inOrder && pending.size() < LineAssembler::kMaxLineLength;
    SpillPool &pool = context.store.spillPool();
    pool.finishMovingOut(); // the figures with every chunk on its way in its file
    std::printf("received_mb=%.0f receive_s=%.2f rate_mb_s=%.1f rx_log_lines=%lld sps_rx_lines=%lld "
                "saved_lines=%lld saved_bytes=%lld pending=%lld every_byte_saved=%s save_s=%.2f\n",
                double(total) / kMB, receiveSeconds, double(total) / kMB / receiveSeconds,
                qint64(form.debug->Memo_RX->count()), qint64(form.plc->SPS_RX->count()), saved.lines, saved.bytes,
                qint64(pending.size()), everyByte ? "yes" : "NO", saveSeconds);
    std::printf("rss0_mb=%.1f peak_after_receive_mb=%.1f peak_after_save_mb=%.1f growth_mb=%.1f "
                "pool_in_memory_mb=%.1f pool_in_file_mb=%.1f pool_limit_mb=%.1f\n",
                rss0, peakReceive, peak, peak - rss0, double(pool.bytesInMemory()) / 1e6,
                double(pool.bytesSpilled()) / 1e6, double(pool.limit()) / 1e6);
    if (keep.isEmpty())
        QFile::remove(seam.answer);
    setUi(nullptr);
    ::close(slave);
    ::close(master);
    return everyByte ? 0 : 1;
}
