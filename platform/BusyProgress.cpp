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

BusyProgress::BusyProgress(const QString &what, qint64 total, const QString &unit)
    : what_(what), unit_(unit), total_(total)
{
    running_.start();
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyProgress::~BusyProgress()
{
    if (shownAtMs_ >= 0 && display())
        display()(QString());
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
}

void BusyProgress::setDisplay(Display d) { display() = std::move(d); }

void BusyProgress::setShowAfterMs(int ms) { g_showAfterMs = ms; }

void BusyProgress::report(qint64 done)
{
    const qint64 now = running_.elapsed();
    if (!display() || now < g_showAfterMs || (shownAtMs_ >= 0 && now - shownAtMs_ < kRefreshMs))
        return;
    shownAtMs_ = now;
    const int percent = total_ > 0 ? int(100 * done / total_) : 100;
    display()(QStringLiteral("%1: %2 von %3 %4 (%5 %)").arg(what_).arg(done).arg(total_).arg(unit_).arg(percent));
}
