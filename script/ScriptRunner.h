// SPDX-License-Identifier: MIT
#pragma once
// A script run without a window (kestrel-terminal --run): loads the script,
// opens the port, runs the script on the event loop of a QCoreApplication,
// prints one line per step, writes the JUnit report and the transcript when
// asked, and gives the exit status: 0 all passed, 1 a step failed, 2 a
// usage or script error, 3 the port cannot be opened or was lost, 4 the
// run's own time limit passed.

#include <QString>

struct ScriptRunOptions {
    QString file;
    QString port;
    int baud = 0;        // 0: the default rate
    QString junit;       // the JUnit report's path, or empty
    QString log;         // the transcript's path, or empty
    int timeoutS = 0;    // 0: no limit of its own
};

namespace ScriptRunner {
// Needs the application object and the contexts (base, serial) to live.
int run(const ScriptRunOptions &options);
} // namespace ScriptRunner
