// SPDX-License-Identifier: MIT
#pragma once
// What a script run leaves: its steps with their state, time and reason,
// and the transcript of both directions with time stamps. A script without
// steps is one step named after its file.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

struct ScriptStep {
    enum class State { Waiting, Running, Passed, Failed };
    QString name;
    State state = State::Waiting;
    qint64 startMs = 0;   // on the installed clock
    qint64 elapsedMs = 0; // when ended
    // For a failed step: "file:line: reason", the pattern waited for and its
    // time-out (0: none), and the last lines received before the failure.
    QString message;
    QString pattern;
    int timeoutMs = 0;
    QStringList lastLines;
};

struct TranscriptEntry {
    enum class Kind { Sent, Received, Note };
    qint64 ms = 0; // since the script started
    Kind kind = Kind::Note;
    QByteArray text;
};

// How a run ended, with the program's exit status for each.
enum class ScriptOutcome {
    Passed = 0,      // every step passed
    StepFailed = 1,  // a step failed
    ScriptError = 2, // syntax, an unknown function, a bad pattern, wrong arguments
    PortFailed = 3,  // the port cannot be opened or was lost
    TimedOut = 4,    // the run's own time limit passed
    Stopped = 5,     // the user stopped it
};

struct ScriptResults {
    QString file;       // the script's name as given
    std::vector<ScriptStep> steps;
    std::vector<TranscriptEntry> transcript;
    ScriptOutcome outcome = ScriptOutcome::Passed;
    QString error;      // for a script or port failure: "file:line: message"
    qint64 elapsedMs = 0;

    int failures() const
    {
        int n = 0;
        for (const ScriptStep &s : steps)
            n += s.state == ScriptStep::State::Failed;
        return n;
    }
    static QString stateText(ScriptStep::State state);
};
