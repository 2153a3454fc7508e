// SPDX-License-Identifier: MIT
// kestrel-screenshots: the program's main window with the demo board open,
// every tab in use, each saved as a PNG picture: the pictures of the README.
//
//   kestrel-screenshots [output folder]      (default: docs/screenshots)
//
// It drives the window as a user would (picking entries, pressing buttons)
// and waits for the board's answers before each picture. File dialogs are
// answered with a sample file; nothing else is shown.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <functional>

#include "app/AppContext.h"
#include "app/QtGerman.h"
#include "app/TForm1.h"
#include "filexfer/ReceiveFileTab.h"
#include "filexfer/SendFileTab.h"
#include "link/ComSettingsTab.h"
#include "link/PortList.h"
#include "link/DebugTab.h"
#include "link/SerialLink.h"
#include "base/Errors.h"
#include "widgets/TLedCheck.h"
#include "widgets/TLogView.h"
#include "widgets/UiSeam.h"
#include "plc/PlcConsoleTab.h"
#include "terminal/AdcPage.h"
#include "terminal/GpioPage.h"
#include "terminal/TerminalTab.h"

namespace {

// Answers every file dialog with one file; reports anything else on stderr.
class ScriptedUi : public UiSeam {
public:
    QString file;
    void messageBox(const QString &, const QString &text, const QString &) override { complain(text); }
    void errorBox(const QString &, const QString &text, const QString &) override { complain(text); }
    bool editFields(const QString &, const QStringList &, QStringList &) override { return false; }
    bool askYesNo(const QString &, const QString &) override { return true; }
    bool runFileDialog(TFileDialog &dialog) override
    {
        dialog.FileName = file;
        return true;
    }
    int complaints = 0;

private:
    void complain(const QString &text)
    {
        std::fprintf(stderr, "kestrel-screenshots: the program reported: %s\n", text.toLocal8Bit().constData());
        ++complaints;
    }
};

void pump(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

// Lets the program run until done() holds (or the time is up).
bool waitFor(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        pump(20);
    }
    pump(150); // let the lamps and logs reach the screen
    return true;
}

// A user's pick in a drop-down list (runs its change handler).
void pick(QComboBox *list, int index)
{
    list->setCurrentIndex(index);
    emit list->activated(index);
}

class Tour {
public:
    Tour(TForm1 &form, ScriptedUi &ui, QString folder) : f(form), ui_(ui), folder_(std::move(folder)) {}

    bool run()
    {
        comSettings();
        debug();
        fileTransfer();
        terminalGpio();
        terminalAdc();
        plcAwl();
        plcBasic();
        return failures_ == 0 && ui_.complaints == 0;
    }

private:
    void shot(QWidget *page, const char *name)
    {
        f.PC_Main->setCurrentWidget(page);
        pump(200);
        const QString path = QDir(folder_).filePath(QLatin1String(name) + QStringLiteral(".png"));
        if (!f.grab().save(path)) {
            std::fprintf(stderr, "kestrel-screenshots: cannot write %s\n", path.toLocal8Bit().constData());
            ++failures_;
            return;
        }
        std::printf("%s\n", path.toLocal8Bit().constData());
    }
    void expect(bool ok, const char *what)
    {
        if (ok)
            return;
        std::fprintf(stderr, "kestrel-screenshots: %s did not happen\n", what);
        ++failures_;
    }

    void comSettings()
    {
        QComboBox *ports = f.comSettings->CB_ComPort;
        pick(ports, ports->findText(DemoBoard::portName()));
        f.comSettings->Btn_ComOpen->click();
        expect(waitFor([this] { return f.LED_Comport->Checked(); }), "opening the demo board");
        shot(f.comSettings, "com-settings");
    }

    void debug()
    {
        f.debug->CB_TX_en->setChecked(true);
        f.debug->CB_RX_en->setChecked(true);
        f.debug->Btn_Send->click(); // "HELP"
        expect(waitFor([this] { return f.debug->Memo_RX->count() >= 20; }), "the answer to HELP");
        shot(f.debug, "debug");
    }

    void fileTransfer()
    {
        // The board sends everything back while in loopback mode.
        f.debug->Edit_TX->setText(QStringLiteral("ECHO_ON"));
        f.debug->Btn_Send->click();
        expect(waitFor([this] { return f.debug->Memo_RX->lines().endsWith(QStringLiteral("OK")); }), "ECHO_ON");
        f.receiveFile->CB_RF_en->setChecked(true);
        f.sendFile->BtnLoad->click();
        f.sendFile->BtnSend->click();
        expect(waitFor([this] { return f.receiveFile->rfCapture().bytes().size() >= sampleSize_; }),
               "the file coming back");
        shot(f.sendFile, "send-file");
        shot(f.receiveFile, "receive-file");
        f.receiveFile->CB_RF_en->setChecked(false);
        f.debug->Edit_TX->setText(QStringLiteral("ECHO_OFF"));
        f.debug->Btn_Send->click();
        f.debug->Edit_TX->setText(QStringLiteral("HELP"));
        pump(200);
    }

    void terminalGpio()
    {
        f.terminal->Terminal_EN->setChecked(true);
        f.terminal->Terminal_Main->setCurrentWidget(f.terminal->TabSheet5);
        GpioPage &gpio = *f.terminal->TabSheet5;
        pick(gpio.GPIO_Port, 0); // the user button on A00
        pick(gpio.GPIO_Bit, 0);
        gpio.Mode_1->click(); // "Digital-IN (none)"
        // Read until the button is pressed (one second in every three).
        expect(waitFor(
                   [&gpio] {
                       gpio.GPIO_Read->click();
                       pump(60);
                       return gpio.GPIO_Val->text() == QStringLiteral("1");
                   },
                   8000),
               "reading the pressed user button");
        shot(f.terminal, "terminal-gpio");
    }

    void terminalAdc()
    {
        f.terminal->Terminal_Main->setCurrentWidget(f.terminal->TabSheet6);
        AdcPage &adc = *f.terminal->TabSheet6;
        // A few of the slower signals, so that their lines can be told apart
        // on the chart, B-01 and C-04.
        const int channels[] = {0, 5, 6, 9, 14};
        for (int c : channels)
            adc.ADC[size_t(c)]->setChecked(true);
        pick(adc.ADC_Time, 0); // 50 ms
        adc.ADC_Cyc->setChecked(true);
        expect(waitFor([&adc, &channels] {
                   for (int c : channels)
                       if (adc.ProgressBar[size_t(c)]->value() <= 0)
                           return false;
                   return true;
               }),
               "values on the checked ADC bars");
        pump(20000); // a third of the chart's minute
        shot(f.terminal, "terminal-adc");
        adc.ADC_Cyc->setChecked(false);
        pump(200);
    }

    void plcAwl()
    {
        f.debug->CB_RX_en->setChecked(false);
        PlcConsoleTab &plc = *f.plc;
        plc.SPS_enable->setChecked(true);
        plc.Btn_AWL_Send->click();
        expect(waitFor([&plc] { return plc.LED_SPS->Checked(); }), "SPS_AKTIV after the AWL upload");
        shot(f.plc, "sps-awl");
    }

    void plcBasic()
    {
        PlcConsoleTab &plc = *f.plc;
        plc.SPS_enable->setChecked(false);
        plc.RB_uBasic->click(); // "XMC-Vesto"
        plc.SPS_enable->setChecked(true);
        plc.Btn_SPS_ClrClick();
        plc.Btn_AWL_Send->click();
        expect(waitFor([&plc] { return plc.SPS_RX->lines().contains(QStringLiteral("[Standby-Mode]")); }),
               "the BASIC program's run");
        shot(f.plc, "sps-basic");
    }

public:
    qsizetype sampleSize_ = 0;

private:
    TForm1 &f;
    ScriptedUi &ui_;
    QString folder_;
    int failures_ = 0;
};

// A small file to send: a line of text and the bytes 0x00 to 0x3F.
QByteArray sampleFile()
{
    QByteArray bytes("Kestrel demo board: hello!\r\n");
    for (int b = 0; b < 0x40; ++b)
        bytes += char(b);
    return bytes;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppInfo::title());
    installQtGerman(app);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "kestrel-screenshots: cannot make the folder %s\n", qPrintable(folder));
        return 1;
    }

    QTemporaryDir scratch;
    ScriptedUi ui;
    ui.file = scratch.filePath(QStringLiteral("hello.bin"));
    QFile sample(ui.file);
    if (!sample.open(QIODevice::WriteOnly) || sample.write(sampleFile()) < 0)
        return 1;
    sample.close();
    AppContext context(AppContext::Demo::Offered);
    setUi(&ui);

    TForm1 form;
    form.resize(1100, 720); // room for the longer lines of the logs
    form.show();
    pump(300);

    Tour tour(form, ui, folder);
    tour.sampleSize_ = sampleFile().size();
    const bool ok = tour.run();
    form.close();
    setUi(nullptr);
    return ok ? 0 : 1;
}
