// SPDX-License-Identifier: MIT
#pragma once
// Runs one script: a Lua 5.4 chunk as a coroutine on the event loop. Every
// wait (expect, sleep, an upload, a break) yields; the event loop goes on,
// and a received line, a timer or the end of a send resumes the script. The
// script reaches the port only through its ScriptPort, and files only by the
// upload functions, with paths relative to the script.
//
// Bounds: the script's memory (kMemoryLimit), and a stretch that runs longer
// than kRunawayMs without waiting, which fails its step with its line. Both
// leave the engine usable: the script goes on after the step.
//
// Failures: a step's failure (a time-out, fail_on, check, a refused send)
// fails that step and the script goes on with the next one; outside a step
// it ends the script. A script error (syntax, an unknown function, a bad
// pattern, wrong arguments) and a lost port end the script at once.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

#include "script/LineHistory.h"
#include "script/ScriptSandbox.h"
#include "script/ScriptResults.h"

struct lua_State;
class Clock;
class ClockTimer;
class ScriptPort;

class ScriptEngine : public QObject {
    Q_OBJECT
public:
    static constexpr size_t kMemoryLimit = size_t(64) << 20;
    static constexpr qint64 kRunawayMs = 1000;
    static constexpr int kDefaultTimeoutMs = 5000;
    // The transcript keeps at most this many entries (a long soak's lines).
    static constexpr size_t kMaxTranscript = 200000;

    explicit ScriptEngine(ScriptPort &port, QObject *parent = nullptr);
    ~ScriptEngine() override;

    // Compiles the script; false with "file:line: message" in error.
    bool loadFile(const QString &path, QString *error);
    // name: how messages and the report name the script; dir: where its
    // relative paths start.
    bool loadText(const QByteArray &text, const QString &name, const QString &dir, QString *error);

    // Runs the script up to its first wait (or its end).
    void start();
    // Ends the script at once (the user's "stop", the run's own time limit):
    // cancels its running send, fails its running step with why. Asked
    // while the script runs (from events let in by a long stretch), it ends
    // at the script's next instructions.
    void stop(ScriptOutcome outcome, const QString &why);
    // While on, a stretch of the script that runs longer than kEventsMs
    // lets the event loop handle what is waiting (but reception) every
    // kEventsMs, so that a window answers until the runaway watch ends the
    // stretch. Off at start (a run without a window has nothing to answer).
    void setEventsWhileRunning(bool on) { eventsWhileRunning_ = on; }
    static constexpr qint64 kEventsMs = 50;
    bool running() const { return started_ && !finished_; }
    bool finished() const { return finished_; }
    // Whether the script waits (for a line, a time, a send) rather than runs.
    bool waiting() const { return running() && !inResume_ && wait_.kind != WaitKind::None; }

    // A line received (without its line end). While the script runs it is
    // kept for the next wait.
    void takeLine(const QByteArray &line);
    // The port is gone: the script ends with a port failure.
    void portLost(const QString &why);

    const ScriptResults &results() const { return results_; }
    // How long the script has run so far.
    qint64 elapsedMs() const;

signals:
    void stepStarted(int index);
    void stepEnded(int index);
    void logged(const QString &text);
    void runEnded(ScriptOutcome outcome);

private:
    friend struct ScriptVocabulary;
    enum class WaitKind { None, Expect, Sleep, Send };
    enum class Woken { None, Matched, TimedOut, FailOn, SendDone, Slept, Lost, Error };
    struct Alternative {
        QByteArray pattern;
        bool plain = false;
    };
    struct Wait {
        WaitKind kind = WaitKind::None;
        std::vector<Alternative> alternatives;
        bool several = false; // expect{...}: returns which matched
        int timeoutMs = 0;
        QString where;        // "file:line:" of the call
    };

    void resume(int nargs);
    void ended(int status);
    // Whether line matches one of the alternatives; leaves the results
    // (index, line, captures) on the main state's registry. Throws nothing:
    // a bad pattern is an error result.
    enum class Match { No, Yes, Error };
    // L: the state that runs (the coroutine inside a call, else the main one).
    Match match(lua_State *L, const std::vector<Alternative> &alternatives, bool several, const QByteArray &line,
                QString *error);
    void matchedLine(const QByteArray &line);
    void wake(Woken why, const QString &message = {});
    void armTimer(int ms);
    void timerTick();

    // The step model.
    int beginStep(const QString &name);
    void endStep(bool passed);
    // Records the failure in the running step (one for the whole script
    // outside a step).
    void failStep(const QString &message, const QString &pattern = {}, int timeoutMs = 0);
    void note(TranscriptEntry::Kind kind, const QByteArray &text);
    qint64 now() const;
    void finish(ScriptOutcome outcome, const QString &error = {});

    ScriptPort &port_;
    Clock &clock_;
    scriptsandbox::Memory memory_;
    lua_State *L_ = nullptr;  // the main state
    lua_State *co_ = nullptr; // the script's coroutine
    QString dir_;
    ScriptResults results_;
    LineHistory history_;
    std::vector<int> stepStack_; // indexes of running steps
    std::vector<Alternative> failOn_;
    Wait wait_;
    Woken woken_ = Woken::None;
    QString wokenMessage_;
    QString pendingFailure_; // a fail_on line that came while the script ran
    QString lostPort_;
    std::unique_ptr<ClockTimer> timer_;
    int timeoutMs_ = kDefaultTimeoutMs;
    qint64 startMs_ = 0;
    qint64 resumedMs_ = 0; // when the script last got the processor
    int resultRef_ = -1;   // registry: the values a wait returns
    int findRef_ = -1;     // registry: string.find, whatever the script does to it
    int threadRef_ = -1;
    bool started_ = false;
    bool finished_ = false;
    bool inResume_ = false;
    bool sendRunning_ = false;
    QString sendFailure_;
    bool breakOn_ = false;
    bool eventsWhileRunning_ = false;
    qint64 eventsMs_ = 0; // when events were last let in
    bool stopAsked_ = false;
    ScriptOutcome stopOutcome_ = ScriptOutcome::Stopped;
    QString stopWhy_;
};
