// SPDX-License-Identifier: MIT
// The script engine on a port that answers from a table: what a wait
// returns and where it starts, alternatives, time-outs, fail_on, the steps
// and their failures with the script's line, script errors, the sandbox and
// its bounds, the running send and stopping.
#include <QTemporaryDir>
#include <QtTest>

#include "GroundContext.h"
#include "ScriptFakePort.h"
#include "script/ScriptEngine.h"

namespace {

// Couples a real ScriptEngine with a ScriptFakePort and runs short Lua scripts through the pair.
// What a script sends goes to the port's table, and the answers come back through takeLine(),
// either inside the send or one event-loop pass later. Tests that need just the end call finish(),
// which turns the event loop until the engine is done. Tests that look at the middle of a run call
// load() and engine.start() themselves and then act on the port or the engine by hand. steps() and
// message() condense the results into values that are easy to compare.
struct Run {
    explicit Run(const QStringList &answers = {}) : port(answers), engine(port) { port.setEngine(&engine); }
    // dir is where the script's upload and send_file calls look for their files, so scripts that
    // use neither can leave it empty.
    bool load(const QByteArray &script, QString *error = nullptr, const QString &dir = QString())
    {
        QString e;
        const bool ok = engine.loadText(script, QStringLiteral("t.lua"), dir, &e);
        if (error)
            *error = e;
        return ok;
    }
    // Runs the script to its end (at most 10 s).
    bool finish(const QByteArray &script)
    {
        if (!load(script))
            return false;
        engine.start();
        // The wait runs the event loop, without which queued answers and the script's time-outs
        // would not arrive. It returns false if the script is still running after 10 s.
        return QTest::qWaitFor([this] { return engine.finished(); }, 10000);
    }
    QStringList steps() const
    {
        QStringList out;
        for (const ScriptStep &s : engine.results().steps)
            out << s.name + QLatin1Char('=') + ScriptResults::stateText(s.state);
        return out;
    }
    // The first failed step's reason, else the run's error.
    QString message() const
    {
        for (const ScriptStep &s : engine.results().steps)
            if (s.state == ScriptStep::State::Failed)
                return s.message;
        return engine.results().error;
    }

    // The order of these two members matters: the engine is built on the port, so the port must be
    // constructed first and destroyed last.
    ScriptFakePort port;
    ScriptEngine engine;
};

} // namespace

class TestScriptEngine : public QObject {
    Q_OBJECT
    GroundContext *context_ = nullptr;

private slots:
    // init() and cleanup() run around each data row as well, so no row sees the context of the one
    // before. cleanup() also runs after a failed check.
    void init() { context_ = new GroundContext; }
    void cleanup()
    {
        delete context_;
        context_ = nullptr;
    }

    void runs_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("message"); // part of the first failure's reason

        // The outcome column is a plain int, so the enum values are converted once here.
        const int passed = int(ScriptOutcome::Passed), failed = int(ScriptOutcome::StepFailed);
        const int error = int(ScriptOutcome::ScriptError), port = int(ScriptOutcome::PortFailed);
        // A script that uses no step() is reported as a single step with the file's name.
        const QStringList whole{QStringLiteral("t.lua=passed")};
        // expect() returns the whole line first and then the captures, here "RD=42" and "42".
        QTest::newRow("the line and its captures")
            << QByteArray("send('RD')\nlocal l, v = expect('^RD=(%d+)$')\ncheck(l == 'RD=42' and v == '42', l)")
            << QStringList{"RD=>RD=42"} << passed << whole << QString();
        QTest::newRow("the next wait starts after the line of the match")
            << QByteArray("send('A')\nexpect('X')\nlocal l = expect('X')\ncheck(l == 'X2', l)")
            << QStringList{"A=>X1|X2"} << passed << whole << QString();
        // After the match on Y just X2 is left, and that does not match "X1", so the wait must
        // time out although X1 did arrive.
        QTest::newRow("a line before the previous match is not found again")
            << QByteArray("send('A')\nexpect('Y')\nexpect('X1', 50)") << QStringList{"A=>X1|Y|X2"} << failed
            << QStringList{"t.lua=failed"} << QStringLiteral("t.lua:3: timed out after 50 ms waiting for \"X1\"");
        // With "=>>" both lines are there before send() returns, so the second wait has to find X2
        // among stored lines instead of being woken by a new one.
        QTest::newRow("lines already received: the next wait starts after the match")
            << QByteArray("send('A')\nexpect('X')\nlocal l = expect('X')\ncheck(l == 'X2', l)")
            << QStringList{"A=>>X1|X2"} << passed << whole << QString();
        QTest::newRow("lines that came while the script ran")
            << QByteArray("send('A')\nsend('B')\nexpect('^X', 50)\nexpect('^Y', 50)")
            << QStringList{"A=>>X", "B=>>Y"} << passed << whole << QString();
        // With several patterns the number of the one that matched comes first, counted from 1:
        // "ERROR 7" fits the second, so w is 2, followed by the line and its capture.
        QTest::newRow("alternatives: which matched, the line, the captures")
            << QByteArray("send('A')\nlocal w, l, code = expect{'^OK', '^ERROR (%d)', ms = 500}\n"
                          "check(w == 2 and l == 'ERROR 7' and code == '7', tostring(w))")
            << QStringList{"A=>ERROR 7"} << passed << whole << QString();
        // Read as a pattern, "a.b(" would be refused for its open capture, so passing shows that
        // the text is taken literally.
        QTest::newRow("plain: a substring")
            << QByteArray("send('A')\nexpect('a.b(', {plain = true, ms = 500})") << QStringList{"A=>x a.b( y"}
            << passed << whole << QString();
        // As a pattern the dot would match the x of "axb"; as plain text it must not.
        QTest::newRow("plain: not a pattern")
            << QByteArray("send('A')\nexpect('a.b', {plain = true, ms = 50})") << QStringList{"A=>axb"} << failed
            << QStringList{"t.lua=failed"} << QStringLiteral("t.lua:2: timed out after 50 ms");
        QTest::newRow("timeout() sets the default")
            << QByteArray("timeout(40)\nsend('A')\nexpect('never')") << QStringList{"A=>X"} << failed
            << QStringList{"t.lua=failed"} << QStringLiteral("t.lua:3: timed out after 40 ms waiting for \"never\"");
        // DONE arrives in the same pass as the error line, but the earlier line decides. The
        // failure names the line of the wait, 4, and not that of fail_on.
        QTest::newRow("fail_on fails the waiting step")
            << QByteArray("fail_on('^ERROR')\nstep('s', function()\n send('A')\n expect('^DONE', 5000)\nend)")
            << QStringList{"A=>ERROR 5|DONE"} << failed << QStringList{"s=failed"}
            << QStringLiteral("t.lua:4: line \"ERROR 5\" matches fail_on(\"^ERROR\")");
        QTest::newRow("fail_on: a line that came while the script ran")
            << QByteArray("fail_on('^ERROR')\nsend('A')\nsleep(10)") << QStringList{"A=>>ERROR"} << failed
            << QStringList{"t.lua=failed"} << QStringLiteral("t.lua:3: line \"ERROR\" matches");
        QTest::newRow("fail_on(nil) ends them")
            << QByteArray("fail_on('^ERROR')\nfail_on(nil)\nsend('A')\nexpect('DONE', 500)")
            << QStringList{"A=>ERROR|DONE"} << passed << whole << QString();
        QTest::newRow("a failed step, the next goes on")
            << QByteArray("step('one', function()\n check(false, 'first')\nend)\nstep('two', function() end)")
            << QStringList{} << failed << QStringList{"one=failed", "two=passed"}
            << QStringLiteral("t.lua:2: check failed: first");
        // Without a step to contain it the failure ends the script, so "never" is missing from the
        // steps.
        QTest::newRow("a failure outside a step ends the script")
            << QByteArray("check(false, 'top')\nstep('never', function() end)") << QStringList{} << failed
            << QStringList{"t.lua=failed"} << QStringLiteral("t.lua:1: check failed: top");
        // Unlike a failed check, a script error ends the whole script even inside a step: "t" does
        // not run.
        QTest::newRow("an unknown function is a script error")
            << QByteArray("step('s', function()\n frobnicate()\nend)\nstep('t', function() end)") << QStringList{}
            << error << QStringList{"s=failed"} << QStringLiteral("t.lua:2: attempt to call a nil value (global 'frobnicate')");
        // The answer is "(1" and the wait has 5 s, yet the outcome is a script error, since the
        // pattern is refused before any line is compared.
        QTest::newRow("a bad pattern is a script error before any line")
            << QByteArray("send('A')\nexpect('(%d', 5000)") << QStringList{"A=>(1"} << error
            << QStringList{"t.lua=failed"} << QStringLiteral("t.lua:2: bad pattern \"(%d\": unfinished capture");
        QTest::newRow("a bad fail_on pattern")
            << QByteArray("fail_on('[a')") << QStringList{} << error << QStringList{"t.lua=failed"}
            << QStringLiteral("t.lua:1: bad pattern \"[a\": malformed pattern (missing ']')");
        QTest::newRow("a lost port ends the script")
            << QByteArray("step('s', function()\n send('A')\n expect('never', 5000)\nend)\nstep('t', function() end)")
            << QStringList{"A=>!lost"} << port << QStringList{"s=failed"}
            << QStringLiteral("t.lua:3: the port was lost: unplugged");
        QTest::newRow("a port that cannot be opened")
            << QByteArray("open{port = 'missing', baud = 9600}") << QStringList{} << port << QStringList{"t.lua=failed"}
            << QStringLiteral("t.lua:1: cannot open missing: no such port");
        // "\\27Lua" reaches Lua as an escape for byte 27, the start of a precompiled chunk, which
        // load() must refuse while it still accepts source text. Character 228 is checked against
        // its two UTF-8 bytes, C3 A4.
        QTest::newRow("the sandbox")
            << QByteArray("check(io == nil and require == nil and dofile == nil and loadfile == nil and package == nil, 'io')\n"
                          "check(os.execute == nil and os.getenv == nil and os.remove == nil and string.dump == nil, 'os')\n"
                          "check(coroutine == nil and debug == nil, 'libraries')\n"
                          "check(load('\\27Lua') == nil and load(string.char(27) .. 'LuaT') == nil, 'binary chunk')\n"
                          "check(load('return 1 + 1')() == 2, 'text chunk')\n"
                          "check(type(os.time()) == 'number' and type(os.clock()) == 'number' and os.date('%Y') ~= nil, 'time')\n"
                          "check(utf8.char(228) == '\\xC3\\xA4' and math.max(1, 2) == 2 and table.concat({'a'}) == 'a', 'others')")
            << QStringList{} << passed << whole << QString();
        QTest::newRow("a runaway loop fails its step with its line")
            << QByteArray("step('spin', function()\n local i = 0\n while true do i = i + 1 end\nend)\n"
                          "step('after', function() end)")
            << QStringList{} << failed << QStringList{"spin=failed", "after=passed"}
            << QStringLiteral("t.lua:3: the script ran for more than 1000 ms without waiting");
        // Each turn keeps a string of slightly more than 1 MiB, so the 64 MiB limit is reached
        // within 64 turns. The next step passing shows that the engine can go on afterwards. This
        // message has no line number.
        QTest::newRow("a script over its memory fails its step")
            << QByteArray("step('hog', function()\n local t = {}\n for i = 1, 1e7 do t[i] = ('x'):rep(1 << 20) .. i end\nend)\n"
                          "step('after', function() end)")
            << QStringList{} << failed << QStringList{"hog=failed", "after=passed"}
            << QStringLiteral("t.lua: the script needs more than 64 MiB");
        // "refuse" is not an entry of the answer table but a switch, which runs() takes out of the
        // list. A refused send counts as a failed step and not as a failed port.
        QTest::newRow("a refused send fails the step")
            << QByteArray("step('s', function()\n send('A')\nend)") << QStringList{"refuse"} << failed
            << QStringList{"s=failed"} << QStringLiteral("t.lua:2: send(\"A\"): refused");
    }
    void runs()
    {
        QFETCH(QByteArray, script);
        QFETCH(QStringList, answers);
        QFETCH(int, outcome);
        QFETCH(QStringList, steps);
        QFETCH(QString, message);
        const bool refuse = answers.removeAll(QStringLiteral("refuse")) > 0;
        Run run(answers);
        run.port.refuse_ = refuse;
        QVERIFY(run.finish(script));
        QCOMPARE(run.steps(), steps);
        // An empty text is contained in any message, so rows that expect no failure need an exact
        // comparison.
        if (message.isEmpty())
            QCOMPARE(run.message(), QString());
        else
            QVERIFY2(run.message().contains(message), qPrintable(run.message()));
        QCOMPARE(int(run.engine.results().outcome), outcome);
    }

    void aFailureKeepsTheLastLinesAndThePattern()
    {
        QStringList lines, last;
        for (int i = 1; i <= 25; ++i)
            lines << QStringLiteral("L%1").arg(i);
        // Dropping the first 5 of 25 leaves L6 to L25: a failure keeps the last 20 lines received.
        // B0, taken by the earlier wait, has fallen out as well.
        last = lines.mid(5);
        Run run({"B=>B0", "A=>" + lines.join(QLatin1Char('|'))});
        QVERIFY(run.finish("send('B')\nexpect('B0')\nsend('A')\nexpect{'four', 'five', ms = 30}"));
        const ScriptStep &step = run.engine.results().steps.at(0);
        // Alternatives are quoted one by one and joined with "or".
        QCOMPARE(step.pattern, QStringLiteral("\"four\" or \"five\""));
        QCOMPARE(step.timeoutMs, 30);
        QCOMPARE(step.lastLines, last);
    }

    void aSyntaxErrorNamesItsLine_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("error");
        QTest::newRow("unclosed call") << QByteArray("step('x', function()\n send('A'\nend)")
                                       << QStringLiteral("t.lua:3: ')' expected (to close '(' at line 2)");
        // Bytes that begin like a precompiled chunk are refused at loading, the same as through
        // load() inside a script.
        QTest::newRow("a binary chunk") << QByteArray("\x1bLua") << QStringLiteral("attempt to load a binary chunk");
    }
    void aSyntaxErrorNamesItsLine()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, error);
        Run run;
        QString got;
        QVERIFY(!run.load(script, &got));
        QVERIFY2(got.contains(error), qPrintable(got));
        // A script that does not load must not have touched the board.
        QVERIFY(run.port.sent.isEmpty());
    }

    void anUploadWaitsForItsSend_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("outcome");
        QTest::newRow("went out") << QString() << int(ScriptOutcome::Passed);
        // The text speaks of a lost port, but it arrives as the result of the send, which makes it
        // a failed step. PortFailed comes from portLost() or from a port that does not open.
        QTest::newRow("was cut") << QStringLiteral("the port was lost after 5 of 20 bytes") << int(ScriptOutcome::StepFailed);
    }
    void anUploadWaitsForItsSend()
    {
        QFETCH(QString, failure);
        QFETCH(int, outcome);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("p.awl")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The line ends are mixed on purpose: CR LF and LF must both be stripped, and the final
        // one must not add an empty line.
        file.write("VAR_INPUT\r\nEND_VAR\nAWL_START\n");
        file.close();
        Run run;
        QVERIFY(run.load("upload('p.awl')\nsend('AFTER')", nullptr, dir.path()));
        run.engine.start();
        // No event loop has run yet, so start() itself must carry the script as far as its first
        // wait.
        QCOMPARE(run.port.uploaded, (QByteArrayList{"VAR_INPUT", "END_VAR", "AWL_START"}));
        // Gives the event loop time to resume the script wrongly, which the next two checks would
        // notice.
        QTest::qWait(20);
        QVERIFY(!run.engine.finished());
        QVERIFY(run.port.sent.isEmpty()); // nothing goes out inside an upload
        // The fake port keeps the upload open until this call. An empty failure means that the
        // bytes went out.
        run.port.endSend(failure);
        QTRY_VERIFY(run.engine.finished());
        QCOMPARE(int(run.engine.results().outcome), outcome);
        // After a cut upload the script is over, so the line behind it must not be sent.
        QCOMPARE(run.port.sent, failure.isEmpty() ? QByteArrayList{"AFTER"} : QByteArrayList{});
        if (!failure.isEmpty())
            QVERIFY2(run.message().contains("t.lua:1: sending p.awl failed: " + failure), qPrintable(run.message()));
    }

    void stopEndsTheScriptAndCancelsItsSend()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("d.bin")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\x01\x02\x03");
        file.close();
        Run run;
        QVERIFY(run.load("step('send', function()\n send_file('d.bin')\nend)\nstep('later', function() end)", nullptr,
                         dir.path()));
        run.engine.start();
        QVERIFY(run.port.sendRunning());
        // stop() has to finish the script before it returns, since no event loop runs between here
        // and the checks.
        run.engine.stop(ScriptOutcome::Stopped, QStringLiteral("stopped by the user"));
        QVERIFY(run.engine.finished());
        QCOMPARE(run.port.cancels, 1);
        QCOMPARE(run.steps(), QStringList{"send=failed"});
        // The part in brackets is built from what the port's cancelSend() returned, "cancelled
        // after 1 of 3 bytes".
        QCOMPARE(run.message(), QStringLiteral("stopped by the user (the send was cancelled after 1 of 3 bytes)"));
        QCOMPARE(int(run.engine.results().outcome), int(ScriptOutcome::Stopped));
    }

    void aFailOnLineCancelsTheRunningUpload()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("p.bas")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("10 PRINT 1\n");
        file.close();
        Run run;
        QVERIFY(run.load("fail_on('^ERROR')\nupload('p.bas')", nullptr, dir.path()));
        run.engine.start();
        run.engine.takeLine("ERROR: memory full");
        QVERIFY(run.engine.finished());
        QCOMPARE(run.port.cancels, 1);
        QVERIFY2(run.message().contains("t.lua:2: line \"ERROR: memory full\""), qPrintable(run.message()));
    }

    void aBreakIsHeldForItsTime()
    {
        Run run;
        QVERIFY(run.load("brk(30)\nsend('AFTER')"));
        run.engine.start();
        // The break is switched on inside start(), and the script is then held: AFTER must not go
        // out until the break has been switched off again.
        QCOMPARE(run.port.breaks, QList<bool>{true});
        QVERIFY(run.port.sent.isEmpty());
        QTRY_VERIFY(run.engine.finished());
        QCOMPARE(run.port.breaks, (QList<bool>{true, false}));
        QCOMPARE(run.port.sent, QByteArrayList{"AFTER"});
    }
};

QTEST_MAIN(TestScriptEngine)
#include "test_script_engine.moc"
