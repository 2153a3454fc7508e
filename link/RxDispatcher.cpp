#include "link/RxDispatcher.h"

#include <QCheckBox>
#include <QRadioButton>

#include "platform/Clock.h"
#include "platform/TComPortN.h"
#include "platform/TLedCheck.h"
#include "platform/TLogView.h"
#include "platform/TPrecTimer.h"

namespace {
constexpr int kChunk = 4096;

bool checked(const QAbstractButton *box) { return box && box->isChecked(); }

// Takes the bytes handled so far from the port's queue when the scope ends,
// also when a consumer failed: the bytes not yet handled stay waiting for the
// next notification.
struct TakeHandled {
    TComPortN &port;
    int handled = 0;
    ~TakeHandled() { port.Discard(handled); }
};
} // namespace

RxDispatcher::RxDispatcher(TComPortN &port, TLedCheck &rxLamp, TPrecTimer &rxTimer)
    : ComPort(port), LED_RxD(rxLamp), Timer_Rx(rxTimer)
{
}

void RxDispatcher::startupDefaults()
{
    rxLine_.clear();
    rxActive_ = 0;
}

void RxDispatcher::ComPortRxChar(int)
{
    Timer_Rx.setEnabled(true);
    LED_RxD.setChecked(true);
    rxActive_ = 1;
    stamp_ = -1;
    int waiting = ComPort.InputCount(); // taken once
    char buffer[kChunk];
    while (waiting > 0) {
        const int got = ComPort.Peek(buffer, qMin(waiting, kChunk));
        if (got <= 0)
            break;
        TakeHandled take{ComPort};
        for (int i = 0; i < got; ++i) {
            take.handled = i + 1; // a byte that fails goes no further, and is gone
            handleByte(static_cast<unsigned char>(buffer[i]));
        }
        waiting -= got;
    }
}

void RxDispatcher::handleByte(unsigned char b)
{
    if (checked(routes_.CB_RF_en) && routes_.captureByte)
        routes_.captureByte(b);
    if (!checked(routes_.CB_RX_en) && !checked(routes_.SPS_enable) && !checked(routes_.Terminal_EN))
        return;
    if (rxLine_.feed(b))
        route(rxLine_.line());
}

void RxDispatcher::route(const QByteArray &line)
{
    if (checked(routes_.CB_RX_en)) {
        if (checked(routes_.CB_RX_TS)) {
            if (stamp_ < 0)
                stamp_ = Clock::current().msecsSinceMidnight();
            routes_.Memo_RX->appendTimeStamp(stamp_);
        }
        routes_.Memo_RX->appendLatin1(line);
    }
    if (checked(routes_.SPS_enable)) {
        if (routes_.SPS_RX)
            routes_.SPS_RX->appendLatin1(line);
        if (routes_.command2)
            routes_.command2(line);
    }
    if (checked(routes_.Terminal_EN) && routes_.command)
        routes_.command(line);
}

void RxDispatcher::Timer_RxTimer()
{
    if (!Timer_Rx.Enabled())
        return;
    const bool pauseMode = checked(routes_.CB_RF_en) && checked(routes_.RB_End_T);
    if (pauseMode) {
        if (rxActive_ == 1) {
            rxActive_ = 0;
            return;
        }
        if (routes_.flushCapture)
            routes_.flushCapture();
    }
    Timer_Rx.setEnabled(false);
    LED_RxD.setChecked(false);
}
