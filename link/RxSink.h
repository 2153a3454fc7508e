// SPDX-License-Identifier: MIT
#pragma once
// The consumers of received data, as the receive dispatcher sees them. A
// consumer registers once; the dispatcher asks before every stretch of bytes
// (at most up to the next line end) and before every line whether the
// consumer wants it now, which is how each consumer's "enable" box takes
// effect from the next byte or line on: a box changes between notifications,
// or while a line is routed. The consumer keeps the answer up to date itself
// (a tab follows its box at every change), so that asking costs no call.

#include <QByteArray>
#include <QByteArrayView>

class QAbstractButton;

class SharedLines;

// When the bytes being routed arrived. The lines of one receive notification
// share one time of day and one steady time, each read from the clock when
// the first of them asks.
// Consumers that keep the line being routed in one store keep it once.
class RxArrival {
public:
    // Local time of day in ms since midnight.
    int msecsSinceMidnight() const;
    // Milliseconds on the steady clock (Clock::nowMs).
    qint64 nowMs() const;
    // A new notification: the next request reads the clock again.
    void renew()
    {
        stamp_ = -1;
        steady_ = -1;
    }

    // The line being routed as a line of `lines`: the first consumer that
    // keeps it there stores it, the consumers after it get the same line.
    qint64 keptIn(SharedLines &lines, QByteArrayView line) const;
    // The next line is routed.
    void nextLine() { ++routing_; }

private:
    mutable int stamp_ = -1;
    mutable qint64 steady_ = -1;
    quint64 routing_ = 1; // the routing pass of the line being routed
};

// Takes every received byte while it wants them (the file receiver's capture).
class RxByteSink {
public:
    bool wantsBytes() const { return wantsBytes_; }
    virtual void takeByte(unsigned char b) = 0;
    // Takes a stretch of bytes in order, as takeByte() would one after the
    // other. *taken counts the bytes taken so far: when taking one fails,
    // *taken is that byte's index as the failure passes on (the bytes before
    // it are taken, it goes no further).
    virtual void takeBytes(QByteArrayView bytes, qsizetype *taken);
    // Whether the bytes are cut into blocks at a pause in the data; the receive
    // watchdog then reports the first of its ticks that saw no new data.
    virtual bool endsBlocksAtPause() const { return false; }
    virtual void pauseEnded() {}

protected:
    ~RxByteSink() = default;
    void setWantsBytes(bool on) { wantsBytes_ = on; }
    // Wants bytes exactly while the box is checked, from now on.
    void wantBytesWhileChecked(QAbstractButton *box);

private:
    bool wantsBytes_ = false;
};

// Takes completed lines while it wants them: never empty, only the characters
// 0x20..0x7E, no carriage return. While no line consumer wants lines, no line
// is assembled.
class RxLineSink {
public:
    bool wantsLines() const { return wantsLines_; }
    virtual void takeLine(const QByteArray &line, const RxArrival &arrival) = 0;

protected:
    ~RxLineSink() = default;
    void setWantsLines(bool on) { wantsLines_ = on; }
    // Wants lines exactly while the box is checked, from now on.
    void wantLinesWhileChecked(QAbstractButton *box);

private:
    bool wantsLines_ = false;
};
