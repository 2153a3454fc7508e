// SPDX-License-Identifier: MIT
#pragma once
// The signals that ask the program to end (SIGTERM at a logout or shutdown,
// SIGINT from Ctrl+C in a shell, SIGHUP when the terminal goes away), turned
// into a call on the event loop, so that the program ends as closing its
// window does: the port closed, the log file written out, the spill file
// gone. The handler only writes the signal's number into a socket pair, whose
// other end a socket notifier watches; nothing else runs inside it. A second
// signal before the program has ended ends it at once, by that signal.
//
// A signal's handler is the process's, not an object's: while one of these
// lives it holds the three signals, and the one made last takes them over;
// when it ends, the previous handlers come back.

#include <QObject>
#include <functional>

class QSocketNotifier;

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // onSignal runs on the event loop, once, at the first of the signals.
    explicit TerminationSignals(std::function<void(int signal)> onSignal, QObject *parent = nullptr);
    ~TerminationSignals() override;

private:
    void readSignal();

    std::function<void(int)> onSignal_;
    int fds_[2] = {-1, -1};
    QSocketNotifier *notifier_ = nullptr;
    TerminationSignals *previous_ = nullptr;
};
