#include "platform/SendProgress.h"

#include "platform/TComPortN.h"

SendProgress::SendProgress(TComPortN &port, qint64 payload, int endBytes)
    : port_(port), total_(payload + endBytes), startCount_(port.bytesWritten()),
      busy_(QStringLiteral("Senden"), total_, QStringLiteral("Bytes"), kShowAfterMs)
{
    port_.setWriteObserver([this] { sent(port_.bytesWritten() - startCount_); });
}

void SendProgress::sent(qint64 count) { busy_.report(qMin(count, total_)); }

SendProgress::~SendProgress() { port_.setWriteObserver(nullptr); }
