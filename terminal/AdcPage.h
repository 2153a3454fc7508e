// SPDX-License-Identifier: MIT
#pragma once
// The page "ADC" of the Terminal tab: 16 channel rows (check box, bar, value
// field), the board's averaging and a cyclic scan that asks for one checked
// channel per tick, in turn. Below them a strip chart shows the last minute
// of the checked channels' answers.

#include <QByteArray>
#include <QWidget>
#include <array>
#include <functional>

#include "base/FrameThrottle.h"
#include "base/TPrecTimer.h"
#include "terminal/StaleWatch.h"
#include "terminal/TerminalProtocol.h"

class AdcChannelMenu;
class AdcChart;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class SerialLink;

class AdcPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kChannels = TerminalProtocol::kChannelCount;
    static constexpr int kBarMaximum = 4095;

    AdcPage(SerialLink &link, QWidget *parent = nullptr);

    // The scan's timer (ADC_Time sets its interval).
    TPrecTimer ADC_Repeat; // 100 ms, one-shot, on the link's clock

    // Channel rows by channel index: ADC_0.., ProgressBar1.., Value1..
    std::array<QCheckBox *, kChannels> ADC;
    std::array<QProgressBar *, kChannels> ProgressBar;
    std::array<QLineEdit *, kChannels> Value;

    QLabel *Label12;
    QLabel *Label10;
    QComboBox *ADC_MW;
    QCheckBox *ADC_Cyc;
    QComboBox *ADC_Time;
    AdcChart *ADC_Chart;
    // Right-click on the page: "Alle" / "Keine" ticks or unticks every channel.
    AdcChannelMenu *channelMenu;

    // Enables or disables the switches of the other cyclic activities
    // (CBRepeat, GPIO_Cyc, GPIO_Toggle) while the scan runs.
    std::function<void(bool enabled)> setPeersEnabled;

    void setADC(QCheckBox *box);
    void ADC_MWChange();
    void ADC_TimeChange();
    void ADC_CycClick();
    void ADC_RepeatTimer();
    void searchNext();
    // A received "ADC_RD_" line; a value that is not a number throws.
    void showADC(const QByteArray &line);
    // The same for an answer that arrived at atMs on the chart's clock.
    void showADC(const QByteArray &line, qint64 atMs);

    // Whether the channel's bar and value are greyed: the scan asked for it
    // twice in a row without an answer.
    bool valueStale(int channel) const { return stale_.stale(channel); }
    // The ticked channels, by index.
    std::array<bool, kChannels> tickedChannels() const;

    // The channel index of the last scan step.
    int adcIndex() const { return adcIndex_; }
    void startupDefaults();

    // Shows decoded answers that are still waiting for the next frame now.
    void flushDisplay();

private:
    void showReadings();
    void setStale(int channel, bool stale);

    SerialLink &link_;
    int adcIndex_ = 0;
    // The last decoded value of each channel not yet on screen.
    std::array<int, 16> reading_{};
    quint32 changed_ = 0; // one bit per channel
    StaleWatch stale_{kChannels};
    FrameThrottle *display_;
};
