// SPDX-License-Identifier: MIT
// The BASIC interpreter of the simulated board: program entry, LIST, NEW,
// RUN between the mode markers, EXIT, and what the statements do.
#include <QtTest>

#include "BoardDriver.h"

namespace {
using Lines = QList<QByteArray>;

// A numbered program of a few lines. (The console's own default programs on
// this interpreter are tested with the console's table, in tests/e2e.)
const Lines kCountingProgram = {"10 REM count", "20 FOR i=1 to 3", "30 PRINT i", "40 NEXT i", "50 END"};

// PRINT of 7 inside n parentheses, after n minus signs, or after n IF .. THEN.
QByteArray parenthesised(int n) { return "PRINT " + QByteArray(n, '(') + '7' + QByteArray(n, ')'); }
// An even number of signs leaves 7 itself, which the row at the limit of 32 relies on.
QByteArray negated(int n) { return "PRINT " + QByteArray(n, '-') + '7'; }
QByteArray ifChain(int n)
{
    QByteArray statement;
    for (int i = 0; i < n; ++i)
        statement += "IF 1 THEN ";
    return statement + "PRINT 7";
}
// PRINT of a text of the given length, then A (19 digits: A is 10^18) n
// times, then the given last number, each item in the next zone of 8
// columns: with a text of 29, n = 681 and a last number of 8 digits a line
// of exactly 16384 characters.
QByteArray wideLine(int text, int n, const QByteArray &last)
{
    QByteArray statement = "PRINT \"" + QByteArray(text, 't') + "\";A";
    for (int i = 1; i < n; ++i)
        statement += ",A";
    return statement + ',' + last;
}
// Works out what the statement of wideLine must print without asking the interpreter. With a text
// of 29 the first number ends at column 48, the blanks bring it to 56, and each further number
// takes 24 columns: 56 + 680 * 24 = 16376, plus 8 digits is 16384.
QByteArray wideOutput(int text, int n, const QByteArray &last)
{
    QByteArray line = QByteArray(text, 't');
    for (int i = 0; i < n; ++i) {
        line += "1000000000000000000";
        // At a zone border a comma still moves on by a full zone: 48 % 8 is 0, which adds 8
        // blanks, not none.
        line += QByteArray(8 - line.size() % 8, ' ');
    }
    return line + last;
}

// A subroutine that calls itself until it is n deep, then returns all the way.
Lines gosubsDeep(int n)
{
    return {"10 GOSUB 100", "20 PRINT D", "30 END", "100 D=D+1",
            "110 IF D<" + QByteArray::number(n) + " THEN GOSUB 100", "120 RETURN"};
}

// Enters a program afresh and runs it; returns what RUN printed between the
// mode markers (or everything, when they are missing).
Lines runProgram(BoardDriver &d, const Lines &program)
{
    // Without NEW, lines of an earlier program with other numbers would stay and run along.
    d.ask("NEW");
    d.upload(program);
    Lines out = d.ask("RUN");
    // The answer [Run-Mode], 1, [Standby-Mode] becomes just 1, and a program that prints nothing
    // gives an empty list. If a marker is missing the list stays whole, so the comparison in the
    // calling test fails and shows it.
    if (out.size() >= 2 && out.first() == "[Run-Mode]" && out.last() == "[Standby-Mode]")
        return out.mid(1, out.size() - 2);
    return out;
}
} // namespace

// Types programs and direct commands at the board and compares the answer lines. The tables of
// statements and runtime errors go through runProgram, which enters a program, lets send() run it
// to its end and strips the mode markers. The other tests talk to the board directly, since the
// markers, the stored program, the running state or a single answer is what they check. Each test
// function, and each row of a table, gets a fresh board.
class BasicTest : public QObject {
    Q_OBJECT
private slots:
    void listShowsProgramInLineOrder()
    {
        BoardDriver d;
        d.upload({"30 PRINT   \"c\"", "10 REM first", "20 let x = 1", "25 GOTO 30", "25"});
        QCOMPARE(d.ask("LIST"), (Lines{"10 REM first", "20 let x = 1", "30 PRINT   \"c\""}));
        d.ask("20 PRINT x");
        QCOMPARE(d.ask("LIST"), (Lines{"10 REM first", "20 PRINT x", "30 PRINT   \"c\""}));
    }

    void newDeletesProgram()
    {
        BoardDriver d;
        d.upload(kCountingProgram);
        QCOMPARE(d.ask("NEW"), Lines{"OK"});
        QCOMPARE(d.ask("LIST"), Lines{"(no program)"});
        // RUN with nothing stored is not an error: both markers come with no output between them.
        QCOMPARE(d.ask("RUN"), (Lines{"[Run-Mode]", "[Standby-Mode]"}));
    }

    // LOAD starts a program afresh, also as the console's button sends it.
    void loadReplacesProgram()
    {
        BoardDriver d;
        d.upload(kCountingProgram);
        QCOMPARE(d.upload({"LOAD \"\"", "10 PRINT 7", "oops", "END"}),
                 (Lines{"[Load-Mode]", "ERROR: program lines begin with a number (END ends LOAD): 'oops'",
                        "OK: 1 lines loaded"}));
        QCOMPARE(d.ask("LIST"), Lines{"10 PRINT 7"});
        QCOMPARE(d.ask("LOAD name"), Lines{"ERROR: LOAD takes a name in double quotes, not 'name'"});
    }

    // An endless program runs in slices; input is taken between them and EXIT ends it.
    void exitStopsRunningProgram()
    {
        BoardDriver d;
        d.upload({"10 PRINT \"x\";", "20 GOTO 10"});
        QCOMPARE(BoardDriver::lines(d.board.receive("RUN\r")), Lines{"[Run-Mode]"});
        for (int i = 0; i < 5; ++i)
            d.board.service();
        QVERIFY(d.board.busy());
        auto answer = [&d](const QByteArray &command) { return BoardDriver::lines(d.board.receive(command + '\r')); };
        QCOMPARE(answer("RUN"), Lines{"ERROR: program running (EXIT stops it)"});
        QCOMPARE(answer("10 END"), Lines{"ERROR: program running (EXIT stops it)"});
        QCOMPARE(answer("GPIO_RD_A00").value(0).size(), 13); // terminal commands still work
        const Lines stopped = answer("EXIT");
        QCOMPARE(stopped.last(), "[Standby-Mode]");
        QVERIFY(!d.board.busy());
        QCOMPARE(d.ask("EXIT"), Lines{"OK"});
    }

    void statements_data()
    {
        QTest::addColumn<Lines>("program");
        QTest::addColumn<Lines>("output");
        QTest::newRow("FOR with STEP down") << Lines{"10 FOR k = 9 TO 1 STEP -4", "20 PRINT k", "30 NEXT"}
                                            << Lines{"9", "5", "1"};
        QTest::newRow("nested loops") << Lines{"10 FOR a=1 TO 2", "20 FOR b=1 TO 2", "30 PRINT a*10+b", "40 NEXT b",
                                               "50 NEXT a"}
                                      << Lines{"11", "12", "21", "22"};
        QTest::newRow("PRINT joins with ;") << Lines{"10 PRINT \"i=\";3;\"!\""} << Lines{"i=3!"};
        QTest::newRow("PRINT zones with ,") << Lines{"10 PRINT 1,2"} << Lines{"1       2"};
        QTest::newRow("open line finished at END") << Lines{"10 PRINT 1;", "20 PRINT 2;"} << Lines{"12"};
        QTest::newRow("empty PRINT") << Lines{"10 PRINT"} << Lines{""};
        // Division is whole (10/3 is 3, so 20 - 3 = 17) and MOD takes the sign of the left side,
        // so -7 MOD 3 is -1.
        QTest::newRow("arithmetic") << Lines{"10 PRINT (2+3)*4-10/3, -7 MOD 3"} << Lines{"17      -1"};
        QTest::newRow("LET and assignment") << Lines{"10 LET x=5", "20 y = x*x", "30 PRINT Y"} << Lines{"25"};
        QTest::newRow("IF THEN line") << Lines{"10 x=3", "20 IF x>2 THEN 40", "30 PRINT 1", "40 PRINT 2"}
                                      << Lines{"2"};
        QTest::newRow("IF THEN statement") << Lines{"10 IF 1<>1 THEN PRINT 1", "20 IF 2<=2 THEN PRINT 2"} << Lines{"2"};
        QTest::newRow("GOSUB RETURN") << Lines{"10 GOSUB 100", "20 PRINT 2", "30 END", "100 PRINT 1", "110 RETURN"}
                                      << Lines{"1", "2"};
        QTest::newRow("END stops") << Lines{"10 PRINT 1", "20 END", "30 PRINT 2"} << Lines{"1"};
        QTest::newRow("REM anything") << Lines{"10 REM FOR NEXT ((( \"", "20 PRINT 1"} << Lines{"1"};
        QTest::newRow("CMD 1") << Lines{"10 CMD 1", "20 PRINT 1"} << Lines{"1"};
        QTest::newRow("keywords in any case") << Lines{"10 for i=1 To 2", "20 print i", "30 next I"}
                                              << Lines{"1", "2"};
        // The nesting and GOSUB depths come from the interpreter, so their rows follow a changed
        // limit. The rows from here on sit exactly on a limit, and runtimeErrors has the same
        // programs one step beyond it.
        const int deepest = BasicInterpreter::kMaxNesting;
        QTest::newRow("parentheses as deep as allowed") << Lines{"10 " + parenthesised(deepest)} << Lines{"7"};
        QTest::newRow("signs as deep as allowed") << Lines{"10 " + negated(deepest)} << Lines{"7"};
        QTest::newRow("IF .. THEN as deep as allowed") << Lines{"10 " + ifChain(deepest)} << Lines{"7"};
        QTest::newRow("PRINT line as long as allowed")
            << Lines{"10 A=1000000000000000000", "20 " + wideLine(29, 681, "12345678")}
            << Lines{wideOutput(29, 681, "12345678")};
        QTest::newRow("GOSUB as deep as allowed") << gosubsDeep(BasicInterpreter::kMaxGosubDepth) << Lines{"100"};
    }
    void statements()
    {
        QFETCH(Lines, program);
        QFETCH(Lines, output);
        BoardDriver d;
        QCOMPARE(runProgram(d, program), output);
    }

    void runtimeErrors_data()
    {
        QTest::addColumn<Lines>("program");
        QTest::addColumn<Lines>("output");
        QTest::newRow("NEXT without FOR") << Lines{"10 NEXT i"} << Lines{"ERROR in line 10: NEXT without FOR"};
        QTest::newRow("division by zero") << Lines{"10 PRINT 1", "20 PRINT 1/0"}
                                          << Lines{"1", "ERROR in line 20: division by zero"};
        QTest::newRow("missing line") << Lines{"10 GOTO 99"} << Lines{"ERROR in line 10: line 99 not found"};
        QTest::newRow("syntax") << Lines{"10 PRINT 1 2"} << Lines{"ERROR in line 10: syntax error"};
        QTest::newRow("unknown statement") << Lines{"10 FROB"} << Lines{"ERROR in line 10: syntax error"};
        QTest::newRow("string not closed") << Lines{"10 PRINT \"abc"} << Lines{"ERROR in line 10: string not closed"};
        QTest::newRow("other output device")
            << Lines{"10 CMD 2"} << Lines{"ERROR in line 10: output device 2 not available (CMD 1: COM-1)"};
        QTest::newRow("RETURN without GOSUB") << Lines{"10 RETURN"} << Lines{"ERROR in line 10: RETURN without GOSUB"};
        QTest::newRow("overflow") << Lines{"10 PRINT 9223372036854775807+1"} << Lines{"ERROR in line 10: overflow"};
        // The open line is finished first, so the message starts on a line of its own.
        QTest::newRow("open line kept") << Lines{"10 PRINT 5;", "20 PRINT 1/0"}
                                        << Lines{"5", "ERROR in line 20: division by zero"};
        // The chip's stack holds so many levels; one more is an error, not a crash.
        const int tooDeep = BasicInterpreter::kMaxNesting + 1;
        // The expected texts carry 32, 100 and 16384 as plain numbers, while the depths are taken
        // from the interpreter's constants: a changed constant needs the texts changed as well.
        const QByteArray nested = "ERROR in line 10: nested too deeply (more than 32 levels)";
        QTest::newRow("parentheses too deep") << Lines{"10 " + parenthesised(tooDeep)} << Lines{nested};
        QTest::newRow("signs too deep") << Lines{"10 " + negated(tooDeep)} << Lines{nested};
        QTest::newRow("IF .. THEN too deep") << Lines{"10 " + ifChain(tooDeep)} << Lines{nested};
        // 31 IFs and two parentheses make 33 levels, though neither kind passes 32 alone, so both
        // must draw on one count.
        QTest::newRow("IF .. THEN and parentheses together too deep")
            << Lines{"10 " + ifChain(tooDeep - 2) + "+((1))"} << Lines{nested};
        QTest::newRow("GOSUB too deep") << gosubsDeep(BasicInterpreter::kMaxGosubDepth + 1)
                                        << Lines{"ERROR in line 110: GOSUB nested too deeply (more than 100 levels)"};
        QTest::newRow("PRINT line one too long")
            << Lines{"10 A=1000000000000000000", "20 " + wideLine(29, 681, "123456789"), "30 PRINT 7"}
            << Lines{"ERROR in line 20: PRINT line longer than 16384 characters"};
        QTest::newRow("PRINT line far too long")
            << Lines{"10 A=1000000000000000000", "20 " + wideLine(1, 2000, "1"), "30 PRINT 7"}
            << Lines{"ERROR in line 20: PRINT line longer than 16384 characters"};
        QTest::newRow("GOSUB without end") << Lines{"10 GOSUB 10"}
                                           << Lines{"ERROR in line 10: GOSUB nested too deeply (more than 100 levels)"};
    }
    void runtimeErrors()
    {
        QFETCH(Lines, program);
        QFETCH(Lines, output);
        BoardDriver d;
        QCOMPARE(runProgram(d, program), output);
        // An error has to end the run as END does, or the board would go on refusing program
        // lines.
        QVERIFY(!d.board.busy());
    }

    void badProgramLinesAreRefused()
    {
        BoardDriver d;
        // The first values outside the range on either side; LIST then shows that neither line was
        // stored.
        QCOMPARE(d.ask("0 PRINT 1"), Lines{"ERROR: line numbers go from 1 to 65535"});
        QCOMPARE(d.ask("65536 PRINT 1"), Lines{"ERROR: line numbers go from 1 to 65535"});
        QCOMPARE(d.ask("LIST"), Lines{"(no program)"});
    }

    void directCommands_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<Lines>("answer");
        // Without a line number a statement runs at once. One that prints nothing answers OK, and
        // an error message has no line number in it.
        QTest::newRow("TERMINAL 1") << QByteArray("TERMINAL 1") << Lines{"OK"};
        QTest::newRow("TERMINAL 2") << QByteArray("TERMINAL 2")
                                    << Lines{"ERROR: the board has one terminal: TERMINAL 1 (COM-1)"};
        QTest::newRow("CMD 1") << QByteArray("CMD 1") << Lines{"OK"};
        QTest::newRow("CMD 3") << QByteArray("CMD 3")
                               << Lines{"ERROR: output device 3 not available (CMD 1: COM-1)"};
        QTest::newRow("PRINT") << QByteArray("PRINT 6*7") << Lines{"42"};
        QTest::newRow("PRINT string") << QByteArray("print \"Hallo\"") << Lines{"Hallo"};
        QTest::newRow("LET") << QByteArray("LET a=1") << Lines{"OK"};
        QTest::newRow("PRINT nested too deep")
            << parenthesised(BasicInterpreter::kMaxNesting + 1)
            << Lines{"ERROR: nested too deeply (more than 32 levels)"};
    }
    void directCommands()
    {
        QFETCH(QByteArray, command);
        QFETCH(Lines, answer);
        BoardDriver d;
        QCOMPARE(d.ask(command), answer);
    }
};

QTEST_GUILESS_MAIN(BasicTest)
#include "test_basic.moc"
