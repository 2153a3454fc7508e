// SPDX-License-Identifier: MIT
#pragma once
// The one exception type of the program. A handler that meets a failure it
// does not handle itself throws a KError with the message the user sees (and,
// where it helps, a detail shown in smaller print under it: the file and the
// system's reason); the signal connection around the handler (guarded)
// catches it and hands both to the standard error box.

#include <QString>
#include <cstring>
#include <exception>

class KError : public std::exception {
public:
    explicit KError(QString message, QString detail = {})
        : msg_(std::move(message)), detail_(std::move(detail)), utf8_(msg_.toUtf8())
    {
    }
    const QString &message() const noexcept { return msg_; }
    const QString &detail() const noexcept { return detail_; }
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QString msg_;
    QString detail_;
    QByteArray utf8_;
};

// Ends a handler for a failure that was already dealt with where it happened
// (a lost device that is being waited for): nothing is shown.
class KAbort : public std::exception {
public:
    const char *what() const noexcept override { return "handler ended"; }
};

// The reason for an error number (errno), as a failure message gives it: in
// German for the common ones, else in the system's own words.
QString systemReason(int err);

[[noreturn]] inline void raise(const QString &message, const QString &detail = {}) { throw KError(message, detail); }
