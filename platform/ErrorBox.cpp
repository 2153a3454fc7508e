#include "platform/ErrorBox.h"

#include <QElapsedTimer>
#include <QTimer>

#include "platform/UiSeam.h"

namespace {
bool g_boxBusy = false; // a box is queued or open
int g_suppressed = 0;
int g_unprompted = 0;   // depth of UnpromptedScope

// The failure of the box the user answered last, and since when.
QString g_answered;
QElapsedTimer g_answeredAt;

bool repeatsTheAnsweredBox(const QString &message)
{
    return g_answeredAt.isValid() && message == g_answered && g_answeredAt.elapsed() < kRepeatHoldBackMs;
}
} // namespace

UnpromptedScope::UnpromptedScope() { ++g_unprompted; }
UnpromptedScope::~UnpromptedScope() { --g_unprompted; }
bool runningUnprompted() { return g_unprompted > 0; }

QString errorBoxText(const QString &message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

void reportError(const QString &message, const QString &detail)
{
    if (g_boxBusy || (runningUnprompted() && repeatsTheAnsweredBox(message))) {
        ++g_suppressed;
        return;
    }
    g_boxBusy = true;
    QTimer::singleShot(0, [message, detail] {
        ui().errorBox(AppInfo::title(), errorBoxText(message), detail);
        g_answered = message;
        g_answeredAt.start();
        g_boxBusy = false;
    });
}

int suppressedErrorCount() { return g_suppressed; }
