// SPDX-License-Identifier: MIT
// kestrel-load-bench
//
// Loading large files into the real main window: for each load the window's
// longest stall (a 1 ms timer's longest gap) and the resident memory after
// it. Send-File is given sparse files of 2 GiB and of 2 GiB less one byte
// (refused from their size) and a file at its limit, from the page cache and
// from the disk (the cache dropped first), each measured until it is listed;
// the program box a
// megabyte program of short lines and one with a line of a megabyte of tabs
// (refused), then the tabs are switched to the console and back; the
// settings are read from a file of 300 MB (not read) and written over it.

#include <QApplication>
#include <QFile>
#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

#include "BenchProcess.h"
#include "BenchUi.h"
#include "StallProbe.h"
#include "WaitForLoad.h"
#include "app/AppContext.h"
#include "app/SettingsStore.h"
#include "app/TForm1.h"
#include "filexfer/SendFileTab.h"
#include "plc/PlcConsoleTab.h"

namespace {

// Runs what the user does from inside the event loop and prints the stall.
void measure(const char *what, StallProbe &probe, const std::function<void()> &action)
{
    runFor(50);
    probe.restart();
    bool done = false;
    QTimer::singleShot(0, [&] {
        action();
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    runFor(100); // the probe's next turn sees the gap
    std::printf("%-52s longest stall %8.1f ms, resident %7.1f MB\n", what, probe.longestMs(), statusMB("VmRSS:"));
}

// The file's pages leave the page cache: the next read comes from the disk.
bool dropCached(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool dropped = ::fdatasync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(fd);
    return dropped;
}

bool sparse(const QString &path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

bool written(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char *argv[])
{
    offscreenUnlessAsked();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    AppContext context;
    BenchUi seam;
    setUi(&seam);
    TForm1 form;
    form.show();
    StallProbe probe;

    const QString huge = dir.filePath(QStringLiteral("2GiB.bin"));
    const QString almost = dir.filePath(QStringLiteral("2GiB-1.bin"));
    const QString limit = dir.filePath(QStringLiteral("limit.bin"));
    const QString shortLines = dir.filePath(QStringLiteral("short-lines.txt"));
    const QString tabs = dir.filePath(QStringLiteral("tabs.txt"));
    const QString settings = dir.filePath(QStringLiteral("settings.conf"));
    QByteArray program;
    while (program.size() < (1 << 20) - 100)
        program += QByteArray(78, '\t') + "\r\n";
    if (!sparse(huge, qint64(1) << 31) || !sparse(almost, (qint64(1) << 31) - 1) ||
        !written(limit, QByteArray(SendFileTab::kMaxFileSize, 'x')) || !written(shortLines, program) ||
        !written(tabs, QByteArray((1 << 20) - 2, '\t') + "\r\n") || !sparse(settings, 300 * 1000 * 1000))
        return 1;

    const auto loadInto = [&](QPushButton *button, const QString &path) {
        return [&seam, button, path] {
            seam.answer = path;
            button->click();
        };
    };
    // A Send-File load until the file is listed (or refused).
    const auto loadAndList = [&](const QString &path) {
        return [&, path] {
            loadInto(form.sendFile->BtnLoad, path)();
            waitForLoad(*form.sendFile);
        };
    };
    form.PC_Main->setCurrentWidget(form.sendFile);
    measure("Send-File: 2 GiB, sparse", probe, loadAndList(huge));
    measure("Send-File: 2 GiB less one byte, sparse", probe, loadAndList(almost));
    measure("Send-File: a file at the limit (16 MiB)", probe, loadAndList(limit));
    const QString cold = dir.filePath(QStringLiteral("limit-cold.bin"));
    if (!written(cold, QByteArray(SendFileTab::kMaxFileSize, 'y')) || !dropCached(cold))
        return 1;
    measure("Send-File: the same from the disk (cache dropped)", probe, loadAndList(cold));

    form.PC_Main->setCurrentWidget(form.plc);
    form.plc->SPS_enable->setChecked(true);
    const auto switchAwayAndBack = [&] {
        form.PC_Main->setCurrentWidget(form.sendFile);
        QCoreApplication::processEvents();
        form.PC_Main->setCurrentWidget(form.plc);
    };
    measure("program box: 1 MiB of tabs in lines of 78", probe, loadInto(form.plc->Btn_AWL_Load, shortLines));
    measure("  then a switch away and back", probe, switchAwayAndBack);
    measure("program box: 1 MiB of tabs in one line", probe, loadInto(form.plc->Btn_AWL_Load, tabs));
    measure("  then a switch away and back", probe, switchAwayAndBack);

    measure("settings file of 300 MB read", probe, [&] { SettingsStore::read(settings); });
    measure("settings written over a file of 300 MB", probe, [&] {
        QString reason;
        if (!SettingsStore::write(settings, KeptSettings(), &reason))
            std::fprintf(stderr, "%s\n", qPrintable(reason));
    });
    return 0;
}
