// SPDX-License-Identifier: MIT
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
    SendProgress(TComPortN &port, qint64 total);
    ~SendProgress();
    SendProgress(const SendProgress &) = delete;
    SendProgress &operator=(const SendProgress &) = delete;

    static constexpr int kShowAfterMs = 500;

private:
    TComPortN &port_;
    qint64 total_;
    qint64 startCount_;
    BusyProgress busy_;
};
