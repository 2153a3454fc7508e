// SPDX-License-Identifier: MIT
#include "platform/ErrorBox.h"

#include "platform/UiSeam.h"
#include "platform/WidgetsContext.h"

// A message ending in a letter gets the full stop; one ending in "!" (0x21, below 0x2E) or "."
// stays as it is.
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
