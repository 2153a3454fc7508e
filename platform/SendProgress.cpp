#include "platform/SendProgress.h"

#include "platform/TComPortN.h"

SendProgress::SendProgress(TComPortN &port, qint64 total, Display display)
    : port_(port), total_(total), startCount_(port.bytesWritten()), display_(std::move(display))
{
    clock_.start();
    if (display_ && total_ > 0)
        port_.setWriteObserver([this] { update(); });
}

SendProgress::~SendProgress()
{
    if (!display_ || total_ <= 0)
        return;
    port_.setWriteObserver(nullptr);
    if (shownAtMs_ >= 0)
        display_(QString());
}

QString SendProgress::text(qint64 sent, qint64 total)
{
    const qint64 percent = total > 0 ? sent * 100 / total : 0;
    return QStringLiteral("Senden: %1 von %2 Bytes (%3 %)").arg(sent).arg(total).arg(percent);
}

void SendProgress::update()
{
    const qint64 now = clock_.elapsed();
    if (now < kShowAfterMs || (shownAtMs_ >= 0 && now - shownAtMs_ < kRefreshMs))
        return;
    const qint64 sent = qMin(port_.bytesWritten() - startCount_, total_);
    if (shownAtMs_ >= 0 && sent == shownSent_)
        return;
    shownAtMs_ = now;
    shownSent_ = sent;
    display_(text(sent, total_));
}
