// SPDX-License-Identifier: MIT
#pragma once
// What failed on the way out (the settings not written, the log file's last
// lines not on the disk): each step of the ending runs to its end whatever
// the one before it did, and the failures are told once the window has done
// its part, because the error reporter's queued box would come only after
// the event loop had ended. A user who closed the window answers them in the
// error box; a signal (a logout, no one at the screen) has them written to
// standard error. Either way the program ends, with exitStatus() saying
// whether everything went out.

#include <QList>
#include <QString>
#include <optional>

#include "base/KError.h"

class ExitFailures {
public:
    enum class Told { InTheBox, OnStandardError };
    // The exit status of an ending with failures.
    static constexpr int kFailedStatus = 1;

    // Runs one step of the ending; its failure is kept, not thrown.
    template <class F>
    void run(F &&step) noexcept
    {
        try {
            std::forward<F>(step)();
        } catch (const KError &e) {
            add(e);
        } catch (const std::exception &e) {
            add(KError(QString::fromLocal8Bit(e.what())));
        }
    }
    void add(const KError &failure) { failures_.append({failure.message(), failure.detail()}); }
    void add(const std::optional<KError> &failure)
    {
        if (failure)
            add(*failure);
    }

    bool empty() const { return failures_.isEmpty(); }
    // Tells every failure, in the order they came; returns when the user
    // has answered the last box.
    void tell(Told how) const;
    int exitStatus() const { return failures_.isEmpty() ? 0 : kFailedStatus; }

    // A failure as standard error gets it: "<program>: message (detail)".
    static QString line(const QString &message, const QString &detail);

private:
    struct Failure {
        QString message, detail;
    };
    QList<Failure> failures_;
};
