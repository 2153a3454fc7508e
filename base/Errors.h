// SPDX-License-Identifier: MIT
#pragma once
// The guard that every handler runs under, and how a failure is reported.
//
// A handler's failure ends the handler; guarded() catches it and hands the
// message to reportError(), which gives it to the current context's error
// reporter (ErrorReporter.h: one box at a time, shown after the handler has
// returned, a failure repeated unprompted right after "OK" held back).

#include <QString>
#include <new>
#include <utility>

#include "base/KError.h"

class ErrorReporter;

// Reports a failure to the current context's reporter; detail, when given,
// is shown under the message in smaller print (the box's informative text).
void reportError(const QString &message, const QString &detail = {});

// Failures that were not shown because a box was open or queued at the time,
// or because they repeated the box just answered.
int suppressedErrorCount();

// True while the current context's error box is open (its own event loop
// runs ticks and notifications behind it).
bool errorBoxShowing();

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

private:
    ErrorReporter &reporter_;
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
