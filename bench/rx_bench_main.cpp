// SPDX-License-Identifier: MIT
// kestrel-rx-bench TTY [--stall-report FILE]
//
// Starts the real main window (on screen, or offscreen with
// QT_QPA_PLATFORM=offscreen), opens TTY as its port at 921600 baud and
// switches on every consumer of received data: the file receiver's capture,
// the receive log with time stamps, the PLC console and the terminal decoder.
// With --stall-report, a 10 ms timer measures the longest gap between its
// ticks (the longest stall of the user interface) and appends it to FILE
// when the program ends (SIGTERM or SIGINT end it cleanly).

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <unistd.h>

#include "EveryConsumer.h"
#include "TimedApplication.h"
#include "app/AppContext.h"
#include "app/TForm1.h"
#include "filexfer/ReceiveFileTab.h"
#include "link/ComSettingsTab.h"
#include "link/PortList.h"
#include "link/DebugTab.h"
#include "base/Errors.h"
#include "serial/TComPortN.h"
#include "widgets/TLedCheck.h"
#include "plc/PlcConsoleTab.h"
#include "terminal/TerminalTab.h"

namespace {
int g_signalPipe[2];
void onSignal(int) { (void)!::write(g_signalPipe[1], "x", 1); }
} // namespace

int main(int argc, char *argv[])
{
    TimedApplication app(argc, argv);
    QApplication::setApplicationName(AppInfo::title());
    const QStringList args = app.arguments();
    if (args.size() < 2 || args[1].startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "usage: kestrel-rx-bench TTY [--stall-report FILE]\n");
        return 2;
    }
    const QString tty = args[1];
    const int reportAt = args.indexOf(QStringLiteral("--stall-report"));
    const QString reportFile = reportAt > 0 && reportAt + 1 < args.size() ? args[reportAt + 1] : QString();

    if (::pipe(g_signalPipe) != 0)
        return 1;
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    QSocketNotifier quitter(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&quitter, &QSocketNotifier::activated, &app, &QApplication::quit);

    AppContext context;
    TForm1 form;
    form.show();

    form.comSettings->CB_ComPort->setEditText(tty);
    form.comSettings->RB_User->click();
    form.comSettings->ED_UserBaud->setText(QStringLiteral("921600"));
    switchOnEveryConsumer(form);
    form.comSettings->Btn_ComOpen->click();
    if (!form.LED_Comport->Checked()) {
        std::fprintf(stderr, "kestrel-rx-bench: cannot open %s\n", qPrintable(tty));
        return 1;
    }

    // The UI-stall probe.
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = qMax(longest, now - last);
        last = now;
    });
    // The probe starts with the first data, so that the window's first paint
    // (before any byte arrived) is not counted as a stall of the flood; its
    // own wake-ups would count in the CPU figures otherwise.
    if (reportAt > 0)
        QObject::connect(form.ComPort, &TComPortN::RxChar, &probe, [&] {
            if (probe.isActive())
                return;
            last = clock.elapsed();
            app.sinceStart.start();
            probe.start();
        });

    const int rc = app.exec();
    QString slowest;
    for (const auto &e : app.slowest)
        if (e.ns > 0)
            slowest += QStringLiteral(" %1 ms (%2);").arg(double(e.ns) / 1e6, 0, 'f', 1).arg(e.what);
    const QByteArray report =
        QStringLiteral("longest_ui_stall_ms=%1 (10 ms timer; gap between ticks) slowest_events:%2\n").arg(longest).arg(slowest).toLatin1();
    if (!reportFile.isEmpty()) {
        QFile out(reportFile);
        if (out.open(QIODevice::WriteOnly | QIODevice::Append))
            out.write(report);
    }
    return rc;
}
