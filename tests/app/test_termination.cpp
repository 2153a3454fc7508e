// SPDX-License-Identifier: MIT
// SIGTERM, SIGINT and SIGHUP end the program as closing its window does:
// exit status 0, the port closed, every line the log file got on its way to
// the disk. A second signal while the program is ending ends it at once.
// What fails on the way out (settings that cannot be written, the log
// file's last lines) is told, in the error box after a close and on
// standard error after a signal, and the exit status says it; after the box
// the program ends.
//
// The program itself is started for the exit status. For what only a user
// can set up (the log file ticked), this test starts itself once more as a
// child that holds the main window as a user left it, with the program's
// handling of the signals, and the test signals that child from outside.

#include <QtTest>

#include <QElapsedTimer>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <memory>
#include <thread>
#include <unistd.h>

#include "FileContent.h"
#include "FormFixture.h"
#include "app/ExitFailures.h"
#include "link/ComSettingsTab.h"
#include "link/DebugTab.h"
#include "app/SettingsStore.h"
#include "base/TerminationSignals.h"

namespace {

const char *const kChildMode = "KESTREL_TERMINATION_CHILD";

QString program() { return qEnvironmentVariable("KESTREL_BUILD_DIR") + QStringLiteral("/kestrel-terminal"); }

// Whether process pid has the device at path open.
bool holdsOpen(qint64 pid, const QString &path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System))
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == target)
            return true;
    return false;
}

bool writePreviousFile(const QString &path)
{
    QFile old(path);
    return old.open(QIODevice::WriteOnly) && old.write("the previous file\r\n") > 0;
}

// A file where the settings' folder belongs: they cannot be written there.
bool blockFolder(const QString &folder)
{
    QFile blocker(folder);
    return blocker.open(QIODevice::WriteOnly);
}

QByteArray lineNo(int i) { return "line " + QByteArray::number(i).rightJustified(4, '0'); }

// What the board sent before the save.
QByteArray filled()
{
    QByteArray fill;
    for (int i = 0; fill.size() < 4 * 1000 * 1000; ++i)
        fill += "fill " + QByteArray::number(i).rightJustified(7, '0') + '\r';
    return fill;
}

// The window's ending wired as the program wires it: the event loop ends
// when the window says it has ended, with its status.
void endAsTheProgramDoes(FormFixture &f)
{
    QApplication::setQuitOnLastWindowClosed(false);
    f.form->setOnEnded([](int status) { QCoreApplication::exit(status); });
}

// The child for a save: a receive log of some megabytes, "Save" clicked, and
// the window held still until the parent has sent its signal.
int runSavingChild(QApplication &app, FormFixture &f)
{
    if (!f.openPort())
        return 3;
    f.form->debug->CB_RX_en->click();
    f.boardSends(filled());
    f.ui.fileAnswers << qEnvironmentVariable("KESTREL_CHILD_LOG");
    f.form->debug->Btn_RX_Save->click();
    const TerminationSignals ending([&f](int) { f.form->endProgram(); });
    std::fputs("saving\n", stdout);
    std::fflush(stdout);
    char go[8];
    if (!std::fgets(go, sizeof go, stdin))
        return 6;
    return app.exec();
}

// The child for a close: "Einstellungen merken" checked where the settings
// cannot be written, and the window closed as its close button does; the
// program's ending wired as the program wires it. What the error box showed
// goes to standard output.
int runClosingChild(QApplication &app)
{
    FormFixture f(FormFixture::Time::System, AppContext::Demo::NotOffered,
                  qEnvironmentVariable("KESTREL_CHILD_SETTINGS"));
    endAsTheProgramDoes(f);
    f.form->comSettings->CB_Remember->click();
    QTimer::singleShot(0, f.form.get(), [&f] { f.form->windowHandle()->close(); });
    const int status = app.exec();
    for (const FakeUi::Box &box : f.ui.errors)
        std::printf("box: %s\n", qPrintable(box.text));
    return status;
}

// The child: the main window with the port given in the environment open and
// the receive log written to a log file, as a user sets it up; then the
// program's own ending on the signals.
int runChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QByteArray mode = qgetenv(kChildMode);
    if (mode == "closing")
        return runClosingChild(app);
    // With the clock held the log file is not flushed on its own: what comes
    // goes out only at the end.
    FormFixture f(mode == "log-held" ? FormFixture::Time::Held : FormFixture::Time::System);
    endAsTheProgramDoes(f);
    if (mode == "saving")
        return runSavingChild(app, f);
    if (!f.openPortAt(qEnvironmentVariable("KESTREL_CHILD_PORT")))
        return 3;
    DebugTab &debug = *f.form->debug;
    debug.CB_RX_en->click();
    f.ui.fileAnswers << qEnvironmentVariable("KESTREL_CHILD_LOG");
    debug.CB_RX_Log->click();
    if (!debug.CB_RX_Log->isChecked())
        return 4;
    if (mode == "slow-end") // something on the way out takes long
        QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { std::this_thread::sleep_for(std::chrono::seconds(30)); });
    const TerminationSignals ending([&f](int) { f.form->endProgram(); });
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    const int status = app.exec();
    return f.ui.errors.isEmpty() ? status : 5;
}

// Whether the program reads everything written to the board within 30 s,
// measured on the steady clock (a loaded machine may take its time).
bool readAll(const PtyPair &board)
{
    QElapsedTimer waited;
    waited.start();
    while (board.unread() != 0 && waited.elapsed() < 30000)
        QTest::qWait(20);
    return board.unread() == 0;
}

class Child {
public:
    Child(const QByteArray &mode, const QString &port, const QString &log, const QString &settings = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildMode), QString::fromLatin1(mode));
        env.insert(QStringLiteral("KESTREL_CHILD_PORT"), port);
        env.insert(QStringLiteral("KESTREL_CHILD_LOG"), log);
        env.insert(QStringLiteral("KESTREL_CHILD_SETTINGS"), settings);
        process.setProcessEnvironment(env);
        process.start(QCoreApplication::applicationFilePath(), {});
    }
    bool says(const QByteArray &word)
    {
        while (!process.canReadLine())
            if (!process.waitForReadyRead(60000))
                return false;
        return process.readLine() == word + '\n';
    }
    bool ready() { return says("ready"); }
    void signal(int number) { ::kill(pid_t(process.processId()), number); }
    QProcess process;
};

} // namespace

class TerminationTest : public QObject {
    Q_OBJECT
private slots:
    void theProgramEndsWithStatusZero_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void theProgramEndsWithStatusZero()
    {
        QFETCH(int, signal);
        PtyPair board;
        QProcess process;
        process.start(program(), {"-platform", "offscreen", "--port", board.slavePath()});
        QVERIFY(process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(holdsOpen(process.processId(), board.slavePath()), 30000);
        ::kill(pid_t(process.processId()), signal);
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }

    // A logout in the middle of a stream: every line the program read is in
    // the log file, also those of the last half second.
    void theLogFileGetsEveryLine()
    {
        PtyPair board;
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("rx.txt"));
        Child child("log-file", board.slavePath(), log);
        QVERIFY(child.ready());
        QByteArray expected;
        for (int i = 0; i < 150; ++i) { // 100 lines a second
            board.write(lineNo(i) + '\r');
            expected += lineNo(i) + "\r\n";
            QThread::msleep(10);
        }
        QVERIFY(readAll(board)); // the program has read them all
        child.signal(SIGTERM);
        QVERIFY(child.process.waitForFinished(30000));
        QCOMPARE(child.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.process.exitCode(), 0);
        QCOMPARE(contentOf(log), expected);
    }

    // A signal in the middle of a save: the save is finished on the way out,
    // so the file holds the whole log, never a part of it.
    void aSaveRunningAtTheSignalIsFinished()
    {
        QTemporaryDir dir;
        const QString saved = dir.filePath(QStringLiteral("rx.txt"));
        QVERIFY(writePreviousFile(saved));
        Child child("saving", QString(), saved);
        QVERIFY(child.says("saving"));
        child.signal(SIGTERM);
        child.process.write("go\n");
        QVERIFY(child.process.waitForFinished(60000));
        QCOMPARE(child.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.process.exitCode(), 0);
        QVERIFY(contentOf(saved) == QByteArray(filled()).replace('\r', "\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"rx.txt"});
    }

    // "Save" into a pipe whose reader never reads: nothing is left that the
    // way out would wait for, and the program ends at the signal.
    void aSaveIntoAStalledPipeDoesNotHoldTheEnd()
    {
        QTemporaryDir dir;
        const QString pipe = dir.filePath(QStringLiteral("pipe"));
        const QByteArray native = QFile::encodeName(pipe);
        QVERIFY(::mkfifo(native.constData(), 0600) == 0);
        const int reader = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(reader >= 0);
        Child child("saving", QString(), pipe);
        QVERIFY(child.says("saving"));
        child.process.write("go\n");
        child.signal(SIGTERM);
        const bool ended = child.process.waitForFinished(60000);
        ::close(reader);
        QVERIFY(ended);
        QCOMPARE(child.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.process.exitCode(), 0);
    }

    // Killed in the middle of a save (nothing can be finished then): the
    // previous file is as it was.
    void aKillDuringASaveKeepsThePreviousFile()
    {
        QTemporaryDir dir;
        const QString saved = dir.filePath(QStringLiteral("rx.txt"));
        QVERIFY(writePreviousFile(saved));
        Child child("saving", QString(), saved);
        QVERIFY(child.says("saving"));
        child.process.write("go\n");
        QThread::msleep(20); // some slices of the save are written
        child.signal(SIGKILL);
        QVERIFY(child.process.waitForFinished(60000));
        QCOMPARE(contentOf(saved), QByteArray("the previous file\r\n"));
    }

    // Settings that cannot be written when the user closes the window: the
    // error box says so, and after "OK" the program ends, with the status
    // that says it.
    void unwritableSettingsAtCloseShowTheBoxThenTheProgramEnds()
    {
        QTemporaryDir config;
        QVERIFY(blockFolder(config.filePath(QStringLiteral("kestrel-terminal"))));
        Child child("closing", QString(), QString(),
                    config.filePath(QStringLiteral("kestrel-terminal/kestrel-terminal.conf")));
        QVERIFY2(child.process.waitForFinished(30000), "the program goes on without its window");
        QCOMPARE(child.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.process.exitCode(), ExitFailures::kFailedStatus);
        const QByteArray said = child.process.readAllStandardOutput();
        QVERIFY2(said.startsWith("box: Einstellungen nicht gespeichert: ") && said.count("box: ") == 1, said.constData());
    }

    // At a signal nobody may be at the screen: what fails on the way out
    // goes to standard error, and the exit status says it. The settings: the
    // program itself, started with kept settings whose folder is taken away
    // meanwhile. The log file's last lines: it was removed before they went
    // out.
    void failuresAtTheSignalGoToStandardError_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("settings") << "settings";
        QTest::newRow("log file") << "log file";
    }
    void failuresAtTheSignalGoToStandardError()
    {
        QFETCH(QString, what);
        PtyPair board;
        QTemporaryDir dir;
        QProcess *process = nullptr;
        std::unique_ptr<QProcess> program;
        std::unique_ptr<Child> child;
        QString expected;
        if (what == QLatin1String("settings")) {
            const QString folder = dir.filePath(QStringLiteral("kestrel-terminal"));
            QString reason;
            QVERIFY(SettingsStore::write(folder + QStringLiteral("/kestrel-terminal.conf"), KeptSettings{}, &reason));
            program = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
            program->setProcessEnvironment(env);
            program->start(::program(), {"-platform", "offscreen", "--port", board.slavePath()});
            QVERIFY(program->waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(holdsOpen(program->processId(), board.slavePath()), 30000); // started
            QVERIFY(QDir(dir.path()).rename(QStringLiteral("kestrel-terminal"), QStringLiteral("moved")));
            QVERIFY(blockFolder(folder));
            process = program.get();
            expected = QStringLiteral("Einstellungen nicht gespeichert: ");
        } else {
            const QString log = dir.filePath(QStringLiteral("rx.txt"));
            child = std::make_unique<Child>("log-held", board.slavePath(), log);
            QVERIFY(child->ready());
            board.write(lineNo(1) + '\r');
            QVERIFY(readAll(board));
            QTest::qWait(200); // read: in the log file's buffer (or on its way there), not on the disk
            QVERIFY(QFile::remove(log));
            process = &child->process;
            expected = log;
        }
        ::kill(pid_t(process->processId()), SIGTERM);
        QVERIFY(process->waitForFinished(30000));
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->exitCode(), ExitFailures::kFailedStatus);
        const QString said = QString::fromLocal8Bit(process->readAllStandardError());
        QVERIFY2(said.contains(expected), qPrintable(said));
    }

    void aSecondSignalEndsAtOnce()
    {
        PtyPair board;
        QTemporaryDir dir;
        Child child("slow-end", board.slavePath(), dir.filePath(QStringLiteral("rx.txt")));
        QVERIFY(child.ready());
        child.signal(SIGTERM);
        QThread::msleep(500); // on its way out
        QCOMPARE(child.process.state(), QProcess::Running);
        QElapsedTimer clock;
        clock.start();
        child.signal(SIGINT);
        QVERIFY(child.process.waitForFinished(30000));
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(child.process.exitStatus(), QProcess::CrashExit); // ended by the signal
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(kChildMode))
        return runChild(argc, argv);
    QApplication app(argc, argv);
    TerminationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_termination.moc"
