#include "platform/BusyProgress.h"

#include <QCursor>
#include <QGuiApplication>

namespace {
BusyProgress::Display &display()
{
    static BusyProgress::Display d;
    return d;
}
int g_showAfterMs = 300;
constexpr int kRefreshMs = 100; // about ten updates a second are plenty to read
} // namespace

BusyProgress::BusyProgress(const QString &what, qint64 total, const QString &unit, int showAfterMs)
    : what_(what), unit_(unit), total_(total), showAfterMs_(showAfterMs)
{
    running_.start();
}

BusyProgress::~BusyProgress()
{
    if (shownAtMs_ < 0)
        return; // nothing was shown
    if (display())
        display()(QString());
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
}

QString BusyProgress::text(const QString &what, qint64 done, qint64 total, const QString &unit)
{
    const int percent = total > 0 ? int(100 * done / total) : 100;
    return QStringLiteral("%1: %2 von %3 %4 (%5 %)").arg(what).arg(done).arg(total).arg(unit).arg(percent);
}

void BusyProgress::setDisplay(Display d) { display() = std::move(d); }

void BusyProgress::setShowAfterMs(int ms) { g_showAfterMs = ms; }

void BusyProgress::report(qint64 done)
{
    const qint64 now = running_.elapsed();
    if (now < (showAfterMs_ >= 0 ? showAfterMs_ : g_showAfterMs) || (shownAtMs_ >= 0 && now - shownAtMs_ < kRefreshMs))
        return;
    if (shownAtMs_ < 0 && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    shownAtMs_ = now;
    if (display())
        display()(text(what_, done, total_, unit_));
}
