#pragma once
// The consumers of received data, as the receive dispatcher sees them. A
// consumer registers once; the dispatcher asks at every byte (or line) whether
// the consumer wants it now, which is how each consumer's "enable" box takes
// effect from the next byte or line on.

#include <QByteArray>

// When the bytes being routed arrived. The lines of one receive notification
// share one time of day, read from the clock when the first of them asks.
class RxArrival {
public:
    // Local time of day in ms since midnight.
    int msecsSinceMidnight() const;
    // A new notification: the next request reads the clock again.
    void renew() { stamp_ = -1; }

private:
    mutable int stamp_ = -1;
};

// Takes every received byte while it wants them (the file receiver's capture).
class RxByteSink {
public:
    virtual bool wantsBytes() const = 0;
    virtual void takeByte(unsigned char b) = 0;
    // Whether the bytes are cut into blocks at a pause in the data; the receive
    // watchdog then reports the first of its ticks that saw no new data.
    virtual bool endsBlocksAtPause() const { return false; }
    virtual void pauseEnded() {}

protected:
    ~RxByteSink() = default;
};

// Takes completed lines while it wants them: never empty, only the characters
// 0x20..0x7E, no carriage return. While no line consumer wants lines, no line
// is assembled.
class RxLineSink {
public:
    virtual bool wantsLines() const = 0;
    virtual void takeLine(const QByteArray &line, const RxArrival &arrival) = 0;

protected:
    ~RxLineSink() = default;
};
