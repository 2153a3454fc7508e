// SPDX-License-Identifier: MIT
#pragma once
// Shows that a long operation (saving a large log or capture, a long send) is
// working: once it has taken a moment, the wait cursor (or, for one that runs
// in steps while the window goes on, the busy cursor) and its progress in the
// status bar. A quick one changes nothing, not even the cursor (a cyclic send
// every 10 ms would make it flicker). A blocking operation's progress is
// painted during the operation, since the event loop does not run until it
// has ended. Where the
// text goes and how long an operation runs before it is shown are the
// settings of the context part it is handed (WidgetsContext); its time is
// the display time of that part's clock (the frames).

#include <QString>
#include <functional>

class Clock;
class WidgetsContext;

class BusyProgress {
public:
    // Blocking: the window waits (the wait cursor). Background: the window
    // goes on while the operation runs in steps (the busy cursor, an arrow
    // with a small wait sign).
    enum class Kind { Blocking, Background };
    // context: the maker's part (on the user-interface thread), which
    // outlives the operation. total: what step() counts up to; unit names it
    // ("Zeilen", "Bytes"). showAfterMs: how long it runs before its progress
    // is shown; -1 for the common setting (setShowAfterMs()).
    BusyProgress(WidgetsContext &context, const QString &what, qint64 total, const QString &unit,
                 int showAfterMs = -1, Kind kind = Kind::Blocking);
    ~BusyProgress();
    BusyProgress(const BusyProgress &) = delete;
    BusyProgress &operator=(const BusyProgress &) = delete;

    // Cheap enough for every line: looks at the clock once every 4096 calls.
    void step(qint64 done)
    {
        if ((++calls_ & 4095) == 0)
            report(done);
    }
    // For large steps: looks at the clock at every call.
    void report(qint64 done);

    // The progress text: "<what>: <done> von <total> <unit> (<percent> %)".
    static QString text(const QString &what, qint64 done, qint64 total, const QString &unit);

    // Where the progress text goes in the current context (the main window's
    // status bar); an empty text clears it again. Without a display only the
    // cursor changes.
    using Display = std::function<void(const QString &text)>;
    static void setDisplay(Display display);
    // How long an operation runs before its progress is shown, in the current context.
    static void setShowAfterMs(int ms);

private:
    qint64 elapsedMs() const;

    WidgetsContext &context_;
    Clock &clock_;
    QString what_, unit_;
    qint64 total_;
    int showAfterMs_;
    Kind kind_;
    qint64 calls_ = 0;
    qint64 shownAtMs_ = -1;
    qint64 startMs_;
};
