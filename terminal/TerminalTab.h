// SPDX-License-Identifier: MIT
#pragma once
// The "Terminal" tab: the board's GPIO and ADC command set on two pages, the
// tab's "enable" switch, and the decoder of the board's answers.

#include <QByteArray>
#include <QWidget>
#include <functional>

#include "link/RxSink.h"
#include "terminal/BoardErrorNotice.h"
#include "terminal/BoardRestore.h"

class AdcPage;
class GpioPage;
class QCheckBox;
class QLabel;
class QTabWidget;
class SerialLink;

class TerminalTab : public QWidget, public RxLineSink {
    Q_OBJECT
public:
    explicit TerminalTab(SerialLink &link, QWidget *parent = nullptr);

    QTabWidget *Terminal_Main;
    GpioPage *TabSheet5; // "GPIO"
    AdcPage *TabSheet6;  // "ADC"
    QCheckBox *Terminal_EN;
    // The board's last "ERROR" answer, under the pages; empty until one comes.
    QLabel *Terminal_Error;
    QLabel *Label9;

    // The cyclic switches of the two pages, for the interlocks across tabs.
    QCheckBox *GPIO_Cyc;
    QCheckBox *GPIO_Toggle;
    QCheckBox *ADC_Cyc;

    // Enables or disables the file sender's cyclic switch (CBRepeat).
    std::function<void(bool enabled)> setCBRepeatEnabled;

    void Terminal_ENClick();
    // The terminal decoder: every completed received line while enabled.
    // A value answer that cannot be converted throws. A received line's
    // values are charted at the time its notification came (arrival), else
    // now.
    void command(const QByteArray &line, const RxArrival *arrival = nullptr);
    // Reception: each line to command while Terminal_EN is checked; an
    // error answer also to the line under the pages.
    void takeLine(const QByteArray &line, const RxArrival &arrival) override;
    void startupDefaults();

    // The port was opened again by itself after the device came back: the
    // board may have restarted, so it is told again what it must know for
    // what was running (BoardRestore).
    void boardMayHaveRestarted();
    // The user opened the port: what earlier boards were told is forgotten.
    void portOpenedByUser() { restore_.forget(); }

private:
    void setCBRepeat(bool enabled);

    SerialLink &link_;
    BoardRestore restore_;
    BoardErrorNotice errorNotice_;
};
