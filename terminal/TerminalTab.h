#pragma once
// The "Terminal" tab: the board's GPIO and ADC command set on two pages, the
// tab's "enable" switch, and the decoder of the board's answers.

#include <QByteArray>
#include <QWidget>
#include <functional>

#include "link/RxSink.h"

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
    QLabel *Label9;

    // The cyclic switches of the two pages, for the interlocks across tabs.
    QCheckBox *GPIO_Cyc;
    QCheckBox *GPIO_Toggle;
    QCheckBox *ADC_Cyc;

    // Enables or disables the file sender's cyclic switch (CBRepeat).
    std::function<void(bool enabled)> setCBRepeatEnabled;

    void Terminal_ENClick();
    // The terminal decoder: every completed received line while enabled.
    // A value answer that cannot be converted throws.
    void command(const QByteArray &line);
    // Reception: each line to command while Terminal_EN is checked.
    void takeLine(const QByteArray &line, const RxArrival &) override { command(line); }
    void startupDefaults();

private:
    void setCBRepeat(bool enabled);
};
