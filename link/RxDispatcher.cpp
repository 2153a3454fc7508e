// SPDX-License-Identifier: MIT
#include "link/RxDispatcher.h"

#include "base/Errors.h"
#include "serial/TComPortN.h"
#include "widgets/TLedCheck.h"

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
    const char *const data = bytes.data();
    const qsizetype n = bytes.size();
    qsizetype at = 0;      // the bytes before it went through every step
    qsizetype failed = -1; // the byte a byte consumer failed at
    try {
        while (at < n) {
            // The wishes hold for a stretch up to the next line end: a box
            // changes between notifications, or while a line is routed.
            wanting_.clear();
            for (RxByteSink *sink : byteSinks_) {
                if (sink->wantsBytes())
                    wanting_.push_back(sink);
            }
            const bool lines = assemblingLines();
            // With several byte consumers each byte goes to every one of them
            // before the next byte.
            const qsizetype end = wanting_.size() > 1 ? at + 1
                                  : lines             ? at + rxLine_.stretchEnd(data + at, n - at)
                                                      : n;
            for (RxByteSink *sink : wanting_) {
                qsizetype taken = 0;
                try {
                    sink->takeBytes(QByteArrayView(data + at, end - at), &taken);
                } catch (...) {
                    failed = at + taken;
                    if (lines) // the bytes before the failing one go on as usual
                        rxLine_.take(data + at, taken);
                    throw;
                }
            }
            const bool completed = lines && rxLine_.take(data + at, end - at);
            at = end;
            if (completed)
                route(rxLine_.line());
        }
    } catch (...) {
        // A byte that fails goes no further, and is gone; a line consumer
        // fails at the line end, the last byte taken.
        handled_ = int(failed >= 0 ? failed + 1 : at);
        throw;
    }
    handled_ = int(n);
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
    arrival_.nextLine();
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
