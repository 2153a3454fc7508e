/*
 * Shows how far a long operation has got, as a text and a busy cursor, once it has run for a
 * while. The constructor starts the stopwatch, and the operation calls report() as it advances;
 * the first call past the delay sets the cursor and sends the text to the one display function
 * that the instances share. The destructor takes both back if anything was shown.
 */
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

BusyProgress::BusyProgress(const QString &what, qint64 total, const QString &unit, int showAfterMs, Kind kind)
    : what_(what), unit_(unit), total_(total), showAfterMs_(showAfterMs), kind_(kind)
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

void BusyProgress::setDisplay(Display d) { display() = std::move(d); }

void BusyProgress::setShowAfterMs(int ms) { g_showAfterMs = ms; }

void BusyProgress::report(qint64 done)
{
    const qint64 now = running_.elapsed();
    // A negative showAfterMs_ selects the shared default delay.
    if (now < (showAfterMs_ >= 0 ? showAfterMs_ : g_showAfterMs) || (shownAtMs_ >= 0 && now - shownAtMs_ < kRefreshMs))
        return;
    if (shownAtMs_ < 0 && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(QCursor(kind_ == Kind::Background ? Qt::BusyCursor : Qt::WaitCursor));
    shownAtMs_ = now;
    // Rounded down: 2 of 3 gives 66. A total of 0 counts as 100, which avoids dividing by zero.
    const int percent = total_ > 0 ? int(100 * done / total_) : 100;
    if (display())
        display()(QStringLiteral("%1: %2 von %3 %4 (%5 %)").arg(what_).arg(done).arg(total_).arg(unit_).arg(percent));
}
