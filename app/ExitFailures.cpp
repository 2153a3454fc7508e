// SPDX-License-Identifier: MIT
#include "app/ExitFailures.h"

#include <cstdio>

#include "base/AppInfo.h"
#include "base/BaseContext.h"
#include "base/ErrorReporter.h"

// Tells the failures collected while the program ends, in their order, either in the context's
// error box or as lines on standard error. line() turns line breaks within a detail into spaces
// and leaves out the brackets when there is no detail.
QString ExitFailures::line(const QString &message, const QString &detail)
{
    QString text = AppInfo::title() + QStringLiteral(": ") + message;
    if (!detail.isEmpty())
        text += QStringLiteral(" (") + QString(detail).replace(QLatin1Char('\n'), QLatin1Char(' ')) + QLatin1Char(')');
    return text + QLatin1Char('\n');
}

void ExitFailures::tell(Told how) const
{
    // The context's box, shown at once: nothing queued outlives the window.
    FailureBox *box = how == Told::InTheBox ? BaseContext::current().errors().box() : nullptr;
    for (const Failure &f : failures_) {
        // Standard error also serves when the box was asked for but the context has none.
        if (box) {
            box->show(f.message, f.detail);
        } else {
            std::fputs(line(f.message, f.detail).toLocal8Bit().constData(), stderr);
            std::fflush(stderr);
        }
    }
}
