// SPDX-License-Identifier: MIT
// kestrel-terminal --run as CI starts it, without a display: the example
// board check passes on the demo board and on a board program, the example
// that fails says where and why in its JUnit report, and every other end
// has its exit status and message.
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include "BoardProgram.h"
#include "JUnitCheck.h"

namespace {

// Starts the built kestrel-terminal as a child process and judges it from outside, by exit status,
// stdout, stderr and the files it writes. runProgram() covers the runs that need no interference,
// while the lost-port test drives its own QProcess because it has to act while the script waits.
// Scripts come from the examples directory, found relative to this source file, or are written
// into a temporary directory for one test. Reports are read back as XML and, where xmllint is
// installed, also checked against the schema. KESTREL_BUILD_DIR must name the directory that holds
// the program.
QString examples() { return QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/../../examples/scripts"); }

// A status of -1 means the run did not finish in time or did not start, and -2 that it crashed.
// Neither can be mistaken for one of the exit statuses the tests expect, which are 0 to 4.
struct Ended {
    int status = -1;
    QString out, err;
};

// Runs the program with no display at all: no DISPLAY, no Wayland, no
// platform plugin chosen.
Ended runProgram(const QStringList &arguments, int waitMs = 60000)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM has to go as well: a CI machine that sets it to an offscreen plugin would
    // hide a program that needs a display for --run.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("KESTREL_BUILD_DIR") + QStringLiteral("/kestrel-terminal"), arguments);
    Ended e;
    // Returning here leaves status at -1 and both texts empty. The QProcess destructor then kills
    // a child that is still running.
    if (!p.waitForFinished(waitMs))
        return e;
    e.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    e.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    e.err = QString::fromLocal8Bit(p.readAllStandardError());
    return e;
}

// A file that cannot be opened reads as empty, so a report that was not written shows up in the
// caller's checks on its contents.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file is closed, and so flushed, when f goes out of scope, before the caller can hand the
// path to the program. The directory must outlive the run, since QTemporaryDir deletes its
// contents when it is destroyed.
QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &text)
{
    QFile f(dir.filePath(name));
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
    return f.fileName();
}

// Each element's text of that name, in order, and the first one's attribute.
QStringList texts(const QByteArray &xml, const QString &name, const QString &attribute = {}, QString *value = nullptr)
{
    QStringList out;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == name) {
            // The attribute is taken before readElementText(), which moves the reader on to the
            // end tag, where the start tag's attributes are gone. When no element matches, *value
            // keeps what it held.
            if (value && out.isEmpty())
                *value = reader.attributes().value(attribute).toString();
            out << reader.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    return out;
}

} // namespace

class TestHeadlessRun : public QObject {
    Q_OBJECT
private slots:
    // A skip in initTestCase() skips the whole class, including the rows that need just the demo
    // board or no board.
    void initTestCase()
    {
        const QString why = BoardProgram::unavailable();
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
    }

    void theBoardCheckPasses_data()
    {
        QTest::addColumn<bool>("demo");
        QTest::newRow("demo board") << true;
        QTest::newRow("board program") << false;
    }
    void theBoardCheckPasses()
    {
        QFETCH(bool, demo);
        // Declared outside the if so that the board program lives until the test ends. It stays
        // null for the demo board, whose port is simply called "demo".
        std::unique_ptr<BoardProgram> board;
        if (!demo) {
            board = std::make_unique<BoardProgram>();
            QVERIFY2(!board->path().isEmpty(), "the board program printed no path");
        }
        QTemporaryDir dir;
        const QString junit = dir.filePath(QStringLiteral("report.xml"));
        const Ended e = runProgram({QStringLiteral("--run"), examples() + QStringLiteral("/board_check.lua"),
                                    QStringLiteral("--port"), demo ? QStringLiteral("demo") : board->path(),
                                    QStringLiteral("--junit"), junit, QStringLiteral("--timeout"), QStringLiteral("60")});
        QVERIFY2(e.status == 0, qPrintable(e.out + e.err));
        // Counting "\nPASS " misses a PASS on the very first line, which has no line break before
        // it, so that one is added separately. "PASS a\nPASS b\n" gives 1 + 1 = 2.
        QCOMPARE(e.out.count(QStringLiteral("\nPASS ")) + int(e.out.startsWith(QStringLiteral("PASS "))), 5);
        QVERIFY2(e.out.contains(QStringLiteral("board_check.lua: 5 steps, 0 failed")), qPrintable(e.out));
        const QByteArray xml = readAll(junit);
        // The count comes before the check for failures, because an empty or unreadable report
        // would have no failure element either.
        QCOMPARE(texts(xml, QStringLiteral("testcase")).size(), 5);
        QVERIFY(texts(xml, QStringLiteral("failure")).isEmpty());
        if (xmllintAvailable()) {
            const QString problems = junitProblems(xml);
            QVERIFY2(problems.isEmpty(), qPrintable(problems));
        }
    }

    void theFailingExampleSaysWhereAndWhy()
    {
        QTemporaryDir dir;
        const QString junit = dir.filePath(QStringLiteral("report.xml"));
        const QString log = dir.filePath(QStringLiteral("transcript.txt"));
        const Ended e = runProgram({QStringLiteral("--run"), examples() + QStringLiteral("/fails_on_purpose.lua"),
                                    QStringLiteral("--port"), QStringLiteral("demo"), QStringLiteral("--junit"), junit,
                                    QStringLiteral("--log"), log});
        QCOMPARE(e.status, 1);
        // The 14 is the line of the wait in fails_on_purpose.lua, so adding or removing lines
        // above it there means changing the number here.
        const QString reason = QStringLiteral("fails_on_purpose.lua:14: timed out after 500 ms waiting for \"^GPIO_RD_B04=1\"");
        QVERIFY2(e.out.contains(QStringLiteral("PASS HELP answers")), qPrintable(e.out));
        // The text stops at the bracket because the step's time follows it and differs from run to
        // run.
        QVERIFY2(e.out.contains(QStringLiteral("FAIL a pin set low reads high (")) && e.out.contains(reason),
                 qPrintable(e.out));
        const QByteArray xml = readAll(junit);
        QString message;
        const QStringList failures = texts(xml, QStringLiteral("failure"), QStringLiteral("message"), &message);
        QCOMPARE(failures.size(), 1);
        QCOMPARE(message, reason);
        QVERIFY(failures[0].contains(QStringLiteral("pattern: \"^GPIO_RD_B04=1\"\ntimeout: 500 ms\n")));
        // the last lines received end with the pin's answer
        QVERIFY2(failures[0].endsWith(QStringLiteral("\n  OK\n  OK\n  GPIO_RD_B04=0\n")), qPrintable(failures[0]));
        const QStringList out = texts(xml, QStringLiteral("system-out"));
        QCOMPARE(out.size(), 1);
        // The time is padded with blanks on the left, hence " +" after the bracket. The two lines
        // must follow each other directly: ">" marks what was sent and "<" what was received.
        const QRegularExpression sentThenAnswer(QStringLiteral("\\[ +\\d+\\.\\d{3}\\] > GPIO_RD_B04\n\\[ +\\d+\\.\\d{3}\\] < GPIO_RD_B04=0\n"));
        QVERIFY2(sentThenAnswer.match(out[0]).hasMatch(), qPrintable(out[0]));
        // The --log file and the report's system-out must carry the same transcript, character for
        // character.
        QCOMPARE(QString::fromUtf8(readAll(log)), out[0]);
        if (xmllintAvailable()) {
            const QString problems = junitProblems(xml);
            QVERIFY2(problems.isEmpty(), qPrintable(problems));
        }
    }

    void aPortLostMidScript()
    {
        auto board = std::make_unique<BoardProgram>();
        QVERIFY(!board->path().isEmpty());
        QTemporaryDir dir;
        const QString script = write(dir, QStringLiteral("s.lua"),
                                     "step('lost', function()\n  send('HELP')\n  expect('commands:')\n  log('waiting')\n"
                                     "  expect('never', 20000)\nend)\n"
                                     "step('later', function() end)\n");
        QProcess p;
        p.start(qEnvironmentVariable("KESTREL_BUILD_DIR") + QStringLiteral("/kestrel-terminal"),
                {QStringLiteral("--run"), script, QStringLiteral("--port"), board->path()});
        QVERIFY(p.waitForStarted());
        QByteArray said;
        // The output arrives in pieces, so it is gathered until the script's log line is there.
        // Taking the board away earlier could hit the first wait or the opening of the port
        // instead. The loop also ends when nothing more comes for 10 s or the program exits.
        while (!said.contains("  waiting\n") && p.waitForReadyRead(10000))
            said += p.readAllStandardOutput();
        QVERIFY2(said.contains("  waiting\n"), said.constData());
        board.reset(); // the board goes away while the script waits
        QVERIFY(p.waitForFinished(10000));
        // What the loop above read is no longer in the process's buffer, so the two parts are
        // joined.
        const QString out = QString::fromLocal8Bit(said + p.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QCOMPARE(p.exitCode(), 3);
        QVERIFY2(out.contains(QStringLiteral("FAIL lost (")) && out.contains(QStringLiteral("s.lua:5: the port was lost: ")),
                 qPrintable(out + err));
        // The second step needs no port and would pass if it ran, so its absence shows that a lost
        // port ends the script rather than just the step.
        QVERIFY(!out.contains(QStringLiteral("later")));
    }

    // The statuses form a contract with CI: 1 for a failed step, 2 for a script error or wrong
    // options, 3 for a port that fails and 4 for a run over --timeout.
    void everyOtherEndHasItsStatus_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QStringList>("options"); // after --run FILE
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said"); // on stdout or stderr
        const QStringList demo{"--port", "demo"};
        QTest::newRow("a syntax error") << QByteArray("step('x', function()\n  send('HELP'\nend)\n") << demo << 2
                                        << QStringLiteral("s.lua:3: ')' expected (to close '(' at line 2)");
        QTest::newRow("an unknown function") << QByteArray("send('HELP')\nfrobnicate(1)\n") << demo << 2
                                             << QStringLiteral("s.lua:2: attempt to call a nil value (global 'frobnicate')");
        QTest::newRow("a bad pattern") << QByteArray("send('HELP')\nexpect('x(', 50)\n") << demo << 2
                                       << QStringLiteral("s.lua:2: bad pattern \"x(\": unfinished capture");
        // The time is matched up to "1.0", as its further digits vary from run to run.
        QTest::newRow("a runaway loop, then the next step")
            << QByteArray("step('spin', function()\n  local i = 0\n  while true do i = i + 1 end\nend)\n"
                          "step('after', function() send('HELP') expect('commands:') end)\n")
            << demo << 1 << QStringLiteral("FAIL spin (1.0");
        QTest::newRow("a port that cannot be opened") << QByteArray("send('HELP')\n")
                                                      << QStringList{"--port", "/dev/kestrel-no-such-port"} << 3
                                                      << QStringLiteral("cannot open /dev/kestrel-no-such-port");
        // --timeout counts in seconds, and its message names the script without a line.
        QTest::newRow("--timeout") << QByteArray("sleep(5000)\n") << (demo + QStringList{"--timeout", "1"}) << 4
                                   << QStringLiteral("s.lua: the run took longer than --timeout 1 s");
        QTest::newRow("--run without --port") << QByteArray("send('HELP')\n") << QStringList{} << 2
                                              << QStringLiteral("--run needs --port");
        QTest::newRow("--junit without --run") << QByteArray() << QStringList{"--junit", "x.xml"} << 2
                                               << QStringLiteral("--junit belongs to --run");
    }
    void everyOtherEndHasItsStatus()
    {
        QFETCH(QByteArray, script);
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(QString, said);
        QTemporaryDir dir;
        QStringList arguments;
        // An empty script stands for a call without --run, which the "--junit without --run" row
        // needs.
        if (!script.isEmpty())
            arguments << QStringLiteral("--run") << write(dir, QStringLiteral("s.lua"), script);
        const Ended e = runProgram(arguments + options);
        QVERIFY2(e.status == status, qPrintable(QString::number(e.status) + e.out + e.err));
        // Both streams are searched together, so a row need not say which one carries its message.
        QVERIFY2((e.out + e.err).contains(said), qPrintable(e.out + e.err));
        // The QByteArray makes this a comparison of the text and not of two char pointers. The tag
        // must match the row's name exactly, so renaming the row means changing it here too.
        if (QTest::currentDataTag() == QByteArray("a runaway loop, then the next step")) {
            QVERIFY2(e.out.contains(QStringLiteral("s.lua:3: the script ran for more than 1000 ms without waiting")),
                     qPrintable(e.out));
            QVERIFY(e.out.contains(QStringLiteral("PASS after")));
        }
    }
};

// The test itself needs no GUI application object either, so it starts on the same machine without
// a display.
QTEST_GUILESS_MAIN(TestHeadlessRun)
#include "test_headless_run.moc"
