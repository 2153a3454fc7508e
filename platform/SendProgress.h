#pragma once
// The progress of a send that takes a while (a file, a program upload), in
// bytes the driver has taken of the total. The blocking writes keep the window
// from reacting, so the progress is reported from inside them, through the
// port's write observer; a send that ends within kShowAfterMs shows nothing,
// and the text is cleared when the send ends, also by a failure.

#include "platform/BusyProgress.h"

class TComPortN;

class SendProgress {
public:
    // A send of payload bytes and then endBytes more (a file's end bytes),
    // counted in 64 bits: a file of 2 GiB − 1 and its end bytes are no
    // overflow.
    SendProgress(TComPortN &port, qint64 payload, int endBytes = 0);
    ~SendProgress();
    SendProgress(const SendProgress &) = delete;
    SendProgress &operator=(const SendProgress &) = delete;

    qint64 total() const { return total_; }
    // count bytes of this send have been taken (the port's write observer
    // tells after each write).
    void sent(qint64 count);

    static constexpr int kShowAfterMs = 500;

private:
    TComPortN &port_;
    qint64 total_;
    qint64 startCount_;
    BusyProgress busy_;
};
