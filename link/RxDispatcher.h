// SPDX-License-Identifier: MIT
#pragma once
// The receive dispatcher: everything that arrives on the port passes through
// ComPortRxChar. Each byte goes first to the byte consumers (the file
// receiver's capture), then, while a line consumer wants lines, into line
// assembly; a completed line goes to each line consumer that wants it, in the
// order in which they were registered (the receive log, the PLC console, the
// terminal decoder). The bytes travel in stretches, each at most up to the
// next line end: a byte consumer takes a stretch at once, line assembly
// copies its printable runs. The consumers are asked before every stretch and
// before every line.
//
// A consumer that fails ends the handling of the notification: the byte being
// handled goes no further (a line being routed misses the consumers after the
// failing one, and is consumed), the bytes after it stay waiting in the port
// for the next notification.
//
// The receive watchdog Timer_Rx switches the RxD lamp off again and, while a
// byte consumer cuts blocks at a pause, reports the end of the data.

#include <QByteArrayView>
#include <vector>

#include "wire/LineAssembler.h"
#include "link/RxSink.h"
#include "base/TPrecTimer.h"

class Clock;
class TComPortN;
class TLedCheck;

class RxDispatcher {
public:
    // clock: what the watchdog runs on (the link's); it outlives the dispatcher.
    RxDispatcher(Clock &clock, TComPortN &port, TLedCheck &rxLamp);

    // The receive watchdog: 100 ms, periodic; its ticks run Timer_RxTimer.
    TPrecTimer Timer_Rx;

    // Consumers are asked in the order of registration; they must outlive the
    // dispatcher's use.
    void addByteSink(RxByteSink &sink) { byteSinks_.push_back(&sink); }
    void addLineSink(RxLineSink &sink) { lineSinks_.push_back(&sink); }
    const std::vector<RxLineSink *> &lineSinks() const { return lineSinks_; }
    const std::vector<RxByteSink *> &byteSinks() const { return byteSinks_; }

    // The port's receive notification (the count it passes is not used).
    void ComPortRxChar(int count);
    // Tick of the receive watchdog.
    void Timer_RxTimer();

    // Routes received bytes in order through capture, line assembly and the
    // line consumers. When a consumer fails, the failure passes on and
    // handled() counts the bytes taken, the one being handled included.
    void dispatch(QByteArrayView bytes);
    int handled() const { return handled_; }
    // The time of arrival that the lines routed next report.
    RxArrival &arrival() { return arrival_; }

    // Which received bytes end a line ("Zeilenende" on "Debug").
    void setLineEnd(RxLineEnd end) { rxLine_.setLineEnd(end); }
    // "Close" drops a partly received line.
    void clearLine() { rxLine_.clear(); }
    QByteArray rxLine() const { return rxLine_.pending(); }
    int rxActive() const { return rxActive_; }
    void startupDefaults();

private:
    bool assemblingLines() const;
    void route(const QByteArray &line);

    TComPortN &ComPort;
    TLedCheck &LED_RxD;
    std::vector<RxByteSink *> byteSinks_;
    std::vector<RxLineSink *> lineSinks_;
    std::vector<RxByteSink *> wanting_; // the byte consumers of the stretch being routed
    LineAssembler rxLine_;
    int rxActive_ = 0;
    int handled_ = 0;
    RxArrival arrival_; // on the clock of Timer_Rx
};
