// SPDX-License-Identifier: MIT
// The programs started from a shell: answers and refusals of the command line
// come before the window system, so they need no display, and a wrong command
// line ends with status 2 and a message on standard error.

#include <QtTest>

#include <QProcess>

namespace {

// KESTREL_BUILD_DIR is the root of the build tree. Unset, it reads as empty and the path begins at
// the file system root, where the start normally fails and waitForFinished() returns false. Any
// name other than kestrel-board gives the terminal.
QString program(const QString &name)
{
    const QString build = qEnvironmentVariable("KESTREL_BUILD_DIR");
    return name == QLatin1String("kestrel-board") ? build + QStringLiteral("/tools/kestrel-board/kestrel-board")
                                                  : build + QStringLiteral("/kestrel-terminal");
}

// An environment without any display: the window system could not start.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Overrides a platform the test run may have set, such as offscreen, which would start without
    // a display and hide a program that answers too late.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
}

} // namespace

// Starts the built programs as child processes and judges exit code, standard output and standard
// error. The table rows run without a display, so an answer that waited for the window system
// would end in an abort; the last slot gives the toolkit a platform instead.
class ProgramStartTest : public QObject {
    Q_OBJECT
private slots:
    void answersWithoutDisplay_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        // out and err are fragments to be found in the streams; an empty one demands an empty
        // stream.
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        const QString hint = "Try 'kestrel-terminal --help' for more information.";
        QTest::newRow("version") << "kestrel-terminal" << QStringList{"--version"} << 0 << "kestrel-terminal 1.8\n" << "";
        QTest::newRow("help") << "kestrel-terminal" << QStringList{"--help"} << 0 << "--port <path>" << "";
        QTest::newRow("bad rate") << "kestrel-terminal" << QStringList{"--port", "/dev/ttyACM0", "--baud", "fast"} << 2 << ""
                                  << "kestrel-terminal: --baud takes a positive whole number such as 115200, not 'fast'\n"
                                         + hint;
        QTest::newRow("negative rate") << "kestrel-terminal" << QStringList{"--baud=-1", "--port", "p"} << 2 << ""
                                       << "not '-1'";
        QTest::newRow("missing port") << "kestrel-terminal" << QStringList{"--port"} << 2 << ""
                                      << "kestrel-terminal: Missing value after '--port'.";
        QTest::newRow("unknown option") << "kestrel-terminal" << QStringList{"--bogus"} << 2 << ""
                                        << "kestrel-terminal: Unknown option 'bogus'.\n" + hint;
        QTest::newRow("board version") << "kestrel-board" << QStringList{"--version"} << 0 << "kestrel-board 1.8\n" << "";
    }
    void answersWithoutDisplay()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess process;
        process.setProcessEnvironment(withoutDisplay());
        process.start(program(name), arguments);
        QVERIFY2(process.waitForFinished(30000), qPrintable(process.errorString()));
        const QString stdOut = QString::fromLocal8Bit(process.readAllStandardOutput());
        const QString stdErr = QString::fromLocal8Bit(process.readAllStandardError());
        // Checked before the exit code, which means something only after a normal exit; a missing
        // display would end the program by abort.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(process.exitCode() == status, qPrintable(stdErr));
        QVERIFY2(stdOut.contains(out), qPrintable(stdOut));
        QVERIFY2(stdErr.contains(err), qPrintable(stdErr));
        // Any text contains the empty string, so the check above passes whatever was printed when
        // nothing is expected; in the version row it is this comparison that catches a stray
        // warning.
        if (err.isEmpty())
            QCOMPARE(stdErr, QString());
        if (out.isEmpty())
            QCOMPARE(stdOut, QString());
    }

    // Once the toolkit has taken its own options, what is left is judged.
    void refusesAnUnknownOption()
    {
        QProcess process;
        // This child inherits the test's environment, and the offscreen platform lets the toolkit
        // start without a display.
        process.start(program("kestrel-terminal"), {"-platform", "offscreen", "--bogus"});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardError().contains("kestrel-terminal: Unknown option 'bogus'."));
    }
};

// Only a QCoreApplication is created, so the test itself runs without a display too.
QTEST_GUILESS_MAIN(ProgramStartTest)
#include "test_program_start.moc"
