// SPDX-License-Identifier: MIT
#pragma once
// The page "GPIO" of the Terminal tab: one pin at a time, chosen by port and
// bit; its mode, Lo/Hi, a toggle at a chosen interval, and reading its level
// once or cyclically. Every command is a fixed prefix plus the pin code.

#include <QByteArray>
#include <QWidget>
#include <array>
#include <functional>

#include "base/FrameThrottle.h"
#include "base/TPrecTimer.h"
#include "terminal/StaleWatch.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SerialLink;

class GpioPage : public QWidget {
    Q_OBJECT
public:
    GpioPage(SerialLink &link, QWidget *parent = nullptr);

    // The timers of the cyclic read and of the toggle (GPIO_Time and
    // Toggle_Time set their intervals).
    TPrecTimer GPIO_Repeat{QStringLiteral("GPIO_Repeat"), 100, false};
    TPrecTimer Toggle_Repeat{QStringLiteral("Toggle_Repeat"), 100, false};

    // "PIN"
    QComboBox *GPIO_Port;
    QComboBox *GPIO_Bit;
    QLabel *Label21;
    QLabel *Label22;
    // "SET-Mode"
    QRadioButton *Mode_0;
    QRadioButton *Mode_1;
    QRadioButton *Mode_2;
    QRadioButton *Mode_3;
    // "SET Output"
    QPushButton *GPIO_Lo;
    QPushButton *GPIO_Hi;
    QCheckBox *GPIO_Toggle;
    QComboBox *Toggle_Time;
    // "Read Input"
    QPushButton *GPIO_Read;
    QLabel *Label11;
    QLineEdit *GPIO_Val;
    QCheckBox *GPIO_Cyc;
    QComboBox *GPIO_Time;

    // Enables or disables the switches of the other cyclic activities
    // (CBRepeat, ADC_Cyc) while the cyclic read or the toggle runs.
    std::function<void(bool enabled)> setPeersEnabled;

    QString PinToStr() const;

    void Mode_0Click();
    void Mode_1Click();
    void Mode_2Click();
    void Mode_3Click();
    void GPIO_LoClick();
    void GPIO_HiClick();
    void GPIO_ReadClick();
    void GPIO_CycClick();
    void GPIO_ToggleClick();
    void GPIO_RepeatTimer();
    void Toggle_RepeatTimer();
    void GPIO_TimeChange();
    void Toggle_TimeChange();
    // The port closed or its device went away: a running toggle stops (as
    // unchecking it does), so that no pin of the next board opened is driven
    // until the user starts it again. True when it was running.
    bool stopToggle();
    void GPIO_PortChange();
    void GPIO_BitChange();

    // A received "GPIO_RD_" line: a 13-character one shows its level.
    void showGPIO(const QByteArray &line);

    // Whether the level is greyed: the cyclic read got no answer twice in a row.
    bool levelStale() const { return stale_.stale(0); }

    // The toggle's phase: 1 when the last toggle tick sent "GPIO_HI_".
    int toggleHigh() const { return toggleHigh_; }
    void startupDefaults();

    // Shows a decoded level that is still waiting for the next frame now.
    void flushDisplay();

private:
    void showLevel();
    void sendCommand(const char *prefix);
    void sendMode(int mode);
    void deselectModes();
    // Another pin was picked: "Pegel" shows nothing until its level comes.
    void clearLevel();
    // The page's controls that the cyclic read and the toggle both lock, apart
    // from the other one's switch.
    void setPinControlsEnabled(bool enabled);
    void setOthersEnabled(bool enabled);

    SerialLink &link_;
    std::array<QRadioButton *, 4> modes_;
    QString gpioCmd;
    int toggleHigh_ = 0;
    char level_ = 0; // the last decoded level not yet on screen
    StaleWatch stale_{1};
    FrameThrottle *display_;
};
