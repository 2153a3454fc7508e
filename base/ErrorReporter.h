// SPDX-License-Identifier: MIT
#pragma once
// Where every failure of a handler goes: one reporter per application
// context (BaseContext), which shows each failure in the box the widgets
// floor installs, from the event loop after the handler has returned, so a
// receive notification is never re-entered by the box's own event loop.
//
// At most one box is open at a time: failures reported while one is open (or
// already queued) are not shown, only counted, so a failure that repeats at
// every notification or tick cannot stack boxes. After the user answered a
// box, the same failure coming again from a handler that ran unprompted (a
// timer tick, a receive notification) is held back for kRepeatHoldBackMs on
// the context's clock and counted the same way: a box that returns right
// after "OK" at every tick would keep the user's hand from ever reaching a
// switch. The user's own clicks are always answered with their box.
//
// A box still queued when its context ends is not shown. Without a box (a
// program or test of the lower floors only) the failure goes to the log
// (stderr), so that it is never lost.

#include <QObject>
#include <QString>

class BaseContext;
class Clock;

// Shows one failure to the user and returns when the user has answered it;
// detail, when given, stands under the message in smaller print (the file
// and the system's reason).
class FailureBox {
public:
    virtual ~FailureBox() = default;
    virtual void show(const QString &message, const QString &detail) = 0;
};

class ErrorReporter {
public:
    // box: the box taken over from an outer context (not owned), or nullptr.
    ErrorReporter(const BaseContext &owner, FailureBox *box);
    ErrorReporter(const ErrorReporter &) = delete;
    ErrorReporter &operator=(const ErrorReporter &) = delete;

    void report(const QString &message, const QString &detail = {});
    // Failures not shown because a box was open or queued at the time, or
    // because they repeated the box just answered.
    int suppressedCount() const { return suppressed_; }
    // True while a box is open (its own event loop runs ticks and
    // notifications behind it).
    bool showing() const { return showing_; }

    // The box failures are shown in (not owned); nullptr: the log.
    FailureBox *box() const { return box_; }
    void setBox(FailureBox *box) { box_ = box; }

    // Handlers that run unprompted (UnpromptedScope) mark the reporter.
    void enterUnprompted() { ++unprompted_; }
    void leaveUnprompted() { --unprompted_; }
    bool unprompted() const { return unprompted_ > 0; }

private:
    bool repeatsTheAnsweredBox(const QString &message) const;
    void show(const QString &message, const QString &detail);

    const BaseContext &owner_;
    FailureBox *box_;
    bool busy_ = false; // a box is queued or open
    bool showing_ = false;
    int suppressed_ = 0;
    int unprompted_ = 0; // depth of UnpromptedScope
    // The failure of the box the user answered last, and when, on which clock.
    QString answered_;
    const Clock *answeredOn_ = nullptr;
    qint64 answeredAtMs_ = 0;
    QObject queue_; // the queued box goes with it
};
