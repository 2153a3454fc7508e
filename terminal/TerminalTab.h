#pragma once
// The "Terminal" tab: the board's GPIO and ADC command set on two pages, the
// tab's "enable" switch, and the decoder of the board's answers.

#include <QByteArray>
#include <QWidget>
#include <functional>

class QCheckBox;
class SerialLink;
class TPrecTimer;

class TerminalTab : public QWidget {
    Q_OBJECT
public:
    TerminalTab(SerialLink &link, TPrecTimer &gpioRepeat, TPrecTimer &toggleRepeat, TPrecTimer &adcRepeat,
                QWidget *parent = nullptr);

    QCheckBox *Terminal_EN;
    QCheckBox *GPIO_Cyc;
    QCheckBox *GPIO_Toggle;
    QCheckBox *ADC_Cyc;

    // Enables or disables the file sender's cyclic switch (CBRepeat).
    std::function<void(bool enabled)> setCBRepeatEnabled;

    // The terminal decoder: every completed received line while enabled.
    void command(const QByteArray &line);
    void startupDefaults();

private:
    SerialLink &link_;
};
