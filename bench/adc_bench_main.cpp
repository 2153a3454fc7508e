// SPDX-License-Identifier: MIT
// kestrel-adc-bench [--chart shown|hidden] [--page adc|gpio] [--answers N] [--seconds S]
//
// The CPU the ADC page costs: the real main window (on screen, or offscreen
// with QT_QPA_PLATFORM=offscreen) shows the Terminal tab's ADC page with all
// 16 channels checked, and the demo board's cyclic scan runs at its fastest
// (50 ms). With --answers N the window instead gets N answers a second
// straight into its receive path (a board answering faster than any scan),
// round-robin over the channels. --chart hidden hides the chart, which
// leaves the page as it was without it (bars and number fields only);
// --page gpio shows the GPIO page instead, so that nothing of the ADC page is
// drawn (the cost of the rest of the program).
//
// After 3 s of warm-up it measures S seconds (default 20) and prints the
// process's CPU time over that span (the demo board's thread included) and
// the chart's redraws per second.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

#include "app/AppContext.h"
#include "app/TForm1.h"
#include "link/ComSettingsTab.h"
#include "link/PortList.h"
#include "link/RxDispatcher.h"
#include "base/Errors.h"
#include "widgets/TLedCheck.h"
#if __has_include("terminal/AdcChart.h")
#include "terminal/AdcChart.h"
#define KESTREL_ADC_CHART 1 // the tool also builds on a tree without the chart, for the figures before it
#endif
#include "terminal/AdcPage.h"
#include "terminal/TerminalProtocol.h"
#include "terminal/TerminalTab.h"

namespace {
double cpuSeconds()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop for ms milliseconds, as the program does: it sleeps
// until something is due.
void pump(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Feeds n answers a second into the receive path, a few per 10 ms tick.
class AnswerFeed : public QObject {
public:
    AnswerFeed(TForm1 &form, int perSecond) : form_(form), perSecond_(perSecond)
    {
        clock_.start();
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, [this] { feed(); });
        timer_.start(10);
    }

private:
    void feed()
    {
        const qint64 due = clock_.elapsed() * perSecond_ / 1000;
        for (; sent_ < due; ++sent_) {
            const int channel = int(sent_ % 16);
            const int value = int((sent_ * 37) % 4096);
            char line[32];
            const int n = std::snprintf(line, sizeof line, "ADC_RD_%s:%04d\r",
                                        TerminalProtocol::channelCode(channel).toLatin1().constData(), value);
            form_.rx().dispatch(QByteArrayView(line, n));
        }
    }
    TForm1 &form_;
    qint64 perSecond_;
    qint64 sent_ = 0;
    QElapsedTimer clock_;
    QTimer timer_;
};
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppInfo::title());
    const QStringList args = app.arguments();
    auto option = [&args](const char *name, const QString &fallback) {
        const int at = args.indexOf(QLatin1String(name));
        return at > 0 && at + 1 < args.size() ? args[at + 1] : fallback;
    };
    const bool chartWanted = option("--chart", QStringLiteral("shown")) == QLatin1String("shown");
    const int answers = option("--answers", QStringLiteral("0")).toInt();
    const int seconds = option("--seconds", QStringLiteral("20")).toInt();
    const bool adcPage = option("--page", QStringLiteral("adc")) == QLatin1String("adc");

    AppContext context(AppContext::Demo::Offered);
    TForm1 form;
    form.resize(1100, 720);
    form.show();
    pump(300);
    AdcPage &adc = *form.terminal->TabSheet6;
#ifdef KESTREL_ADC_CHART
    const bool chartShown = chartWanted;
    const char *chartState = chartShown ? "shown" : "hidden";
    adc.ADC_Chart->setVisible(chartShown);
    auto paintCount = [&adc] { return adc.ADC_Chart->paintCount(); };
#else
    const bool chartShown = false;
    const char *chartState = "none";
    (void)chartWanted;
    auto paintCount = [] { return 0; };
#endif
    form.PC_Main->setCurrentWidget(form.terminal);
    form.terminal->Terminal_EN->setChecked(true);
    if (adcPage)
        form.terminal->Terminal_Main->setCurrentWidget(&adc);
    std::unique_ptr<AnswerFeed> feed;
    if (answers > 0) {
        for (QCheckBox *box : adc.ADC)
            box->setChecked(true);
        feed = std::make_unique<AnswerFeed>(form, answers);
    } else {
        QComboBox *ports = form.comSettings->CB_ComPort;
        ports->setCurrentIndex(ports->findText(DemoBoard::portName()));
        form.comSettings->Btn_ComOpen->click();
        pump(300);
        if (!form.LED_Comport->Checked()) {
            std::fprintf(stderr, "kestrel-adc-bench: the demo board did not open\n");
            return 1;
        }
        for (QCheckBox *box : adc.ADC) // enables each channel on the board
            box->setChecked(true);
        adc.ADC_Time->setCurrentIndex(0); // 50 ms
        emit adc.ADC_Time->activated(0);
        adc.ADC_Cyc->setChecked(true);
    }

    pump(3000);
    const int paintsBefore = paintCount();
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    pump(seconds * 1000);
    const double cpu = cpuSeconds() - cpuBefore;
    const double elapsed = wall.elapsed() / 1000.0;
    const int paints = paintCount() - paintsBefore;
#ifdef KESTREL_ADC_CHART
    if (adcPage && chartShown && !adc.ADC_Chart->isVisible())
        std::fprintf(stderr, "kestrel-adc-bench: the chart is not on screen\n");
#endif
    std::printf("page=%s chart=%s source=%s seconds=%.1f cpu_seconds=%.3f cpu_percent=%.2f chart_redraws_per_second=%.1f\n",
                adcPage ? "adc" : "gpio", chartState,
                answers > 0 ? qPrintable(QStringLiteral("%1 answers/s").arg(answers)) : "demo board scan 50 ms",
                elapsed, cpu, 100.0 * cpu / elapsed, paints / elapsed);
    adc.ADC_Cyc->setChecked(false);
    form.close();
    return 0;
}
