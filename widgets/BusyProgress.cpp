// SPDX-License-Identifier: MIT
#include "widgets/BusyProgress.h"

#include <QCursor>
#include <QGuiApplication>

#include "base/BaseContext.h"
#include "base/Clock.h"
#include "widgets/WidgetsContext.h"

namespace {
// Progress stays unseen until a report() comes after the delay; shownAtMs_ then turns from -1 to a
// time, which spaces the later updates and tells the destructor that there is a cursor and a text
// to undo.
constexpr int kRefreshMs = 100; // about ten updates a second are plenty to read
} // namespace

BusyProgress::BusyProgress(WidgetsContext &context, const QString &what, qint64 total, const QString &unit,
                           int showAfterMs, Kind kind)
    : context_(context), clock_(context.base().clock().frames()), what_(what), unit_(unit),
      total_(total), showAfterMs_(showAfterMs >= 0 ? showAfterMs : context_.progressShowAfterMs()), kind_(kind),
      startMs_(clock_.nowMs())
{
}

qint64 BusyProgress::elapsedMs() const { return clock_.nowMs() - startMs_; }

BusyProgress::~BusyProgress()
{
    if (shownAtMs_ < 0)
        return; // nothing was shown
    if (const Display &display = context_.progressDisplay())
        display(QString());
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
}

QString BusyProgress::text(const QString &what, qint64 done, qint64 total, const QString &unit)
{
    // A total of 0 or less counts as 100 %, which avoids dividing by zero; otherwise the division
    // cuts off, so 999 of 1000 gives 99.
    const int percent = total > 0 ? int(100 * done / total) : 100;
    return QStringLiteral("%1: %2 von %3 %4 (%5 %)").arg(what).arg(done).arg(total).arg(unit).arg(percent);
}

void BusyProgress::setDisplay(Display display) { WidgetsContext::current().setProgressDisplay(std::move(display)); }

void BusyProgress::setShowAfterMs(int ms) { WidgetsContext::current().setProgressShowAfterMs(ms); }

void BusyProgress::report(qint64 done)
{
    const qint64 now = elapsedMs();
    // With a delay of 500, a report at 499 ms shows nothing, one at 500 is shown, one at 599 is
    // dropped and one at 600 passes.
    if (now < showAfterMs_ || (shownAtMs_ >= 0 && now - shownAtMs_ < kRefreshMs))
        return;
    // Tested before shownAtMs_ is set below, so the cursor is pushed once, matching the
    // destructor's single restore.
    if (shownAtMs_ < 0 && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(QCursor(kind_ == Kind::Background ? Qt::BusyCursor : Qt::WaitCursor));
    shownAtMs_ = now;
    if (const Display &display = context_.progressDisplay())
        display(text(what_, done, total_, unit_));
}
