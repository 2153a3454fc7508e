// SPDX-License-Identifier: MIT
// The receive log's log file ("Log-Datei"): every line the receive log gets
// from the moment it is switched on, time stamps included, appended to a file
// as a saved log holds it within a second of its arrival (the window's held
// clock is stepped by that second), fed by a real pseudo-terminal board.

#include <QtTest>

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "FileContent.h"
#include "FileSizeLimit.h"
#include "FormFixture.h"
#include "link/ComSettingsTab.h"
#include "PtyPair.h"
#include "base/Files.h"
#include "widgets/ErrorBox.h"
#include "link/DebugTab.h"
#include "base/Clock.h"
#include "store/LineStore.h"
#include "widgets/TLogView.h"
#include "base/KError.h"

namespace {

// The lines as "Save" writes them.
QByteArray saved(const QStringList &lines)
{
    QByteArray out;
    for (const QString &line : lines)
        out += line.toLatin1() + "\r\n";
    return out;
}

// Whether this process holds the file open.
bool isOpenHere(const QString &path)
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    const QString target = QFileInfo(path).absoluteFilePath();
    for (const QString &fd : fds.entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files))
        if (QFile::symLinkTarget(fds.filePath(fd)) == target)
            return true;
    return false;
}

// A form with the port open and the receive log enabled.
struct LogFixture {
    FormFixture f;
    QTemporaryDir dir;
    DebugTab *tab = nullptr;

    LogFixture()
    {
        tab = f.form->debug;
        if (!f.openPort())
            qFatal("cannot open the board's port");
        tab->CB_RX_en->setChecked(true);
    }
    QString path(const char *name = "rx-log.txt") const { return dir.filePath(QLatin1String(name)); }
    // A second passes: what arrived before is in the file then.
    void aSecondPasses() { f.clock.advance(1000); }
    // The user checks "Log-Datei" and answers the dialog (an empty answer cancels).
    void switchOn(const QString &answer)
    {
        f.ui.fileAnswers << answer;
        tab->CB_RX_Log->click();
    }
};

} // namespace

class RxLogFileTest : public QObject {
    Q_OBJECT
private slots:
    void controlAtStart()
    {
        FormFixture f;
        QCheckBox *box = f.find<QCheckBox>(QStringLiteral("CB_RX_Log"));
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Log-Datei"));
        QVERIFY(!box->isChecked());
        QVERIFY(box->isEnabled());
        // Among the receive log's controls.
        QCOMPARE(box->parentWidget(), f.form->debug->Btn_RX_Save->parentWidget());
        QCOMPARE(qobject_cast<QGroupBox *>(box->parentWidget())->title(), QStringLiteral("Empfangs-Puffer"));
    }

    // Lines and their time stamps reach the file as they arrive, from the
    // moment the box is checked, in the form of "Save".
    void linesAndStampsReachTheFileAsTheyArrive()
    {
        LogFixture c;
        c.tab->CB_RX_TS->setChecked(true);
        c.f.boardSends("before\r");
        c.switchOn(c.path());
        QVERIFY(c.tab->CB_RX_Log->isChecked());
        QCOMPARE(c.f.ui.dialogs.size(), 1);
        const FakeUi::DialogUse &dialog = c.f.ui.dialogs[0];
        QCOMPARE(dialog.kind, TFileDialog::Kind::Save);
        QCOMPARE(dialog.defaultExt, QStringLiteral(".txt"));
        QCOMPARE(dialog.filter, QStringLiteral("Text-Files (*.txt)|*.txt"));
        QVERIFY2(QRegularExpression(QStringLiteral("^RX-Log_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.txt$"))
                     .match(dialog.startName)
                     .hasMatch(),
                 qPrintable(dialog.startName));

        c.f.boardSends("one\r");
        c.aSecondPasses();
        QCOMPARE(contentOf(c.path()), saved(c.tab->Memo_RX->lines().mid(2)));
        c.f.boardSends("two\rthree\r");
        const QStringList log = c.tab->Memo_RX->lines();
        QCOMPARE(log.size(), 8);
        c.aSecondPasses();
        QCOMPARE(contentOf(c.path()), saved(log.mid(2)));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\r\none\r\n")).match(QString::fromLatin1(contentOf(c.path()))).hasMatch());
        QVERIFY(c.f.errors().isEmpty());
        QVERIFY(c.f.ui.messages.isEmpty());
    }

    // "in der Zeile": each line starts with its time stamp, in the log and in
    // the file, received lines and the log's own ("> " + a command sent)
    // alike; unticked, the stamp stands on a line of its own before them.
    void stampInFrontOfTheLine_data()
    {
        QTest::addColumn<bool>("inLine");
        QTest::newRow("in der Zeile") << true;
        QTest::newRow("a line of its own") << false;
    }
    void stampInFrontOfTheLine()
    {
        QFETCH(bool, inLine);
        LogFixture c;
        c.tab->CB_RX_TS->click();
        QCOMPARE(c.tab->CB_RX_TS_Inline->text(), QStringLiteral("in der Zeile"));
        QVERIFY(!c.tab->CB_RX_TS_Inline->isChecked());
        if (inLine)
            c.tab->CB_RX_TS_Inline->click();
        c.tab->CB_TX_in_RX->click();
        c.switchOn(c.path());
        c.f.clock.advance(1234);
        const QString stamp = QString::fromLatin1(LineStore::formatTimeStamp(Clock::current().msecsSinceMidnight()));
        c.tab->Btn_Send->click();
        c.f.boardSends("ERROR: unknown command\r");
        const QStringList expected = inLine ? QStringList{stamp + QStringLiteral(" > HELP"),
                                                          stamp + QStringLiteral(" ERROR: unknown command")}
                                            : QStringList{stamp, QStringLiteral("> HELP"), stamp,
                                                          QStringLiteral("ERROR: unknown command")};
        QCOMPARE(c.tab->Memo_RX->lines(), expected);
        c.aSecondPasses();
        QCOMPARE(contentOf(c.path()), saved(expected));
    }

    // An existing file keeps what it holds; nobody asks to replace it.
    void appendsToAnExistingFile()
    {
        LogFixture c;
        QFile old(c.path());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("yesterday\r\n");
        old.close();
        c.f.form->comSettings->CB_AskOverwrite->click(); // nothing is replaced: not asked either
        c.switchOn(c.path());
        QVERIFY(c.f.ui.questions.isEmpty());
        c.f.boardSends("today\r");
        c.aSecondPasses();
        QCOMPARE(contentOf(c.path()), QByteArray("yesterday\r\ntoday\r\n"));
        QVERIFY(c.f.ui.messages.isEmpty());
    }

    void clearEmptiesTheLogNotTheFile()
    {
        LogFixture c;
        c.switchOn(c.path());
        c.f.boardSends("a\rb\r");
        c.tab->Btn_RX_CLR->click();
        QCOMPARE(c.tab->Memo_RX->count(), 0);
        c.f.boardSends("c\r");
        QCOMPARE(c.tab->Memo_RX->lines(), QStringList{"c"});
        c.aSecondPasses();
        QCOMPARE(contentOf(c.path()), QByteArray("a\r\nb\r\nc\r\n"));
    }

    // Unchecking writes what is pending and closes the file; the lines after
    // it stay in the log only. Checking again asks for a file again.
    void uncheckingClosesTheFile()
    {
        LogFixture c;
        c.switchOn(c.path());
        c.f.boardSends("in\r");
        QVERIFY(isOpenHere(c.path()));
        c.tab->CB_RX_Log->click();
        QVERIFY(!c.tab->CB_RX_Log->isChecked());
        QVERIFY(!isOpenHere(c.path()));
        QCOMPARE(contentOf(c.path()), QByteArray("in\r\n"));
        c.f.boardSends("out\r");
        c.aSecondPasses();
        QCOMPARE(contentOf(c.path()), QByteArray("in\r\n"));
        QCOMPARE(c.tab->Memo_RX->lines(), (QStringList{"in", "out"}));

        c.switchOn(c.path("second.txt"));
        QCOMPARE(c.f.ui.dialogs.size(), 2);
        c.f.boardSends("again\r");
        c.aSecondPasses();
        QCOMPARE(contentOf(c.path("second.txt")), QByteArray("again\r\n"));
    }

    // Closing the program writes what is still pending.
    void pendingLinesReachTheFileWhenTheProgramEnds()
    {
        LogFixture c;
        c.switchOn(c.path());
        c.f.boardSends("last words\r");
        c.f.form.reset();
        QCOMPARE(contentOf(c.path()), QByteArray("last words\r\n"));
    }

    // Cancelling leaves the box unchecked, writes nothing, and the dialog
    // keeps the name chosen last for the next use; the log file's dialog
    // starts in that name's folder.
    void cancelLeavesTheBoxUnchecked()
    {
        LogFixture c;
        c.f.boardSends("a\r");
        c.f.ui.fileAnswers << c.path("saved.txt");
        c.tab->Btn_RX_Save->click();
        c.f.waitForSaves();
        c.switchOn(QString());
        QVERIFY(!c.tab->CB_RX_Log->isChecked());
        c.f.boardSends("b\r");
        c.tab->Btn_RX_Save->click(); // cancelled as well: shows the name the dialog starts with
        QCOMPARE(c.f.ui.dialogs.size(), 3);
        QCOMPARE(QFileInfo(c.f.ui.dialogs[1].startName).absolutePath(), QFileInfo(c.path()).absolutePath());
        QCOMPARE(c.f.ui.dialogs[2].startName, c.path("saved.txt"));
        QCOMPARE(QDir(c.dir.path()).entryList(QDir::Files), QStringList{"saved.txt"});
        QVERIFY(c.f.errors().isEmpty());
    }

    // A disk that is full: one box with the file error, the box unchecks, and
    // the log keeps every line, also those that came after.
    void writeFailureShowsOneBoxAndUnchecks()
    {
        LogFixture c;
        c.switchOn(QStringLiteral("/dev/full"));
        QVERIFY(c.tab->CB_RX_Log->isChecked());
        c.f.boardSends("lost to the file\r");
        c.aSecondPasses();
        QVERIFY(!c.tab->CB_RX_Log->isChecked());
        QTRY_COMPARE(c.f.ui.errorTexts(), QStringList{"Stream-Schreibfehler."});
        QCOMPARE(c.f.ui.errors[0].detail, QStringLiteral("/dev/full: ") + systemReason(ENOSPC));
        for (int i = 0; i < 5; ++i)
            c.f.boardSends("more\r");
        c.aSecondPasses();
        QCOMPARE(c.f.errors(), QStringList{"Stream-Schreibfehler."});
        QCOMPARE(c.tab->Memo_RX->count(), 6);
        QCOMPARE(c.tab->Memo_RX->line(0), QStringLiteral("lost to the file"));
    }

    // The log file, or the folder it is in, goes away while it is written
    // (or another file takes its place): the next lines tell so in one box
    // with the path and the reason, and "Log-Datei" unchecks.
    void aFileThatGoesAwayIsTold_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder removed") << "folder" << systemReason(ENOENT);
        QTest::newRow("file removed") << "file" << systemReason(ENOENT);
        QTest::newRow("file renamed") << "renamed" << systemReason(ENOENT);
        QTest::newRow("another file in its place") << "replaced" << QString::fromUtf8("An ihrer Stelle steht eine andere Datei.");
    }
    void aFileThatGoesAwayIsTold()
    {
        QFETCH(QString, how);
        QFETCH(QString, reason);
        LogFixture c;
        QVERIFY(QDir(c.dir.path()).mkdir(QStringLiteral("logs")));
        const QString path = c.dir.filePath(QStringLiteral("logs/rx.txt"));
        c.switchOn(path);
        QVERIFY(c.tab->CB_RX_Log->isChecked());
        c.f.boardSends("kept\r");
        c.aSecondPasses();
        QCOMPARE(contentOf(path), QByteArray("kept\r\n"));
        if (how == QLatin1String("folder"))
            QVERIFY(QDir(c.dir.filePath(QStringLiteral("logs"))).removeRecursively());
        else if (how == QLatin1String("file"))
            QVERIFY(QFile::remove(path));
        else if (how == QLatin1String("renamed"))
            QVERIFY(QFile::rename(path, c.dir.filePath(QStringLiteral("logs/old.txt"))));
        else // as a log rotation does it
            QVERIFY(QFile::rename(path, c.dir.filePath(QStringLiteral("logs/old.txt"))) && QFile(path).open(QIODevice::WriteOnly));
        c.f.boardSends("goes nowhere\r");
        c.aSecondPasses();
        QVERIFY(!c.tab->CB_RX_Log->isChecked());
        c.f.boardSends("more\r");
        c.aSecondPasses();
        QCOMPARE(c.f.errors(), QStringList{"Stream-Schreibfehler."});
        QCOMPARE(c.f.ui.errors[0].detail, path + QStringLiteral(": ") + reason);
        QCOMPARE(c.tab->Memo_RX->lines(), (QStringList{"kept", "goes nowhere", "more"}));
        QVERIFY(!isOpenHere(path));
    }

    // A log rotation renames the file and makes a new one while lines wait
    // to go out: each line is in one of the two files, in order, none torn.
    void aRotationLosesNoLine()
    {
        LogFixture c;
        const QString path = c.path();
        const QString rotated = c.path("rx-log.txt.1");
        c.switchOn(path);
        c.f.boardSends("first\r");
        c.aSecondPasses();
        for (int i = 0; i < 50; ++i)
            c.f.boardSends(QByteArray("waiting ") + QByteArray::number(i) + '\r');
        QTRY_COMPARE(c.tab->Memo_RX->count(), 51);
        QVERIFY(QFile::rename(path, rotated));
        QVERIFY(QFile(path).open(QIODevice::WriteOnly));
        c.aSecondPasses();
        c.f.boardSends("after\r");
        c.aSecondPasses();
        QStringList lines = c.tab->Memo_RX->lines();
        QByteArray inFiles = contentOf(rotated);
        if (c.tab->CB_RX_Log->isChecked()) // still writing: the new file has the rest
            inFiles += contentOf(path);
        else
            lines.removeLast(); // "after" came when the file was told gone
        QCOMPARE(inFiles, saved(lines));
    }

    // A disk that fills while the log is written: the file ends with a whole
    // line, each line before it whole and in order.
    void aFullDiskLeavesWholeLines()
    {
        LogFixture c;
        const QString path = c.path();
        c.switchOn(path);
        FileSizeLimit full(1000);
        QByteArray all;
        for (int i = 0; i < 60; ++i) {
            const QByteArray line = "line " + QByteArray::number(i).rightJustified(12, '0'); // 17 bytes + CR LF
            c.f.boardSends(line + '\r');
            all += line + "\r\n";
        }
        QTRY_COMPARE(c.tab->Memo_RX->count(), 60);
        c.aSecondPasses();
        QVERIFY(!c.tab->CB_RX_Log->isChecked());
        QCOMPARE(c.f.errors(), QStringList{"Stream-Schreibfehler."});
        const QByteArray kept = contentOf(path);
        QVERIFY(!kept.isEmpty());
        QVERIFY2(kept.endsWith("\r\n"), kept.right(30).constData());
        QVERIFY(all.startsWith(kept));
    }

    // A file that cannot be had: its box, the box unchecked, the log goes on.
    void fileThatCannotBeOpened_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message"); // %1: the full path
        QTest::newRow("missing folder") << "missing/rx.txt" << QString::fromUtf8("Datei \"%1\" kann nicht erstellt werden. ");
        QTest::newRow("a folder") << "folder" << QString::fromUtf8("Datei %1 kann nicht geöffnet werden. ");
    }
    void fileThatCannotBeOpened()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        LogFixture c;
        QVERIFY(QDir(c.dir.path()).mkdir(QStringLiteral("folder")));
        const QString path = c.dir.filePath(name);
        c.switchOn(path);
        QVERIFY(!c.tab->CB_RX_Log->isChecked());
        const QStringList errors = c.f.errors();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].startsWith(message.arg(path)), qPrintable(errors[0]));
        c.f.boardSends("a\r");
        QCOMPARE(c.tab->Memo_RX->lines(), QStringList{"a"});
    }

    // A pipe, a socket or a terminal would hold the window: the open waits
    // for a reader, and a reader that never reads (or a terminal's flow
    // control) stops reception once the buffer is full.
    // Refused at once with the reason; the log goes on and takes more than
    // any pipe holds.
    void pipeOrSocketIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a pipe without a reader") << "pipe";
        QTest::newRow("a pipe whose reader never reads") << "pipe with reader";
        QTest::newRow("a socket") << "socket";
        QTest::newRow("a terminal nobody reads") << "terminal";
    }
    void pipeOrSocketIsRefused()
    {
        QFETCH(QString, kind);
        LogFixture c;
        PtyPair terminal;
        const QString path = kind == QLatin1String("terminal") ? terminal.slavePath() : c.path("target");
        const QByteArray native = QFile::encodeName(path);
        int reader = -1, socket = -1;
        if (kind.startsWith(QLatin1String("pipe"))) {
            QVERIFY(::mkfifo(native.constData(), 0600) == 0);
            if (kind.endsWith(QLatin1String("reader")))
                QVERIFY((reader = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) >= 0);
        } else if (kind == QLatin1String("socket")) {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            QVERIFY(size_t(native.size()) < sizeof address.sun_path);
            std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
            QVERIFY((socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) >= 0);
            QVERIFY(::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
            QVERIFY(::listen(socket, 1) == 0);
        }
        c.switchOn(path);
        QVERIFY(!c.tab->CB_RX_Log->isChecked());
        QCOMPARE(c.f.errors(), QStringList{errorBoxText(FileMessages::cannotOpen(path, FileMessages::writesCanWait()))});
        char byte;
        if (reader >= 0) // no writer holds the pipe
            QCOMPARE(::read(reader, &byte, 1), ssize_t(0));
        else if (kind != QLatin1String("terminal")) // the pair keeps its terminal open itself
            QVERIFY(!isOpenHere(path));
        QByteArray lines;
        for (int i = 0; i < 300; ++i)
            lines += QByteArray(1000, 'p') + '\r';
        c.f.boardSends(lines);
        c.aSecondPasses();
        QCOMPARE(c.tab->Memo_RX->count(), 300);
        QCOMPARE(c.f.errors().size(), 1);
        for (int fd : {reader, socket})
            if (fd >= 0)
                ::close(fd);
    }
};

QTEST_MAIN(RxLogFileTest)
#include "test_rx_log_file.moc"
