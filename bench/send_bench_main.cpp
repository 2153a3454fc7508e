// SPDX-License-Identifier: MIT
// kestrel-send-bench TTY FILE
//
// Starts the real main window (offscreen with QT_QPA_PLATFORM=offscreen),
// opens TTY as its port, loads FILE on "Send-File" with no end byte and
// presses "Send". Prints how long the driver took to take the whole file and
// the longest gap of a 5 ms timer meanwhile (how long the window did not
// answer), then ends. bench/send_rate.py runs it beside dd into one reader.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cstdio>

#include "WaitForLoad.h"
#include "BenchUi.h"
#include "TimedApplication.h"
#include "app/AppContext.h"
#include "app/TForm1.h"
#include "filexfer/SendFileTab.h"
#include "link/ComSettingsTab.h"
#include "link/PortList.h"
#include "serial/TComPortN.h"
#include "widgets/TLedCheck.h"

int main(int argc, char *argv[])
{
    TimedApplication app(argc, argv);
    QApplication::setApplicationName(AppInfo::title());
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: kestrel-send-bench TTY FILE\n");
        return 2;
    }
    const QString tty = args[1];
    const QString file = args[2];
    const qint64 size = QFileInfo(file).size();

    AppContext context;
    BenchUi seam;
    seam.answer = file;
    setUi(&seam);
    TForm1 form;
    form.show();
    form.comSettings->CB_ComPort->setEditText(tty);
    form.comSettings->RB_User->click();
    form.comSettings->ED_UserBaud->setText(QStringLiteral("921600"));
    form.comSettings->Btn_ComOpen->click();
    if (!form.LED_Comport->Checked()) {
        std::fprintf(stderr, "kestrel-send-bench: cannot open %s\n", qPrintable(tty));
        return 1;
    }
    SendFileTab &tab = *form.sendFile;
    tab.BtnLoad->click();
    waitForLoad(tab);
    tab.CBLast->setChecked(false);
    tab.CBLast2->setChecked(false);

    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = qMax(longest, now - last);
        last = now;
    });
    const qint64 before = form.ComPort->bytesWritten();
    QTimer done;
    done.setInterval(10);
    QObject::connect(&done, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = qMax(longest, now - last); // (a send that blocked the loop ends here)
        if (form.ComPort->bytesWritten() - before < size)
            return;
        const double s = double(clock.nsecsElapsed()) / 1e9;
        QString slowest;
        for (const auto &e : app.slowest)
            if (e.ns > 0)
                slowest += QStringLiteral(" %1 ms (%2);").arg(double(e.ns) / 1e6, 0, 'f', 1).arg(e.what);
        std::printf("bytes=%lld send_s=%.3f mb_s=%.2f longest_ui_stall_ms=%lld (5 ms timer) slowest_events:%s\n", size,
                    s, double(size) / 1e6 / s, longest, qPrintable(slowest));
        std::fflush(stdout);
        app.quit();
    });
    // After the window's first paint, which is no stall of the send.
    QTimer::singleShot(300, [&] {
        clock.start();
        app.sinceStart.start();
        for (auto &e : app.slowest)
            e = {};
        probe.start();
        done.start();
        tab.BtnSend->click();
    });
    return app.exec();
}
