// SPDX-License-Identifier: MIT
#include "widgets/ErrorBox.h"

#include "widgets/UiSeam.h"
#include "widgets/WidgetsContext.h"

// Passes a failure message, its ending settled by errorBoxText(), and the unchanged detail to the
// dialog seam of the owning context.
QString errorBoxText(const QString &message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

void ErrorBox::show(const QString &message, const QString &detail)
{
    owner_.ui().errorBox(AppInfo::title(), errorBoxText(message), detail);
}
