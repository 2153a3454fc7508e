#pragma once
// The receive dispatcher: everything that arrives on the port passes through
// ComPortRxChar. Each byte goes first to the file receiver's capture (while
// its "enable" box is checked), then, while one of the three line boxes is
// checked, into line assembly; a completed line goes to the receive log, the
// PLC console and the terminal decoder, each while its box is checked, in that
// order. The boxes are read at the moment each step runs.
//
// The receive watchdog Timer_Rx switches the RxD lamp off again and, in the
// file receiver's pause mode, ends a capture block when the data stops.

#include <QByteArray>
#include <functional>

#include "link/LineAssembler.h"

class QCheckBox;
class QRadioButton;
class TComPortN;
class TLedCheck;
class TLogView;
class TPrecTimer;

// Who gets what: filled in by the main window, which owns the controls.
struct RxRoutes {
    QCheckBox *CB_RF_en = nullptr;   // capture every byte
    QRadioButton *RB_End_T = nullptr; // with CB_RF_en: blocks end at a pause
    QCheckBox *CB_RX_en = nullptr;   // receive log
    QCheckBox *CB_RX_TS = nullptr;   // time-stamp line before each logged line
    TLogView *Memo_RX = nullptr;
    QCheckBox *SPS_enable = nullptr; // PLC console log and status decoder
    TLogView *SPS_RX = nullptr;
    QCheckBox *Terminal_EN = nullptr; // terminal decoder
    std::function<void(unsigned char)> captureByte;
    std::function<void()> flushCapture;
    std::function<void(const QByteArray &)> command2;
    std::function<void(const QByteArray &)> command;
};

class RxDispatcher {
public:
    RxDispatcher(TComPortN &port, TLedCheck &rxLamp, TPrecTimer &rxTimer);

    void setRoutes(RxRoutes routes) { routes_ = std::move(routes); }

    // The port's receive notification (the count it passes is not used).
    void ComPortRxChar(int count);
    // Tick of the receive watchdog.
    void Timer_RxTimer();

    // "Close" drops a partly received line.
    void clearLine() { rxLine_.clear(); }
    QByteArray rxLine() const { return rxLine_.pending(); }
    int rxActive() const { return rxActive_; }
    void startupDefaults();


    // One received byte through capture, line assembly and routing (the body
    // of a notification's loop; public for benchmarks).
    void handleByte(unsigned char b);

private:
    void route(const QByteArray &line);

    TComPortN &ComPort;
    TLedCheck &LED_RxD;
    TPrecTimer &Timer_Rx;
    RxRoutes routes_;
    LineAssembler rxLine_;
    int rxActive_ = 0;
    // The bytes of one notification arrived together: their lines share one
    // time stamp (ms since midnight), taken when the first of them is logged.
    int stamp_ = -1;
};
