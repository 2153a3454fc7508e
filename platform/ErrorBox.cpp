#include "platform/ErrorBox.h"

#include <QTimer>

#include "platform/Clock.h"
#include "platform/UiSeam.h"

namespace {
bool g_boxBusy = false; // a box is queued or open
int g_suppressed = 0;
int g_unprompted = 0;   // depth of UnpromptedScope

// The failure of the box the user answered last, and when, on the clock in
// use then (another clock's time says nothing about it).
QString g_answered;
bool g_anyAnswered = false;
qint64 g_answeredAtMs = 0;
quint64 g_answeredClock = 0;

bool repeatsTheAnsweredBox(const QString &message)
{
    return g_anyAnswered && message == g_answered && g_answeredClock == Clock::generation() &&
           Clock::current().nowMs() - g_answeredAtMs < kRepeatHoldBackMs;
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

void reportError(const QString &message)
{
    if (g_boxBusy || (runningUnprompted() && repeatsTheAnsweredBox(message))) {
        ++g_suppressed;
        return;
    }
    g_boxBusy = true;
    QTimer::singleShot(0, [message] {
        ui().errorBox(AppInfo::title(), errorBoxText(message));
        g_answered = message;
        g_anyAnswered = true;
        g_answeredAtMs = Clock::current().nowMs();
        g_answeredClock = Clock::generation();
        g_boxBusy = false;
    });
}

int suppressedErrorCount() { return g_suppressed; }
