// SPDX-License-Identifier: MIT
// The command line, in both passes: before the toolkit has taken its own
// options out of the arguments, and afterwards.

#include <QtTest>

#include "app/CommandLine.h"
#include "app/DemoBoard.h"

using Pass = CommandLine::Pass;
// Lets a Pass travel through the test tables, which keep their cells as QVariant. It has to stand
// before the first addColumn<Pass> or QFETCH of that type.
Q_DECLARE_METATYPE(CommandLine::Pass)

class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    // Nine command lines, each in both passes, and one for the first pass alone: 19 rows. An
    // option that is not given is expected back as an empty port or as baud 0.
    void starts_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Pass>("pass");
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("baud");
        const Pass both[] = {Pass::BeforeToolkit, Pass::Final};
        for (Pass pass : both) {
            // The prefix keeps the row names of the two passes apart, so a failure tells which
            // pass it came from.
            const char *tag = pass == Pass::Final ? "final" : "before toolkit";
            QTest::addRow("%s: no options", tag) << QStringList{} << pass << "" << 0;
            QTest::addRow("%s: port", tag) << QStringList{"--port", "/dev/ttyACM0"} << pass << "/dev/ttyACM0" << 0;
            // The name is handed on as typed; parsing puts no directory in front of it.
            QTest::addRow("%s: port=", tag) << QStringList{"--port=ttyUSB0"} << pass << "ttyUSB0" << 0;
            // A long name works with one dash too, so "-port" must not be taken apart into the
            // letters p, o, r, t.
            QTest::addRow("%s: one dash", tag) << QStringList{"-port", "COM3", "-baud", "9600"} << pass << "COM3" << 9600;
            QTest::addRow("%s: standard rate", tag) << QStringList{"--port", "p", "--baud", "57600"} << pass << "p" << 57600;
            QTest::addRow("%s: user-defined rate", tag) << QStringList{"--port", "p", "--baud", "921600"} << pass << "p" << 921600;
            // 2147483647 is INT_MAX, the last rate that fits the int; refuses_data has the next
            // number. The rate stands before the port here, so the order of the options is free.
            QTest::addRow("%s: largest rate", tag) << QStringList{"--baud", "2147483647", "--port", "p"} << pass << "p" << INT_MAX;
            // A rate without a port is no error; the port just stays empty.
            QTest::addRow("%s: rate alone", tag) << QStringList{"--baud", "9600"} << pass << "" << 9600;
            QTest::addRow("%s: a name with blanks", tag)
                << QStringList{"--port", "Demo-Board (simuliert)"} << pass << "Demo-Board (simuliert)" << 0;
        }
        // The toolkit's options are still there in the first pass.
        QTest::newRow("toolkit options before the toolkit")
            << QStringList{"-platform", "offscreen", "--port", "p", "-reverse", "--baud", "9600"} << Pass::BeforeToolkit
            << "p" << 9600;
    }
    // The rows leave out the program's name, which is put in front here because parse expects it
    // first, as in argv. The outcome is compared before the values, since only a start fills them
    // with meaning.
    void starts()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Pass, pass);
        QFETCH(QString, port);
        QFETCH(int, baud);
        const CommandLine line = CommandLine::parse(QStringList{"kestrel-terminal"} + arguments, pass);
        QCOMPARE(line.outcome, CommandLine::Outcome::Start);
        QCOMPARE(line.error, QString());
        QCOMPARE(line.start.port, port);
        QCOMPARE(line.start.baud, baud);
    }

    // The expected text is only the beginning of the output, so the help rows need no more than
    // the usage line and the rest of the help can change freely.
    void answersAndExits_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("output");
        QTest::newRow("--version") << QStringList{"--version"} << "kestrel-terminal 1.8\n";
        QTest::newRow("-v") << QStringList{"-v"} << "kestrel-terminal 1.8\n";
        // Asking for the version beats starting, even with a valid port on the same line.
        QTest::newRow("version wins over a port") << QStringList{"--port", "p", "--version"} << "kestrel-terminal 1.8\n";
        // "xcb" is the value of -platform and must not be refused as a plain argument before
        // --version is answered.
        QTest::newRow("version among toolkit options") << QStringList{"-platform", "xcb", "--version"}
                                                       << "kestrel-terminal 1.8\n";
        QTest::newRow("--help") << QStringList{"--help"} << "Usage: kestrel-terminal [options]";
        QTest::newRow("-h") << QStringList{"-h"} << "Usage: kestrel-terminal [options]";
        QTest::newRow("--help-all") << QStringList{"--help-all"} << "Usage: kestrel-terminal [options]";
    }
    // Tested in the first pass, so these answers are there before the toolkit starts. The text is
    // in output and error stays empty; a refusal is the other way round.
    void answersAndExits()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, output);
        const CommandLine line = CommandLine::parse(QStringList{"kestrel-terminal"} + arguments, Pass::BeforeToolkit);
        QCOMPARE(line.outcome, CommandLine::Outcome::Exit);
        QCOMPARE(line.exitCode, 0);
        QVERIFY2(line.output.startsWith(output), qPrintable(line.output));
        QCOMPARE(line.error, QString());
    }

    void helpNamesTheOptions()
    {
        const CommandLine line = CommandLine::parse({"kestrel-terminal", "--help"}, Pass::BeforeToolkit);
        // The option serves as the failure message too, so the log names the text that the help
        // lacks; the test ends at the first one.
        for (const char *option : {"--port <path>", "--baud <rate>", "--version", "--help"})
            QVERIFY2(line.output.contains(QLatin1String(option)), option);
    }

    // Twelve bad lines are tried in both passes, the remaining ones in the pass they concern. A
    // row holds only the first line of the message, because refuses() adds the closing hint.
    void refuses_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Pass>("pass");
        QTest::addColumn<QString>("message");
        // %1 takes the value as the user typed it. arg() returns a new string, so the pattern can
        // be used again for each row.
        const QString baudMessage = "kestrel-terminal: --baud takes a positive whole number such as 115200, not '%1'";
        const Pass both[] = {Pass::BeforeToolkit, Pass::Final};
        for (Pass pass : both) {
            const char *tag = pass == Pass::Final ? "final" : "before toolkit";
            QTest::addRow("%s: letters", tag) << QStringList{"--port", "p", "--baud", "abc"} << pass << baudMessage.arg("abc");
            QTest::addRow("%s: zero", tag) << QStringList{"--port", "p", "--baud", "0"} << pass << baudMessage.arg("0");
            QTest::addRow("%s: negative", tag) << QStringList{"--baud=-9600", "--port", "p"} << pass << baudMessage.arg("-9600");
            QTest::addRow("%s: empty", tag) << QStringList{"--baud=", "--port", "p"} << pass << baudMessage.arg("");
            // The whole value has to be a number; the valid digits in front of "bd" are not
            // enough.
            QTest::addRow("%s: unit", tag) << QStringList{"--baud", "9600bd"} << pass << baudMessage.arg("9600bd");
            // The blank belongs to the value. Number conversions often skip leading blanks, so
            // this row fails if the check relies on such a conversion alone.
            QTest::addRow("%s: blank", tag) << QStringList{"--baud", " 9600"} << pass << baudMessage.arg(" 9600");
            // 0x2580 is 9600, a rate that is accepted in decimal; it is the notation that is
            // refused.
            QTest::addRow("%s: hexadecimal", tag) << QStringList{"--baud", "0x2580"} << pass << baudMessage.arg("0x2580");
            // One more than INT_MAX, right above the largest rate that starts() accepts.
            QTest::addRow("%s: too large", tag) << QStringList{"--baud", "2147483648"} << pass << baudMessage.arg("2147483648");
            // Twenty digits do not fit 64 bits either, so a check that converts to a wider integer
            // and then compares has to notice the failed conversion too.
            QTest::addRow("%s: far too large", tag)
                << QStringList{"--baud", "99999999999999999999"} << pass << baudMessage.arg("99999999999999999999");
            QTest::addRow("%s: port without value", tag) << QStringList{"--port"} << pass
                                                         << "kestrel-terminal: Missing value after '--port'.";
            // An empty value is told apart from a missing one: "--port=" and "--port" each have
            // their own message.
            QTest::addRow("%s: empty port", tag) << QStringList{"--port="} << pass
                                                 << "kestrel-terminal: --port takes the path or name of a serial port";
            // A device path on its own is not taken as the port; it needs --port.
            QTest::addRow("%s: plain argument", tag) << QStringList{"/dev/ttyACM0"} << pass
                                                     << "kestrel-terminal: unexpected argument '/dev/ttyACM0'";
        }
        // A bad rate is refused before the toolkit starts, whatever else is there.
        QTest::newRow("bad rate among toolkit options")
            << QStringList{"-platform", "offscreen", "--baud", "fast"} << Pass::BeforeToolkit << baudMessage.arg("fast");
        QTest::newRow("unknown option") << QStringList{"--bogus"} << Pass::Final
                                        << "kestrel-terminal: Unknown option 'bogus'.";
        // Without a display the toolkit could not start: a wrong option is
        // told before it.
        QTest::newRow("unknown option before toolkit") << QStringList{"--bogus"} << Pass::BeforeToolkit
                                                       << "kestrel-terminal: Unknown option 'bogus'.";
        // The toolkit's options around it, with and without a value, are passed over, and the
        // message names just the one that is unknown.
        QTest::newRow("unknown option among toolkit options")
            << QStringList{"-platform", "offscreen", "-x", "-style=fusion", "-reverse"} << Pass::BeforeToolkit
            << "kestrel-terminal: Unknown option 'x'.";
        // -qwindowtitle uses up "Board 2" and nothing further, so "extra" is the first argument
        // that belongs to no option.
        QTest::newRow("plain argument after a toolkit option's value")
            << QStringList{"-qwindowtitle", "Board 2", "extra"} << Pass::BeforeToolkit
            << "kestrel-terminal: unexpected argument 'extra'";
        // "p" is the value of --port; only what follows it is left over.
        QTest::newRow("argument left over by the toolkit")
            << QStringList{"--port", "p", "extra"} << Pass::Final << "kestrel-terminal: unexpected argument 'extra'";
        // A script run.
        QTest::newRow("--run without --port") << QStringList{"--run", "s.lua"} << Pass::BeforeToolkit
                                              << "kestrel-terminal: --run needs --port (a device, a name of the port list, or demo)";
        QTest::newRow("--log without --run") << QStringList{"--port", "p", "--log", "t.txt"} << Pass::BeforeToolkit
                                             << "kestrel-terminal: --log belongs to --run";
        // In milliseconds 2147484 would be 2147484000, more than INT_MAX (2147483647), whereas
        // 2147483 would still fit. The other values are zero, negative, a fraction and no number.
        for (const char *seconds : {"0", "-1", "1.5", "x", "2147484"})
            QTest::addRow("--timeout %s", seconds)
                << QStringList{"--run", "s.lua", "--port", "demo", "--timeout", seconds} << Pass::BeforeToolkit
                << QStringLiteral("kestrel-terminal: --timeout takes a positive whole number of seconds, not '%1'").arg(seconds);
    }

    // A script run is still a Start, told from an ordinary one by line.run; its settings are read
    // from line.script.
    void aScriptRun()
    {
        const CommandLine line = CommandLine::parse({"kestrel-terminal", "--run", "check.lua", "--port", "demo", "--baud",
                                                     "9600", "--junit", "r.xml", "--log", "t.txt", "--timeout", "30"},
                                                    Pass::BeforeToolkit);
        QCOMPARE(line.outcome, CommandLine::Outcome::Start);
        QVERIFY(line.run);
        QCOMPARE(line.script.file, QStringLiteral("check.lua"));
        // The word "demo" is replaced by the demo board's port name, while a device path, as in
        // the second line parsed below, stays as it is.
        QCOMPARE(line.script.port, DemoBoard::portName());
        QCOMPARE(line.script.baud, 9600);
        QCOMPARE(line.script.junit, QStringLiteral("r.xml"));
        QCOMPARE(line.script.log, QStringLiteral("t.txt"));
        QCOMPARE(line.script.timeoutS, 30);
        const CommandLine device = CommandLine::parse({"kestrel-terminal", "--run", "c.lua", "--port", "/dev/ttyACM0"},
                                                      Pass::BeforeToolkit);
        QCOMPARE(device.script.port, QStringLiteral("/dev/ttyACM0"));
        // Without --timeout the value is 0, which cannot be mistaken for a given one because
        // --timeout 0 is refused.
        QCOMPARE(device.script.timeoutS, 0);
        // Only --run makes a script run; the demo port alone does not.
        QVERIFY(!CommandLine::parse({"kestrel-terminal", "--port", "demo"}, Pass::BeforeToolkit).run);
    }

    // Looks for these texts literally, blanks and brackets included, so a change to a signature or
    // to the list of exit codes in the help needs the same change here.
    void helpNamesTheScriptFunctions()
    {
        const CommandLine line = CommandLine::parse({"kestrel-terminal", "--help"}, Pass::BeforeToolkit);
        for (const char *text : {"--run <file>", "--junit <file>", "--log <file>", "--timeout <seconds>", "send(text)",
                                 "write(bytes)", "expect(pattern [, ms])", "fail_on(pattern)", "step(name, fn)",
                                 "check(cond, text)", "sleep(ms)", "open{port=PATH, baud=N}", "brk([ms])",
                                 "upload(\"prog.awl\")", "send_file(\"data.bin\")", "4 --timeout passed"})
            QVERIFY2(line.output.contains(QLatin1String(text)), text);
    }
    // Exit code 2 marks a wrong command line, against 0 for help and version. The hint to --help
    // follows the message on a line of its own, and the comparison is exact up to the last line
    // break.
    void refuses()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Pass, pass);
        QFETCH(QString, message);
        const CommandLine line = CommandLine::parse(QStringList{"kestrel-terminal"} + arguments, pass);
        QCOMPARE(line.outcome, CommandLine::Outcome::Exit);
        QCOMPARE(line.exitCode, 2);
        QCOMPARE(line.output, QString());
        QCOMPARE(line.error, message + "\nTry 'kestrel-terminal --help' for more information.\n");
    }

    // Unknown options and plain arguments may be the toolkit's own until it
    // has taken them out; the final pass judges them.
    void leavesToolkitOptionsToTheFinalPass_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("-platform name") << QStringList{"-platform", "offscreen"};
        QTest::newRow("-style=name") << QStringList{"-style=fusion"};
        // Read as single letters, "-reverse" contains a v and would print the version instead of
        // starting the program.
        QTest::newRow("-reverse is no -v") << QStringList{"-reverse"};
        QTest::newRow("with a port") << QStringList{"-qwindowtitle", "Board 2", "--port", "p"};
    }
    // The same arguments go through both passes. In a real start the toolkit has removed its
    // options in between; here they are still present, so the final pass has to refuse them with
    // exit code 2.
    void leavesToolkitOptionsToTheFinalPass()
    {
        QFETCH(QStringList, arguments);
        const QStringList all = QStringList{"kestrel-terminal"} + arguments;
        QCOMPARE(CommandLine::parse(all, Pass::BeforeToolkit).outcome, CommandLine::Outcome::Start);
        QCOMPARE(CommandLine::parse(all, Pass::Final).exitCode, 2);
    }
};

// parse() works on strings alone, so a QCoreApplication will do and the test runs without a
// display.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "test_command_line.moc"
