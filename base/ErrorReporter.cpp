// SPDX-License-Identifier: MIT
#include "base/ErrorReporter.h"

#include "base/AppInfo.h"
#include "base/BaseContext.h"
#include "base/Clock.h"
#include "base/Errors.h"

// Passes a failure through the event loop to the box or the log, one at a time: report() sets
// busy_ and queues show(), which clears it once the failure has been shown. Each show() also
// leaves the text, clock and time by which report() recognises an unprompted repeat.
ErrorReporter::ErrorReporter(const BaseContext &owner, FailureBox *box) : owner_(owner), box_(box) {}

bool ErrorReporter::repeatsTheAnsweredBox(const QString &message) const
{
    // (a time on another clock than the one in use says nothing about now)
    if (!answeredOn_ || answeredOn_ != &owner_.clock() || message != answered_)
        return false;
    const qint64 since = answeredOn_->nowMs() - answeredAtMs_;
    // A repeat 999 ms after the answer is held back, one at 1000 ms is shown. Held-back repeats do
    // not renew the wait.
    return since >= 0 && since < kRepeatHoldBackMs;
}

void ErrorReporter::report(const QString &message, const QString &detail)
{
    if (busy_ || (unprompted() && repeatsTheAnsweredBox(message))) {
        ++suppressed_;
        return;
    }
    busy_ = true;
    QMetaObject::invokeMethod(&queue_, [this, message, detail] { show(message, detail); }, Qt::QueuedConnection);
}

void ErrorReporter::show(const QString &message, const QString &detail)
{
    if (box_) {
        showing_ = true;
        box_->show(message, detail);
        showing_ = false;
    } else if (detail.isEmpty())
        qWarning("%s: %s", qUtf8Printable(AppInfo::title()), qUtf8Printable(message));
    else
        qWarning("%s: %s (%s)", qUtf8Printable(AppInfo::title()), qUtf8Printable(message), qUtf8Printable(detail));
    // Noted only after the box has returned, so the time it stood open does not use up the
    // hold-back.
    answered_ = message;
    answeredOn_ = &owner_.clock();
    answeredAtMs_ = answeredOn_->nowMs();
    busy_ = false;
}

void reportError(const QString &message, const QString &detail)
{
    BaseContext::current().errors().report(message, detail);
}

int suppressedErrorCount() { return BaseContext::current().errors().suppressedCount(); }

bool errorBoxShowing() { return BaseContext::current().errors().showing(); }

// The reporter is kept by reference, so the destructor lowers the same depth count that was raised
// here, whichever context is current by then.
UnpromptedScope::UnpromptedScope() : reporter_(BaseContext::current().errors()) { reporter_.enterUnprompted(); }
UnpromptedScope::~UnpromptedScope() { reporter_.leaveUnprompted(); }
bool runningUnprompted() { return BaseContext::current().errors().unprompted(); }
