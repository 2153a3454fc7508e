// SPDX-License-Identifier: MIT
#pragma once
// The program's command line: --port PATH [--baud N] opens a port at start;
// --run FILE runs a script without a window (with --junit, --log,
// --timeout); --help and --version answer and end the program.
//
// main() parses twice. The first pass runs before the window system starts,
// so that help, version and a wrong option are answered without a display;
// the toolkit's own options (-platform, -style, …) are still among the
// arguments then and are set aside as the toolkit will take them. The second
// pass sees the arguments the toolkit left over.

#include <QString>
#include <QStringList>

#include "app/StartPort.h"
#include "script/ScriptRunner.h"

struct CommandLine {
    enum class Pass { BeforeToolkit, Final };
    enum class Outcome { Start, Exit };

    Outcome outcome = Outcome::Start;
    int exitCode = 0;  // for Exit: 0 after help or version, 2 for a wrong command line
    QString output;    // for standard output: the help or the version
    QString error;     // for standard error: what is wrong
    StartPort start;   // for Start: the port to open, if any
    bool run = false;  // for Start: run a script without a window
    ScriptRunOptions script; // for run: the script, its port (the demo board's name for "demo") and reports

    static CommandLine parse(const QStringList &arguments, Pass pass);
    static QStringList arguments(int argc, char *argv[]);

    // Prints the output or the error; returns the exit code.
    int finish() const;
};
