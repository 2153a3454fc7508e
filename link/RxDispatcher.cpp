// SPDX-License-Identifier: MIT
#include "link/RxDispatcher.h"

#include "platform/ErrorBox.h"
#include "platform/TComPortN.h"
#include "platform/TLedCheck.h"

namespace {
constexpr int kChunk = 4096;

// Takes the bytes handled so far from the port's queue when the scope ends,
// also when a consumer failed: the bytes not yet handled stay waiting for the
// next notification.
struct TakeHandled {
    TComPortN &port;
    const RxDispatcher &rx;
    ~TakeHandled() { port.Discard(rx.handled()); }
};
} // namespace

RxDispatcher::RxDispatcher(TComPortN &port, TLedCheck &rxLamp) : ComPort(port), LED_RxD(rxLamp)
{
    QObject::connect(&Timer_Rx, &TPrecTimer::OnTimer, &Timer_Rx, [this] { guarded([this] { Timer_RxTimer(); }); });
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
    arrival_.renew();
    int waiting = ComPort.InputCount(); // taken once
    char buffer[kChunk];
    while (waiting > 0) {
        const int got = ComPort.Peek(buffer, qMin(waiting, kChunk));
        if (got <= 0)
            break;
        TakeHandled take{ComPort, *this};
        dispatch(QByteArrayView(buffer, got));
        waiting -= got;
    }
}

void RxDispatcher::dispatch(QByteArrayView bytes)
{
    qsizetype at = 0;
    try {
        for (; at < bytes.size(); ++at) {
            const auto b = static_cast<unsigned char>(bytes[at]);
            for (RxByteSink *sink : byteSinks_) {
                if (sink->wantsBytes())
                    sink->takeByte(b);
            }
            if (assemblingLines() && rxLine_.feed(b))
                route(rxLine_.line());
        }
    } catch (...) {
        handled_ = int(at + 1); // a byte that fails goes no further, and is gone
        throw;
    }
    handled_ = int(bytes.size());
}

bool RxDispatcher::assemblingLines() const
{
    for (const RxLineSink *sink : lineSinks_) {
        if (sink->wantsLines())
            return true;
    }
    return false;
}

void RxDispatcher::route(const QByteArray &line)
{
    for (RxLineSink *sink : lineSinks_) {
        if (sink->wantsLines())
            sink->takeLine(line, arrival_);
    }
}

void RxDispatcher::Timer_RxTimer()
{
    if (!Timer_Rx.Enabled())
        return;
    bool pauseMode = false;
    for (const RxByteSink *sink : byteSinks_)
        pauseMode = pauseMode || sink->endsBlocksAtPause();
    if (pauseMode) {
        if (rxActive_ == 1) {
            rxActive_ = 0;
            return;
        }
        for (RxByteSink *sink : byteSinks_) {
            if (sink->endsBlocksAtPause())
                sink->pauseEnded();
        }
    }
    Timer_Rx.setEnabled(false);
    LED_RxD.setChecked(false);
}
