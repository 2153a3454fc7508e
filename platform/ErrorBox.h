#pragma once
// The standard error box and the guard that every handler runs under.
//
// A handler's failure ends the handler; guarded() catches it and hands the
// message to reportError(). The box itself is shown from the event loop after
// the handler has returned, so a receive notification is never re-entered by
// the box's own event loop. At most one error box is open at a time: failures
// reported while one is open (or already queued) are not shown, only counted,
// so a failure that repeats at every notification or tick cannot stack boxes.
// After the user answered a box, the same failure coming again from a handler
// that ran unprompted (a timer tick, a receive notification) is held back for
// a second and counted the same way: a box that returns right after "OK" at
// every tick would keep the user's hand from ever reaching a switch. The
// user's own clicks are always answered with their box.

#include <QString>
#include <utility>

#include "platform/AppInfo.h"
#include "platform/KError.h"

// The text the error box shows for a failure message: a "." is appended when
// the message is not empty and its last character's code is above that of ".".
QString errorBoxText(const QString &message);

// Queues a failure for the standard error box; detail, when given, is shown
// under the text in smaller print (the box's informative text).
void reportError(const QString &message, const QString &detail = {});

// Failures that were not shown because a box was open or queued at the time,
// or because they repeated the box just answered.
int suppressedErrorCount();

// How long the failure text of the last answered box is held back when it
// comes again unprompted.
constexpr int kRepeatHoldBackMs = 1000;

// Marks the handlers that run unprompted, for as long as the scope lives: the
// timers' ticks and the port's receive notifications run inside one.
class UnpromptedScope {
public:
    UnpromptedScope();
    ~UnpromptedScope();
    UnpromptedScope(const UnpromptedScope &) = delete;
    UnpromptedScope &operator=(const UnpromptedScope &) = delete;
};
bool runningUnprompted();

// The memory buffer's failure when memory cannot be had.
inline QString outOfMemoryMessage()
{
    return QStringLiteral("Expandieren des Speicher-Stream wegen Speichermangel nicht möglich");
}

template <class F>
void guarded(F &&handler) noexcept
{
    try {
        std::forward<F>(handler)();
    } catch (const KAbort &) {
        // already dealt with where it happened
    } catch (const KError &e) {
        reportError(e.message(), e.detail());
    } catch (const std::bad_alloc &) {
        reportError(outOfMemoryMessage());
    } catch (const std::exception &e) {
        reportError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        reportError(QStringLiteral("Unbekannter Fehler"));
    }
}
