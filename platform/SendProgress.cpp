// SPDX-License-Identifier: MIT
#include "platform/SendProgress.h"

#include "platform/TComPortN.h"

SendProgress::SendProgress(TComPortN &port, qint64 total)
    : port_(port), total_(total), startCount_(port.bytesWritten()),
      busy_(QStringLiteral("Senden"), total, QStringLiteral("Bytes"), kShowAfterMs)
{
    // Counts from the port's total at the start: begun at 1000, a counter of 1200 reports 200.
    port_.setWriteObserver([this] { busy_.report(qMin(port_.bytesWritten() - startCount_, total_)); });
}

// The observer captures this object, so it must go before busy_ does.
SendProgress::~SendProgress() { port_.setWriteObserver(nullptr); }
