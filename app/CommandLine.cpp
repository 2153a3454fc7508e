// SPDX-License-Identifier: MIT
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <climits>
#include <cstdio>

#include "app/DemoBoard.h"
#include "base/AppInfo.h"
#include "serial/StandardRates.h"

namespace {

// Turns the program's arguments into a CommandLine value that says whether to start or to end, and
// with what. parse() answers help and version first, then refuses what the parser could not read,
// stray arguments, bad values and options that lack --run, in that order. Each refusal comes back
// through usageError() and exitWith() as a value, so parsing prints nothing itself; finish() later
// writes the texts and hands over the exit code. In the pass before the toolkit starts,
// withoutToolkitOptions() first shortens the list.
const QString kProgram = QStringLiteral("kestrel-terminal");

// Leaves the start port and the script options at their defaults, since a caller that sees
// Outcome::Exit has nothing to open or run.
CommandLine exitWith(int code, const QString &output, const QString &error = QString())
{
    CommandLine line;
    line.outcome = CommandLine::Outcome::Exit;
    line.exitCode = code;
    line.output = output;
    line.error = error;
    return line;
}

// A wrong command line: the reason and where to look, exit status 2 (as
// other command-line tools report a usage error).
CommandLine usageError(const QString &reason)
{
    // The two-argument arg() fills both places in one pass, so a "%1" or "%2" that the user typed
    // and that is quoted in the reason stays as it is.
    return exitWith(2, QString(),
                    QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(kProgram, reason));
}

// A rate as written on a command line: decimal digits only, above 0.
int baudRate(const QString &text)
{
    // INT_MAX, 2147483647, has ten digits, so longer text is refused. Leading zeros count too:
    // 00000009600 has eleven characters and gives 0.
    if (text.isEmpty() || text.size() > 10)
        return 0;
    // Checked by hand because toLongLong() would also accept a sign, as in "+9600".
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    // Cannot overflow: at most ten digits are left, and 9999999999 fits in 64 bits.
    const qlonglong rate = text.toLongLong();
    // 2147483647 passes, 2147483648 gives 0. The text "0" gives 0 as well, so callers need to test
    // for that one value alone.
    return rate <= INT_MAX ? int(rate) : 0;
}

// The toolkit's own options, which it takes out of the arguments when it
// starts: those that take a value (as the next argument or after "="), and
// those that stand alone. One dash or two alike.
const char *const kToolkitValueOptions[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "geometry",
    "qwindowtitle", "title", "qwindowicon", "icon", "session", "display", "name", "visual",
    "style", "stylesheet", "qmljsdebugger", "fontengine", "dialogs"};
const char *const kToolkitFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

// The arguments without the toolkit's options, as the toolkit will leave them.
QStringList withoutToolkitOptions(const QStringList &arguments)
{
    QStringList left;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        // The first entry is the program's own path and is kept whatever it looks like; "--" is
        // kept for the parser.
        if (i == 0 || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("--")) {
            left << arg;
            continue;
        }
        // "--style=fusion" gives the body "style=fusion" and the name "style"; "-style" gives
        // "style" for both.
        const QString body = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
        const QString name = body.section(QLatin1Char('='), 0, 0);
        bool toolkit = false;
        for (const char *option : kToolkitValueOptions) {
            if (name == QLatin1String(option)) {
                toolkit = true;
                // Without "=" the value is the next argument: for "-style fusion" the index moves
                // on, so "fusion" is not left behind as a stray argument. When the option comes
                // last, the index just passes the end and the loop stops.
                if (!body.contains(QLatin1Char('=')))
                    ++i; // its value
            }
        }
        // Flags are compared with the whole body, not the name, so "-sync=1" is no match and stays
        // in the list for the parser to judge.
        for (const char *flag : kToolkitFlags)
            toolkit = toolkit || body == QLatin1String(flag);
        if (!toolkit)
            left << arg;
    }
    return left;
}

// What --help says of scripts, after the options.
const char kScriptHelp[] = R"(
Scripts (--run FILE): a Lua 5.4 script drives the board's command line. Functions:
  send(text)                one command line with its line end (CR)
  write(bytes)              bytes as they are
  expect(pattern [, ms])    waits for a received line that matches the Lua pattern and
                            returns the line and the captures; matching starts after the
                            line of the previous match; {plain=true} matches a substring:
                            expect("OK", {plain=true, ms=500})
  expect{"OK", "ERROR", ms=2000}   several alternatives: returns which matched, the line, ...
  timeout(ms)               the default time-out of expect (5000 ms); returns the old one
  fail_on(pattern)          from now on a matching line fails the running step (nil: none)
  step(name, fn)            a named test case with its own result and time
  check(cond, text)         fails the step when cond is false or nil
  log(text), print(...)     a note in the output and the transcript
  sleep(ms)
  open{port=PATH, baud=N}, close(), baud(n), dtr(on), rts(on), brk([ms])
  upload("prog.awl"), upload("prog.bas"), send_file("data.bin")   paths relative to the script
A script has string, table, math, utf8 and os.time, os.clock, os.date; no files or
programs besides the functions above, at most 64 MiB, and a stretch that runs over 1 s
without waiting fails its step. --port demo runs against the demo board in the program.
Exit status: 0 all steps passed, 1 a step failed, 2 usage or script error,
3 the port cannot be opened or was lost, 4 --timeout passed.
)";

} // namespace

// The order of the checks decides which answer the user gets when several things are wrong, and
// the later checks build on the earlier ones: the script part takes over the port and the rate
// already examined for a plain start.
CommandLine CommandLine::parse(const QStringList &arguments, Pass pass)
{
    // Used through parse() and not process(), which would print messages and end the program by
    // itself; here errors must come back to the caller as a value.
    QCommandLineParser parser;
    // One dash or two alike, like the toolkit's own options (-platform).
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "Kestrel Terminal: a serial terminal for microcontroller boards (GPIO, ADC, PLC and BASIC upload,\n"
        "file sending and capture). Without options the port is chosen and opened on \"COM-Settings\".\n"
        "The options of the Qt toolkit (-platform, -style, -reverse, ...) are accepted as well."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption port(
        QStringLiteral("port"),
        QStringLiteral("Select the serial port <path> on \"COM-Settings\" and open it at start, as \"Open\" "
                       "does: a device such as /dev/ttyACM0, a name from the port list (COM3, ttyUSB0), or a "
                       "network port rfc2217://host:port or socket://host:port."),
        QStringLiteral("path"));
    const QCommandLineOption baud(
        QStringLiteral("baud"),
        QStringLiteral("Baud rate for --port: a standard rate (%1) or any other positive whole number as a "
                       "user-defined rate. Default %2.")
            .arg(StandardRates::listed())
            .arg(StandardRates::kDefault),
        QStringLiteral("rate"));
    const QCommandLineOption run(
        QStringLiteral("run"),
        QStringLiteral("Run the Lua script <file> against --port without a window and without a display: one "
                       "line per step on standard output, the exit status below."),
        QStringLiteral("file"));
    const QCommandLineOption junit(QStringLiteral("junit"),
                                   QStringLiteral("With --run: write a JUnit XML report (one test case per step)."),
                                   QStringLiteral("file"));
    const QCommandLineOption log(QStringLiteral("log"),
                                 QStringLiteral("With --run: write the transcript, both directions, time-stamped."),
                                 QStringLiteral("file"));
    const QCommandLineOption timeout(QStringLiteral("timeout"),
                                     QStringLiteral("With --run: end the run after <seconds> (exit status 4)."),
                                     QStringLiteral("seconds"));
    parser.addOptions({port, baud, run, junit, log, timeout});

    // Before the toolkit starts, its options are set aside here as it will
    // take them, so that whatever else is wrong is refused without a display.
    const bool parsed = parser.parse(pass == Pass::BeforeToolkit ? withoutToolkitOptions(arguments) : arguments);
    // Asked before the result of parsing is looked at, so --help still answers when another option
    // on the same line is wrong.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        // The usage line names the program as installed; the parser would take
        // the path it was started by, or a placeholder before the application
        // object exists.
        const QString text = parser.helpText();
        // Drops the parser's first line, up to the first line break, and puts the fixed usage line
        // in its place. arg() works on that literal alone, so percent signs in the help text are
        // not touched.
        return exitWith(0, QStringLiteral("Usage: %1 [options]").arg(kProgram) + text.mid(text.indexOf(QLatin1Char('\n'))) +
                               QString::fromUtf8(kScriptHelp));
    }
    if (parser.isSet(version))
        return exitWith(0, QStringLiteral("%1 %2\n").arg(kProgram, AppInfo::version()));

    if (!parsed)
        return usageError(parser.errorText());
    // The program takes options only: "kestrel-terminal COM3" ends here with status 2, as the port
    // has to follow --port.
    if (!parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));

    CommandLine line;
    // Without --baud the rate keeps the value that StartPort begins with; a 0 from baudRate() can
    // therefore be refused here without catching the case of a missing option.
    if (parser.isSet(baud)) {
        const QString text = parser.value(baud);
        line.start.baud = baudRate(text);
        if (line.start.baud == 0)
            return usageError(
                QStringLiteral("--baud takes a positive whole number such as 115200, not '%1'").arg(text));
    }
    if (parser.isSet(port)) {
        line.start.port = parser.value(port);
        // Reached by "--port=" or an empty quoted argument. Refusing it here lets an empty port
        // further down mean that --port was not given.
        if (line.start.port.isEmpty())
            return usageError(QStringLiteral("--port takes the path or name of a serial port"));
    }
    // Must come before the return for a plain start below, or "--junit report.xml" without --run
    // would be dropped without a word.
    for (const QCommandLineOption *option : {&junit, &log, &timeout})
        if (parser.isSet(*option) && !parser.isSet(run))
            return usageError(QStringLiteral("--%1 belongs to --run").arg(option->names().first()));
    if (!parser.isSet(run))
        return line;
    line.run = true;
    line.script.file = parser.value(run);
    if (line.script.file.isEmpty())
        return usageError(QStringLiteral("--run takes the path of a script"));
    if (line.start.port.isEmpty())
        return usageError(QStringLiteral("--run needs --port (a device, a name of the port list, or demo)"));
    // The match is exact and case-sensitive, and only the script's port is translated; start.port
    // keeps the word "demo" as typed.
    line.script.port = line.start.port == QLatin1String("demo") ? DemoBoard::portName() : line.start.port;
    line.script.baud = line.start.baud;
    // The parser returns an empty string for an option that was not given, so both file names may
    // be empty.
    line.script.junit = parser.value(junit);
    line.script.log = parser.value(log);
    if (parser.isSet(timeout)) {
        const int seconds = baudRate(parser.value(timeout)); // the same rule: a positive whole number
        // The upper limit keeps the time within an int when it is counted in milliseconds: 2147483
        // seconds pass, 2147484 are refused.
        if (seconds <= 0 || seconds > INT_MAX / 1000)
            return usageError(QStringLiteral("--timeout takes a positive whole number of seconds, not '%1'")
                                  .arg(parser.value(timeout)));
        line.script.timeoutS = seconds;
    }
    return line;
}

QStringList CommandLine::arguments(int argc, char *argv[])
{
    // Built from argv directly, because QCoreApplication::arguments() needs an application object
    // and the first pass runs before there is one.
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}

int CommandLine::finish() const
{
    // Both texts are empty for Outcome::Start, so finish() then prints nothing and returns the
    // default 0.
    if (!output.isEmpty())
        std::fputs(output.toLocal8Bit().constData(), stdout);
    if (!error.isEmpty())
        std::fputs(error.toLocal8Bit().constData(), stderr);
    return exitCode;
}
