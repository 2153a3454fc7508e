// SPDX-License-Identifier: MIT
#pragma once
// The reading side of the port component: the receive queue (every byte the
// driver delivered until the program has taken it), how much of the driver
// is read ahead, and the slices the notifications offer.
//
// Whether a byte is read from the driver is decided here, by room(), and
// nowhere else: between notifications the queue takes no more than two
// slices (at least 64 KiB) and leaves the rest of a flood in the driver;
// while a write waits it takes up to kBacklogLimit, so that a board talking
// meanwhile is not lost (a serial line at any baud rate is read far faster
// than it can fill that).
//
// A notification is offered a slice: while it runs, available(), peek() and
// discard() see only that slice. The slice follows the measured cost per
// byte, so that handling one takes about kSliceTargetNs.

#include <QByteArray>
#include <QString>

class PortDevice;

class PortReader {
public:
    static constexpr qint64 kSliceTargetNs = 2'000'000;
    static constexpr int kMinSliceBytes = 4096;
    static constexpr int kMaxSliceBytes = 1 << 20;
    static constexpr qsizetype kBacklogLimit = 4 << 20;

    // "ReadFile function failed (win error code: N)".
    static QString failedText(int code);

    // The descriptor to read (-1: none); the queue starts empty.
    void setDescriptor(int fd);
    // The device to read (nullptr: none; not owned), as setDescriptor().
    void setDevice(PortDevice *device);
    int descriptor() const { return fd_; }

    // The rule: how many more bytes may be taken from the driver now.
    qsizetype room(bool writing) const;
    // Takes what the driver holds, as long as room(writing) allows: the count
    // read; -1 when the line failed before any byte came, with the system's
    // error in error (0 for an end of file: the line hung up). Bytes read
    // before a failure are kept; the next read meets the failure again.
    int read(bool writing, int &error);
    // Received bytes not yet taken.
    qsizetype backlog() const { return rx_.size() - head_; }

    // The slice the next notification is offered.
    int nextSlice() const { return qMin(available(), sliceBytes_); }
    void offer(int slice);
    // Ends the offer; the bytes of the slice the notification left untaken.
    int endOffer();
    // Adapts the slice to the cost of a notification that took `taken` bytes in ns.
    void adaptSlice(int taken, qint64 ns);
    // Caps the slice below kMaxSliceBytes.
    void setMaxSliceBytes(int bytes);
    int sliceBytes() const { return sliceBytes_; }

    // Waiting bytes (within an offer: those of the slice not yet taken).
    int available() const;
    // Copies up to count of them, without taking them.
    int peek(char *buffer, int count) const;
    // Takes the first count of them.
    void discard(int count);

private:
    qsizetype readAhead() const;

    int fd_ = -1;
    PortDevice *device_ = nullptr; // read through it when set, else the descriptor itself
    QByteArray rx_; // received bytes not yet taken; the first head_ are taken
    qsizetype head_ = 0;
    bool offering_ = false;
    int offered_ = 0; // bytes the running notification may still take
    int sliceBytes_ = 65536;
    int maxSlice_ = kMaxSliceBytes;
};
