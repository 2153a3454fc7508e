// SPDX-License-Identifier: MIT
// kestrel-soak TTY [--seconds N] [--file-bytes N]
//
// A long run of the real main window against a board on TTY (kestrel-board):
// every consumer of received data on (capture, receive log with time stamps,
// PLC console, terminal decoder), the board's loopback on, a file of board
// answers sent cyclically every 10 ms (and so received again), and the ADC
// scan of all 16 channels at its fastest interval. Every control is worked
// the way a user works it. At the end it prints the peak resident memory, its
// growth per MB received (from the end of the first minute on, so that start-up
// and first allocations do not count), the longest stall of the window (a
// 10 ms timer), and every box that appeared. Exit status 1 when a box
// appeared or nothing was received.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include "WaitForLoad.h"
#include "app/AppContext.h"
#include "app/TForm1.h"
#include "filexfer/ReceiveFileTab.h"
#include "filexfer/SendFileTab.h"
#include "link/ComSettingsTab.h"
#include "link/DebugTab.h"
#include "link/PortList.h"
#include "base/Errors.h"
#include "widgets/TLedCheck.h"
#include "widgets/UiSeam.h"
#include "plc/PlcConsoleTab.h"
#include "terminal/AdcPage.h"
#include "terminal/GpioPage.h"
#include "terminal/TerminalTab.h"

namespace {

// Answers the open dialog with the file to send and counts every box.
class SoakUi : public UiSeam {
public:
    QString answer;
    int boxes = 0;
    void messageBox(const QString &, const QString &text, const QString &) override { count("message", text); }
    void errorBox(const QString &, const QString &text, const QString &) override { count("error", text); }
    bool editFields(const QString &, const QStringList &, QStringList &) override { return false; }
    bool askYesNo(const QString &, const QString &) override { return true; }
    bool runFileDialog(TFileDialog &dialog) override
    {
        dialog.FileName = answer;
        return !answer.isEmpty();
    }

private:
    void count(const char *kind, const QString &text)
    {
        ++boxes;
        if (boxes <= 20)
            std::fprintf(stderr, "kestrel-soak: %s box: %s\n", kind, qPrintable(text));
    }
};

// Resident memory in KiB: "VmRSS" now, "VmHWM" the peak.
qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLongLong();
    return 0;
}

// Board answers of every kind the decoders know, some noise and a few bytes
// outside the printable range, in lines ended by CR.
QByteArray answersFile(int size)
{
    static const char *const lines[] = {
        "ADC_RD_A00=1234", "ADC_RD_C05=4095", "GPIO_RD_A00=1", "GPIO_RD_B07=0", "SPS_AKTIV", "SPS_OFFLINE",
        "[Run-Mode]",      "[Standby-Mode]",  "some text the board printed",    "\x01\x7F\xFE binary",
    };
    QByteArray out;
    for (int i = 0; out.size() < size; ++i)
        out += QByteArray(lines[size_t(i) % std::size(lines)]) + '\r';
    out.truncate(size);
    return out;
}

// Clicks the box when it is not checked yet.
void check(QCheckBox *box)
{
    if (!box->isChecked())
        box->click();
}

void pick(QComboBox *list, const QString &item)
{
    const int index = list->findText(item);
    list->setCurrentIndex(index);
    emit list->activated(index);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppInfo::title());
    const QStringList args = app.arguments();
    if (args.size() < 2 || args[1].startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "usage: kestrel-soak TTY [--seconds N] [--file-bytes N]\n");
        return 2;
    }
    const auto option = [&args](const char *name, int fallback) {
        const int at = args.indexOf(QLatin1String(name));
        return at > 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
    };
    const int seconds = option("--seconds", 600);
    const int fileBytes = option("--file-bytes", 2000);

    AppContext context;
    SoakUi soakUi;
    setUi(&soakUi);
    QTemporaryDir dir;
    const QString sendPath = dir.filePath(QStringLiteral("answers.txt"));
    {
        QFile out(sendPath);
        if (!out.open(QIODevice::WriteOnly) || out.write(answersFile(fileBytes)) != fileBytes) {
            std::fprintf(stderr, "kestrel-soak: cannot write %s\n", qPrintable(sendPath));
            return 2;
        }
    }

    TForm1 form;
    form.show();
    QApplication::processEvents();

    form.comSettings->CB_ComPort->setEditText(args[1]);
    form.comSettings->RB_User->click();
    form.comSettings->ED_UserBaud->setText(QStringLiteral("921600"));
    form.comSettings->Btn_ComOpen->click();
    if (!form.LED_Comport->Checked()) {
        std::fprintf(stderr, "kestrel-soak: cannot open %s\n", qPrintable(args[1]));
        return 2;
    }
    check(form.receiveFile->CB_RF_en);
    check(form.debug->CB_RX_en);
    check(form.debug->CB_RX_TS);
    check(form.plc->SPS_enable);
    check(form.terminal->Terminal_EN);
    form.debug->Edit_TX->setText(QStringLiteral("ECHO_ON"));
    form.debug->Btn_Send->click();

    // The ADC scan over all 16 channels at the fastest interval.
    AdcPage *adc = form.terminal->TabSheet6;
    for (QCheckBox *channel : adc->ADC)
        check(channel);
    pick(adc->ADC_Time, adc->ADC_Time->itemText(0));
    // Cyclic sending of the answers file every 10 ms. "Cyclic" locks the
    // scan's switch; switching the GPIO toggle on and off frees it again.
    soakUi.answer = sendPath;
    SendFileTab *send = form.sendFile;
    send->BtnLoad->click();
    waitForLoad(*send);
    pick(send->CBTime, QStringLiteral("10ms"));
    check(send->CBRepeat);
    GpioPage *gpio = form.terminal->TabSheet5;
    gpio->GPIO_Toggle->click();
    gpio->GPIO_Toggle->click();
    check(adc->ADC_Cyc);
    if (!send->CBRepeat->isChecked() || !adc->ADC_Cyc->isChecked()) {
        std::fprintf(stderr, "kestrel-soak: cyclic sending or the ADC scan did not start\n");
        return 2;
    }

    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longestStall = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestStall = qMax(longestStall, now - last);
        last = now;
    });
    probe.start();

    const auto received = [&form] { return form.receiveFile->rfCapture().size(); };
    qint64 baseRssKiB = 0, baseReceived = 0;
    QTimer sampler;
    sampler.setInterval(1000);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const qint64 second = clock.elapsed() / 1000;
        if (second == 60 || (seconds < 120 && second == seconds / 2)) {
            baseRssKiB = statusKiB("VmRSS");
            baseReceived = received();
        }
        if (second % 60 == 0)
            std::fprintf(stderr, "kestrel-soak: %llds, %.1f MB received, RSS %.1f MB\n", (long long)second,
                         received() / 1e6, statusKiB("VmRSS") / 1024.0);
        if (second >= seconds)
            QApplication::quit();
    });
    sampler.start();

    app.exec();

    const qint64 total = received();
    const double growthMb = (statusKiB("VmRSS") - baseRssKiB) / 1024.0;
    const double laterMb = (total - baseReceived) / 1e6;
    std::printf("soak_seconds=%d\n", seconds);
    std::printf("received_mb=%.1f\n", total / 1e6);
    std::printf("peak_rss_mb=%.1f\n", statusKiB("VmHWM") / 1024.0);
    std::printf("rss_growth_mb_per_mb_received=%.2f (after the first minute: %.1f MB for %.1f MB)\n",
                laterMb > 0 ? growthMb / laterMb : 0.0, growthMb, laterMb);
    std::printf("longest_ui_stall_ms=%lld (10 ms timer; gap between ticks)\n", (long long)longestStall);
    std::printf("boxes=%d\n", soakUi.boxes);
    setUi(nullptr);
    return soakUi.boxes == 0 && total > 0 ? 0 : 1;
}
