// SPDX-License-Identifier: MIT
#include "terminal/AdcPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QVBoxLayout>

#include "link/SerialLink.h"
#include "widgets/Handlers.h"
#include "base/TPrecTimer.h"
#include "terminal/AdcChannelMenu.h"
#include "terminal/AdcChart.h"
#include "terminal/TerminalWidgets.h"

using namespace TerminalWidgets;
namespace tp = TerminalProtocol;

namespace {
// Builds the ADC page and runs its cyclic scan. Changes made by the user go out over the link as
// commands; during the scan each timer tick moves adcIndex_ on and sends one read request. Answers
// arrive separately in showADC(), which keeps the latest value, marks the channel in changed_,
// asks for a display frame and feeds the chart; showReadings() then writes the marked channels.
// stale_ joins the two halves: requests are counted in it, answers reported to it, and setStale()
// shows the result.
constexpr int kRowsPerColumn = 8;
}

AdcPage::AdcPage(SerialLink &link, QWidget *parent)
    : QWidget(parent), link_(link), display_(new FrameThrottle([this] { showReadings(); }, this, FrameThrottle::kNumberFieldFrames))
{
    // Two columns of rows: indexes 0..7 left, 8..15 right.
    auto *rows = new QGridLayout;
    rows->setHorizontalSpacing(8);
    rows->setVerticalSpacing(2);
    for (int i = 0; i < kChannels; ++i) {
        ADC[size_t(i)] = new QCheckBox(tp::channelCaption(i));
        ADC[size_t(i)]->setObjectName(QStringLiteral("ADC_%1").arg(i));
        auto *bar = new QProgressBar;
        // The bars and fields are named from 1 but the boxes from 0: channel 0 has ADC_0,
        // ProgressBar1 and Value1.
        bar->setObjectName(QStringLiteral("ProgressBar%1").arg(i + 1));
        bar->setRange(0, kBarMaximum);
        bar->setValue(0);
        bar->setTextVisible(false);
        bar->setMinimumWidth(140);
        ProgressBar[size_t(i)] = bar;
        Value[size_t(i)] = greyField(QStringLiteral("Value%1").arg(i + 1), QStringLiteral("0"), 60);

        const int row = i % kRowsPerColumn;
        // Each half takes four grid columns: box, bar, field and a gap. Channel 9 gets row 1 and
        // column 4, so its bar is in column 5 and its field in 6.
        const int column = (i / kRowsPerColumn) * 4;
        rows->addWidget(ADC[size_t(i)], row, column);
        rows->addWidget(bar, row, column + 1);
        rows->addWidget(Value[size_t(i)], row, column + 2);
    }
    rows->setColumnMinimumWidth(3, 16);

    Label12 = named(textLabel(QStringLiteral("[0=0V...4095=URef]")), "Label12");
    Label10 = named(textLabel(QStringLiteral("Mittelwerte")), "Label10");
    ADC_MW = named(new QComboBox, "ADC_MW");
    for (const char *item : tp::averagingItems())
        ADC_MW->addItem(QLatin1String(item));
    ADC_MW->setCurrentIndex(0);
    ADC_Cyc = named(new QCheckBox(QStringLiteral("Cyclic")), "ADC_Cyc");
    ADC_Time = intervalList("ADC_Time");

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Label12);
    bottom->addSpacing(16);
    bottom->addWidget(Label10);
    bottom->addWidget(ADC_MW);
    bottom->addSpacing(16);
    bottom->addWidget(ADC_Cyc);
    bottom->addWidget(ADC_Time);
    bottom->addStretch(1);

    ADC_Chart = new AdcChart;

    auto *page = new QVBoxLayout(this);
    page->addLayout(rows);
    page->addLayout(bottom);
    page->addWidget(ADC_Chart, 1);

    for (QCheckBox *box : ADC)
        onCheckChange(box, [this, box] { setADC(box); });
    channelMenu = new AdcChannelMenu(*this, ADC);
    // The chart draws the checked channels; it sends nothing.
    for (int i = 0; i < kChannels; ++i)
        connect(ADC[size_t(i)], &QCheckBox::toggled, ADC_Chart, [this, i](bool on) { ADC_Chart->setChannelShown(i, on); });
    onUserChange(ADC_MW, [this] { ADC_MWChange(); });
    onUserChange(ADC_Time, [this] { ADC_TimeChange(); });
    onCheckChange(ADC_Cyc, [this] { ADC_CycClick(); });
    connect(&ADC_Repeat, &TPrecTimer::OnTimer, this, [this] { guarded([this] { ADC_RepeatTimer(); }); });
}

void AdcPage::startupDefaults() { adcIndex_ = 0; }

void AdcPage::setADC(QCheckBox *box)
{
    // Unchecking sends nothing: the channel stays enabled on the board.
    if (!box->isChecked())
        return;
    // A box's place in the array is its channel number, so finding the pointer gives the code to
    // send.
    for (int i = 0; i < kChannels; ++i)
        if (ADC[size_t(i)] == box)
            link_.sendV24(QLatin1String(tp::kAdcEnable) + tp::channelCode(i));
}

void AdcPage::ADC_MWChange()
{
    const QString command = tp::averagingCommand(ADC_MW->currentIndex());
    if (!command.isEmpty())
        link_.sendV24(command);
}

void AdcPage::ADC_TimeChange()
{
    // An index without an interval leaves the timer at its earlier one.
    if (const auto ms = tp::kIntervals.ms(ADC_Time->currentIndex()))
        ADC_Repeat.setInterval(*ms);
}

void AdcPage::ADC_CycClick()
{
    const bool on = ADC_Cyc->isChecked();
    // Every scan starts from the same index, wherever the last one stopped.
    if (on)
        adcIndex_ = 0;
    ADC_Time->setEnabled(!on);
    ADC_MW->setEnabled(!on);
    // Locked boxes keep the user from changing the ticked set during a scan; the context menu
    // reads the same state.
    for (QCheckBox *box : ADC)
        box->setEnabled(!on);
    ADC_Repeat.setEnabled(on);
    ADC_Repeat.setPeriodic(on);
    if (setPeersEnabled)
        setPeersEnabled(!on);
}

void AdcPage::ADC_RepeatTimer()
{
    // A tick that comes with the scan switched off neither moves the index nor counts as a
    // request.
    if (!ADC_Cyc->isChecked())
        return;
    searchNext();
    // With no channel ticked, the index rests on an unticked one whatever the search does, so
    // nothing is asked or sent.
    if (!ADC[size_t(adcIndex_)]->isChecked())
        return;
    if (stale_.asked(adcIndex_)) // counted also while the port is closed: nothing renews the value
        setStale(adcIndex_, true);
    link_.sendV24(QLatin1String(tp::kAdcRead) + tp::channelCode(adcIndex_));
}

std::array<bool, AdcPage::kChannels> AdcPage::tickedChannels() const
{
    std::array<bool, kChannels> checked{};
    for (int i = 0; i < kChannels; ++i)
        checked[size_t(i)] = ADC[size_t(i)]->isChecked();
    return checked;
}

void AdcPage::searchNext() { adcIndex_ = tp::searchNext(adcIndex_, tickedChannels()); }

// The timer sets the grey look and showReadings() lifts it. Repeated calls for a silent channel
// are harmless to the chart, whose history ignores a second gap in a row.
void AdcPage::setStale(int channel, bool stale)
{
    setStaleLook(Value[size_t(channel)], stale);
    setStaleLook(ProgressBar[size_t(channel)], stale);
    if (stale)
        ADC_Chart->breakLine(channel); // no line across the time without answers
}

void AdcPage::showADC(const QByteArray &line) { showADC(line, ADC_Chart->now()); }

void AdcPage::showADC(const QByteArray &line, qint64 atMs)
{
    const auto reading = tp::decodeAdc(line);
    if (!reading)
        return;
    stale_.answered(reading->channel); // the grey goes when the value is shown
    // Answers that arrive between two frames overwrite each other here, so the field shows just
    // the newest, while the chart is given each of them. An answer for channel 3 sets bit 3, the
    // value 8, in changed_.
    reading_[size_t(reading->channel)] = reading->value;
    changed_ |= 1u << reading->channel;
    display_->request();
    ADC_Chart->addValue(reading->channel, reading->value, atMs);
}

void AdcPage::flushDisplay() { display_->flush(); }

void AdcPage::showReadings()
{
    for (int i = 0; i < tp::kChannelCount; ++i) {
        if (!(changed_ & (1u << i)))
            continue;
        // The bar keeps to its range; the field shows the number itself.
        ProgressBar[size_t(i)]->setValue(qBound(0, reading_[size_t(i)], kBarMaximum));
        const QString text = QString::number(reading_[size_t(i)]);
        if (Value[size_t(i)]->text() != text) // a field set to its own text still relayouts
            Value[size_t(i)]->setText(text);
        // The frame comes later than the answer, so the channel may have gone stale again in
        // between; then it keeps its grey look although its value is written.
        if (!stale_.stale(i))
            setStale(i, false);
    }
    // With the marks cleared, the next frame passes over channels that had no answer since.
    changed_ = 0;
}
