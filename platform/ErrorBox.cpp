#include "platform/ErrorBox.h"

#include <QTimer>

#include "platform/UiSeam.h"

namespace {
bool g_boxBusy = false; // a box is queued or open
int g_suppressed = 0;
} // namespace

QString errorBoxText(const QString &message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

void reportError(const QString &message)
{
    if (g_boxBusy) {
        ++g_suppressed;
        return;
    }
    g_boxBusy = true;
    const QString text = errorBoxText(message);
    QTimer::singleShot(0, [text] {
        ui().errorBox(AppInfo::title(), text);
        g_boxBusy = false;
    });
}

int suppressedErrorCount() { return g_suppressed; }
