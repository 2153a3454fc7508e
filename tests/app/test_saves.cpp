// SPDX-License-Identifier: MIT
// Saves that cannot destroy: every save (the receive log, the capture as text
// and as binary, the program, the console's log) writes a new file that takes
// the old one's place only when it is complete. A save that fails part-way
// says what failed and where, and leaves the previous file as it was.

#include <QtTest>

#include <QCheckBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <optional>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <utility>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include "FileContent.h"
#include "FileSizeLimit.h"
#include "FormFixture.h"
#include "FoldersWithoutRoom.h"
#include "LockedFolder.h"
#include "LossyLine.h"
#include "PtyPair.h"
#include "base/Files.h"
#include "SaveButtons.h"
#include "filexfer/HexListView.h"
#include "filexfer/ReceiveFileTab.h"
#include "link/DebugTab.h"
#include "widgets/SnapshotSave.h"
#include "widgets/TLogView.h"
#include "plc/PlcConsoleTab.h"

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray numbered(const char *what, int i) { return what + QByteArray::number(i).rightJustified(7, '0'); }

// The window with the data the user gives each save before the click.
struct Saving : FormFixture {
    QTemporaryDir dir;
    DebugTab &debug = *form->debug;
    ReceiveFileTab &receive = *form->receiveFile;
    PlcConsoleTab &plc = *form->plc;

    // Receives `lines` numbered lines into every log and the capture; the
    // program box gets a program of as many lines through "Load".
    void fill(int lines)
    {
        QVERIFY(openPort());
        debug.CB_RX_en->click();
        receive.CB_RF_en->click();
        plc.SPS_enable->click();
        QByteArray data;
        for (int i = 0; i < lines; ++i)
            data += "line " + QByteArray::number(i).rightJustified(6, '0') + " of the board\r";
        boardSends(data);
        const QString program = dir.filePath(QStringLiteral("program-in.txt"));
        writeFile(program, QByteArray(data).replace('\r', "\r\n"));
        ui.fileAnswers << program;
        plc.Btn_AWL_Load->click();
    }
    void clickSave(Which which, const QString &path) { ::clickSave(*this, which, path); }
};

} // namespace

class SavesTest : public QObject {
    Q_OBJECT
private slots:
    void everySave_data()
    {
        QTest::addColumn<Which>("which");
        QTest::newRow("receive log") << Which::ReceiveLog;
        QTest::newRow("capture as text") << Which::CaptureText;
        QTest::newRow("capture as binary") << Which::CaptureBinary;
        QTest::newRow("program") << Which::Program;
        QTest::newRow("console log") << Which::ConsoleLog;
    }

    // The disk fills up in the middle of the save.
    void aFailedSaveKeepsThePreviousFile_data() { everySave_data(); }
    void aFailedSaveKeepsThePreviousFile()
    {
        QFETCH(Which, which);
        Saving f;
        f.fill(2000);
        const QString path = f.dir.filePath(QStringLiteral("saved.txt"));
        writeFile(path, "the previous file\r\n");
        const QStringList before = QDir(f.dir.path()).entryList(QDir::Files);
        {
            FileSizeLimit full(4096);
            f.clickSave(which, path);
            f.waitForSaves();
            QTRY_COMPARE(f.ui.errors.size(), 1);
        }
        QCOMPARE(f.ui.errors[0].text, QStringLiteral("Stream-Schreibfehler."));
        QCOMPARE(f.ui.errors[0].detail, path + QStringLiteral(": File too large"));
        QCOMPARE(contentOf(path), QByteArray("the previous file\r\n"));
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), before); // nothing left behind
    }

    // A folder in which no new file can be made: the save is refused at the
    // click with the reason, and the previous file stays whole (it is never
    // overwritten in place, where a kill would leave it half written).
    void aFolderWithoutRoomRefusesTheSave_data()
    {
        QTest::addColumn<Which>("which");
        QTest::addColumn<bool>("immutable");
        const QList<std::pair<const char *, Which>> saves{{"receive log", Which::ReceiveLog},
                                                          {"capture as text", Which::CaptureText},
                                                          {"capture as binary", Which::CaptureBinary},
                                                          {"program", Which::Program},
                                                          {"console log", Which::ConsoleLog}};
        for (const auto &[name, which] : saves) {
            QTest::addRow("%s, no write permission", name) << which << false;
            QTest::addRow("%s, immutable folder", name) << which << true;
        }
    }
    void aFolderWithoutRoomRefusesTheSave()
    {
        QFETCH(Which, which);
        QFETCH(bool, immutable);
        Saving f;
        f.fill(2000);
        const QString path = f.dir.filePath(QStringLiteral("saved.txt"));
        writeFile(path, "the previous file\r\n");
        const QStringList before = QDir(f.dir.path()).entryList(QDir::Files);
        {
            std::optional<ImmutableFolder> fixed;
            std::optional<ReadOnlyFolder> readOnly;
            if (immutable) {
                fixed.emplace(f.dir.path());
                if (!fixed->on())
                    QSKIP("the file system here cannot make a folder immutable (FS_IOC_SETFLAGS)");
            } else {
                readOnly.emplace(f.dir.path(), path);
                if (!readOnly->on())
                    QSKIP("cannot take the folder's write permission from this process");
            }
            f.clickSave(which, path);
            f.waitForSaves();
            QTRY_COMPARE(f.ui.errors.size(), 1);
        }
        const QString text = f.ui.errors[0].text;
        QVERIFY2(text.startsWith(QStringLiteral("Datei \"%1\" kann nicht erstellt werden. ").arg(path)), qPrintable(text));
        QVERIFY2(text.contains(QString::fromUtf8("Im Ordner kann keine neue Datei angelegt werden")), qPrintable(text));
        QCOMPARE(contentOf(path), QByteArray("the previous file\r\n"));
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), before);
    }

    // A pipe or a terminal as target: its reader may never come or never
    // read, and a save into it would never end, nor would the program at its
    // close. Every save refuses it at once with the reason; nothing is left
    // open.
    void aPipeOrTerminalIsRefused_data()
    {
        QTest::addColumn<Which>("which");
        QTest::addColumn<QString>("target");
        const std::pair<const char *, Which> saves[] = {{"receive log", Which::ReceiveLog},
                                                        {"capture as text", Which::CaptureText},
                                                        {"capture as binary", Which::CaptureBinary},
                                                        {"program", Which::Program},
                                                        {"console log", Which::ConsoleLog}};
        for (const auto &[name, which] : saves) {
            QTest::addRow("%s, a pipe without a reader", name) << which << "pipe";
            QTest::addRow("%s, a pipe whose reader never reads", name) << which << "pipe with reader";
            QTest::addRow("%s, a terminal nobody reads", name) << which << "terminal";
        }
    }
    void aPipeOrTerminalIsRefused()
    {
        QFETCH(Which, which);
        QFETCH(QString, target);
        Saving f;
        f.fill(2000);
        PtyPair terminal;
        const bool pipe = target.startsWith(QLatin1String("pipe"));
        const QString path = pipe ? f.dir.filePath(QStringLiteral("pipe")) : terminal.slavePath();
        const QByteArray native = QFile::encodeName(path);
        QVERIFY(!pipe || ::mkfifo(native.constData(), 0600) == 0);
        const bool reader = target.endsWith(QLatin1String("reader"));
        const int readerFd = reader ? ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        QVERIFY(!reader || readerFd >= 0);
        f.clickSave(which, path);
        f.waitForSaves();
        QCOMPARE(f.errors(), QStringList{FileMessages::cannotCreate(path, FileMessages::writesCanWait())});
        if (readerFd >= 0) {
            char byte;
            QCOMPARE(::read(readerFd, &byte, 1), ssize_t(0)); // no writer: nothing was written, nothing holds it
            ::close(readerFd);
        }
        if (!pipe)
            QCOMPARE(terminal.read(0, 10), QByteArray());
    }

    // The folder is made read-only after the click, before the new file
    // takes the old one's place.
    void aFolderMadeReadOnlyKeepsThePreviousFile_data() { everySave_data(); }
    void aFolderMadeReadOnlyKeepsThePreviousFile()
    {
        QFETCH(Which, which);
        Saving f;
        f.fill(2000);
        const QString path = f.dir.filePath(QStringLiteral("saved.txt"));
        writeFile(path, "the previous file\r\n");
        f.clickSave(which, path);
        {
            LockedFolder readOnly(f.dir.path());
            if (!readOnly.failure().isEmpty())
                QSKIP(qPrintable(readOnly.failure()));
            f.waitForSaves();
            QTRY_COMPARE(f.ui.errors.size(), 1);
        }
        QCOMPARE(f.ui.errors[0].text, QStringLiteral("Stream-Schreibfehler."));
        QVERIFY2(f.ui.errors[0].detail.startsWith(path + QStringLiteral(": ")), qPrintable(f.ui.errors[0].detail));
        QCOMPARE(contentOf(path), QByteArray("the previous file\r\n"));
    }

    // The same save with room on the disk replaces the file whole.
    void aSaveReplacesThePreviousFile_data() { everySave_data(); }
    void aSaveReplacesThePreviousFile()
    {
        QFETCH(Which, which);
        Saving f;
        f.fill(2000);
        const QString path = f.dir.filePath(QStringLiteral("saved.txt"));
        writeFile(path, QByteArray(100000, 'x')); // longer than what replaces it
        f.clickSave(which, path);
        QByteArray expected;
        for (int i = 0; i < 2000; ++i) {
            const QByteArray line = "line " + QByteArray::number(i).rightJustified(6, '0') + " of the board";
            expected += which == Which::CaptureBinary ? line + '\r' : line + "\r\n";
        }
        if (which == Which::CaptureText) {
            expected.clear();
            for (const QString &line : f.receive.RFile->lines())
                expected += line.toLatin1() + "\r\n";
        }
        QTRY_COMPARE(contentOf(path), expected);
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), (QStringList{"program-in.txt", "saved.txt"}));
        QVERIFY(f.errors().isEmpty());
    }

    // "Save" and at once "CLR": the file gets what the log or capture held
    // at the click, the log is empty, and what comes next goes into it.
    void clearingDuringASave_data()
    {
        QTest::addColumn<Which>("which");
        QTest::newRow("receive log") << Which::ReceiveLog;
        QTest::newRow("capture as text") << Which::CaptureText;
        QTest::newRow("capture as binary") << Which::CaptureBinary;
        QTest::newRow("console log") << Which::ConsoleLog;
    }
    void clearingDuringASave()
    {
        QFETCH(Which, which);
        Saving f;
        f.fill(0);
        QByteArray fill;
        for (int i = 0; fill.size() < 3 * 1000 * 1000; ++i)
            fill += numbered("fill ", i) + '\r';
        f.boardStreams(fill);
        QTRY_COMPARE_WITH_TIMEOUT(f.receive.rfCapture().size(), qint64(fill.size()), 60000);
        f.pump(50);
        QByteArray expected;
        if (which == Which::CaptureBinary) {
            expected = fill;
        } else if (which == Which::CaptureText) {
            for (const QString &line : f.receive.RFile->lines())
                expected += line.toLatin1() + "\r\n";
        } else {
            expected = QByteArray(fill).replace('\r', "\r\n");
        }
        const QString path = f.dir.filePath(QStringLiteral("saved.txt"));
        f.clickSave(which, path);
        QVERIFY(!f.form->findChildren<SnapshotSave *>().isEmpty()); // still saving
        f.debug.Btn_RX_CLR->click();
        f.receive.Btn_CF_CLR->click();
        f.plc.Btn_SPS_Clr->click();
        f.boardSends("after\r");
        f.waitForSaves();
        QVERIFY(f.errors().isEmpty());
        QVERIFY(contentOf(path) == expected);
        QCOMPARE(f.debug.Memo_RX->lines(), QStringList{"after"});
        QCOMPARE(f.plc.SPS_RX->lines(), QStringList{"after"});
        QCOMPARE(f.receive.rfCapture().bytes(), QByteArray("after\r"));
        QCOMPARE(f.receive.RFile->lines(), QStringList{"0x61,0x66,0x74,0x65,0x72,0x0D,"});
    }

    // While the receive log with its stamps and the capture are saved (as
    // text and as binary), the board goes on sending at 921600 baud without
    // flow control: not a byte is lost, every line reaches the log, and each
    // file holds what its log or capture held at the click.
    void savingLosesNothingOnTheLine()
    {
        FormFixture f;
        QTemporaryDir dir;
        DebugTab &debug = *f.form->debug;
        ReceiveFileTab &receive = *f.form->receiveFile;
        QVERIFY(f.openPort());
        receive.CB_RF_en->click();
        debug.CB_RX_en->click();
        debug.CB_RX_TS->click();
        QByteArray fill;
        for (int i = 0; fill.size() < 12 * 1000 * 1000; ++i)
            fill += numbered("fill ", i) + " the board says hello\r";
        f.boardStreams(fill);
        QTRY_COMPARE_WITH_TIMEOUT(receive.rfCapture().size(), qint64(fill.size()), 60000);
        f.pump(50);
        const int logLines = debug.Memo_RX->count();
        const int listingLines = receive.RFile->count();
        QCOMPARE(logLines, 2 * int(fill.count('\r')));

        QByteArray live;
        constexpr int kLive = 12000; // about 1.4 s of the line
        for (int i = 0; i < kLive; ++i)
            live += numbered("live ", i) + '\r';
        LossyLine line(f.board, live);
        const QString rx = dir.filePath(QStringLiteral("rx.txt"));
        const QString text = dir.filePath(QStringLiteral("capture.txt"));
        const QString binary = dir.filePath(QStringLiteral("capture.bin"));
        f.ui.fileAnswers << rx << text << binary;
        debug.Btn_RX_Save->click();
        receive.RB_FT->click();
        receive.BtnSave->click();
        receive.RB_FB->click();
        receive.BtnSave->click();
        f.waitForSaves();
        QTRY_VERIFY_WITH_TIMEOUT(line.finished(), 60000);
        QTRY_COMPARE(receive.rfCapture().size(), qint64(fill.size() + line.delivered()));
        QCOMPARE(line.dropped(), 0);
        QVERIFY(f.errors().isEmpty());

        // Every live line in the log, in order, each under its stamp.
        QCOMPARE(debug.Memo_RX->count(), logLines + 2 * kLive);
        for (int i = 0; i < kLive; ++i)
            if (debug.Memo_RX->line(logLines + 2 * i + 1) != QString::fromLatin1(numbered("live ", i)))
                QFAIL(qPrintable(QStringLiteral("live line %1 is %2").arg(i).arg(debug.Memo_RX->line(logLines + 2 * i + 1))));

        // Each file as its log or capture was at the click.
        const QList<QByteArray> saved = contentOf(rx).split('\n');
        QCOMPARE(saved.size(), logLines + 1);
        QCOMPARE(saved[logLines - 1], debug.Memo_RX->line(logLines - 1).toLatin1() + '\r');
        QCOMPARE(saved[logLines - 2], debug.Memo_RX->line(logLines - 2).toLatin1() + '\r');
        QVERIFY(contentOf(binary) == fill);
        const QByteArray listing = contentOf(text);
        QCOMPARE(listing.count('\n'), listingLines);
        QVERIFY(listing.endsWith(receive.RFile->line(listingLines - 1).toLatin1() + "\r\n"));
    }
};

QTEST_MAIN(SavesTest)
#include "test_saves.moc"
