// SPDX-License-Identifier: MIT
// Loading and saving programs and saving the console's RX log.
#include <QtTest>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "DefaultPrograms.h"
#include "FormFixture.h"
#include "widgets/TLedCheck.h"
#include "widgets/TLogView.h"
#include "plc/PlcConsoleTab.h"
#include "base/KError.h"

namespace {
// Drives the console tab of a real form against files in a temporary folder and compares the bytes
// that loading and saving produce. A test queues its answers in ui.fileAnswers before it clicks a
// button, and the dialogs take them in the order they open; without an answer a dialog counts as
// cancelled. Saves finish after the click, so waitForSaves() has to run before a saved file or the
// error list is looked at. Loaded text goes through the program box with its breaks normalised to
// CR LF, while the other bytes have to come back unchanged.
struct Console : FormFixture {
    // The base FormFixture is built before this member, so form already exists when the reference
    // is bound.
    PlcConsoleTab &plc = *form->plc;
    // Removes the folder with all its files when the Console goes out of scope, so tests leave
    // nothing for each other.
    QTemporaryDir dir;
    // The console is on before the test body starts; savingTheDefaultPrograms() has to switch it
    // off again to pick a target.
    Console() { plc.SPS_enable->setChecked(true); }
    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }
};

// A file that cannot be opened gives a marker text instead of an empty array, so a save that never
// happened cannot pass as an empty file.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

// Truncate drops older content, and f closes on leaving the function, so the bytes are in the file
// before the caller clicks a button.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Both ends are included: 0x80 to 0xFF gives 128 bytes. The counter is an int because a char could
// not count past 0xFF to end the loop.
QByteArray highBytes(int from, int to)
{
    QByteArray bytes;
    for (int b = from; b <= to; ++b)
        bytes.append(char(b));
    return bytes;
}
} // namespace

class ConsoleFiles : public QObject {
    Q_OBJECT
private slots:
    void everyDialogIsSetForTextFiles()
    {
        Console c;
        c.plc.Btn_AWL_Load->click();
        c.plc.Btn_AWL_Save->click();
        c.plc.Btn_Prg_Save->click();
        QCOMPARE(c.ui.dialogs.size(), 3);
        // In the order of the clicks above: load, save program, save log.
        const TFileDialog::Kind kinds[] = {TFileDialog::Kind::Open, TFileDialog::Kind::Save, TFileDialog::Kind::Save};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(c.ui.dialogs[i].kind, kinds[i]);
            QCOMPARE(c.ui.dialogs[i].defaultExt, QStringLiteral(".txt"));
            QCOMPARE(c.ui.dialogs[i].filter, QStringLiteral("Text-Files (*.txt)|*.txt"));
        }
        // Cancelled: nothing changed, nothing reported.
        QCOMPARE(c.plc.programText(), Expected::awlProgram());
        QVERIFY(c.errors().isEmpty());
    }

    void loadThenSaveGivesTheSameBytes_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("saved");
        // Four blocks of 32 bytes that together hold each value from 0x80 to 0xFF once, leaving
        // room for a line break between them.
        const QByteArray a = highBytes(0x80, 0x9F), b = highBytes(0xA0, 0xBF), c = highBytes(0xC0, 0xDF),
                         d = highBytes(0xE0, 0xFF);
        QTest::newRow("CR LF breaks") << a + "\r\n" + b + "\r\n" + c + "\r\n" + d + "\r\n"
                                      << a + "\r\n" + b + "\r\n" + c + "\r\n" + d + "\r\n";
        // LF, CR and CR LF each come back as CR LF, and a missing break at the end is not added.
        QTest::newRow("mixed breaks, none at the end") << a + "\n" + b + "\r" + c + "\r\n" + d
                                                       << a + "\r\n" + b + "\r\n" + c + "\r\n" + d;
        // The four bytes LF, CR LF, LF are three breaks, because a CR joins with the LF right
        // after it but not with the one before it.
        QTest::newRow("LF CR and empty lines") << a + "\n\r\n\n" + b << a + "\r\n\r\n\r\n" + b;
        QTest::newRow("empty file") << QByteArray() << QByteArray();
        // Thirty of the 32 control characters, NUL included; CR and LF are left out because they
        // would be read as breaks.
        QByteArray controls;
        for (int ch = 0; ch < 0x20; ++ch)
            if (ch != '\r' && ch != '\n')
                controls.append(char(ch));
        QTest::newRow("control characters") << controls + "\x7F\r\nx" << controls + "\x7F\r\nx";
    }
    void loadThenSaveGivesTheSameBytes()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, saved);
        Console c;
        writeBytes(c.path("in.txt"), file);
        // The load dialog takes the first path, the save dialog the second.
        c.ui.fileAnswers << c.path("in.txt") << c.path("out.txt");
        c.plc.Btn_AWL_Load->click();
        c.plc.Btn_AWL_Save->click();
        // out.txt may not be complete before this returns, and an error from the save would not be
        // reported yet.
        c.waitForSaves();
        QVERIFY(c.errors().isEmpty());
        QCOMPARE(fileBytes(c.path("out.txt")), saved);
    }

    void loadedBytesReachTheWire()
    {
        Console c;
        QVERIFY(c.openPort());
        writeBytes(c.path("in.txt"), highBytes(0x80, 0xFF) + "\n");
        c.ui.fileAnswers << c.path("in.txt");
        c.plc.Btn_AWL_Load->click();
        c.plc.Btn_AWL_Send->click();
        // 128 bytes and a CR LF make 130: the lone LF in the file was turned into CR LF on the
        // way.
        QCOMPARE(c.board.readExactly(130), highBytes(0x80, 0xFF) + "\r\n");
    }

    void savingTheDefaultPrograms_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("STM32-SPS") << "RB_SPS" << Expected::awlProgram();
        QTest::newRow("XMC-Vesto") << "RB_uBasic" << Expected::xmcProgram();
        QTest::newRow("STM32F429-BASIC") << "RB_uBasic2" << Expected::f429Program();
    }
    void savingTheDefaultPrograms()
    {
        QFETCH(QString, target);
        QFETCH(QByteArray, bytes);
        Console c;
        // The target is chosen while the console is off; after it is switched on again the box
        // holds that target's default program.
        c.plc.SPS_enable->setChecked(false);
        // RB_SPS is the target a new form starts with, so it needs no click.
        if (target != QLatin1String("RB_SPS"))
            c.find<QRadioButton>(target)->click();
        c.plc.SPS_enable->setChecked(true);
        c.ui.fileAnswers << c.path("prog.txt");
        c.plc.Btn_AWL_Save->click();
        c.waitForSaves();
        QCOMPARE(fileBytes(c.path("prog.txt")), bytes);
    }

    void saveWritesTheBoxUnchanged()
    {
        Console c;
        c.plc.SPS_AWL->setPlainText(QStringLiteral("A\nB"));
        // The old file is longer than the four new bytes, so a save that did not truncate would
        // leave a tail behind.
        writeBytes(c.path("old.txt"), "a much longer previous content\r\n");
        c.ui.fileAnswers << c.path("old.txt");
        c.plc.Btn_AWL_Save->click();
        c.waitForSaves();
        QCOMPARE(fileBytes(c.path("old.txt")), QByteArray("A\r\nB"));
    }

    void rxLogSave_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QByteArray>("bytes");
        // Each log line is closed by CR LF, the last one too: 41 0D 0A, 42 0D 0A.
        QTest::newRow("A and B") << QStringList{"A", "B"} << QByteArray::fromHex("410D0A420D0A");
        QTest::newRow("empty log") << QStringList{} << QByteArray();
    }
    void rxLogSave()
    {
        QFETCH(QStringList, lines);
        QFETCH(QByteArray, bytes);
        Console c;
        for (const QString &line : lines)
            c.plc.SPS_RX->appendLine(line);
        // In the empty log row this shows that the file is still emptied, not left alone for want
        // of lines.
        writeBytes(c.path("rx.txt"), "previous content");
        c.ui.fileAnswers << c.path("rx.txt");
        c.plc.Btn_Prg_Save->click();
        c.waitForSaves();
        QVERIFY(c.errors().isEmpty());
        QCOMPARE(fileBytes(c.path("rx.txt")), bytes);
    }

    void cancelledLoadKeepsTheProgram()
    {
        Console c;
        c.plc.SPS_AWL->setPlainText(QStringLiteral("mine"));
        // A null string stands for a dialog the user cancelled.
        c.ui.fileAnswers << QString();
        c.plc.Btn_AWL_Load->click();
        QCOMPARE(c.plc.SPS_AWL->toPlainText(), QStringLiteral("mine"));
    }

    void loadFailureKeepsTheProgram()
    {
        Console c;
        c.plc.SPS_AWL->setPlainText(QStringLiteral("mine"));
        const QString missing = c.path("missing.txt");
        c.ui.fileAnswers << missing;
        c.plc.Btn_AWL_Load->click();
        // The list has to hold this one message and no second box.
        QCOMPARE(c.errors(),
                 QStringList{QString::fromUtf8("Datei %1 kann nicht geöffnet werden. %2.")
                                 .arg(missing, systemReason(ENOENT))});
        QCOMPARE(c.plc.SPS_AWL->toPlainText(), QStringLiteral("mine"));
    }

    // What is no program file is refused at once with the file error box,
    // and the program in the box stays as it was.
    void loadRefusesWhatIsNoProgramFile_data()
    {
        QTest::addColumn<QString>("name");   // in the test's folder, or an absolute path
        QTest::addColumn<QString>("reason"); // after "kann nicht geöffnet werden. "
        // Only %1 is open here; each row fills in its own size, written with dots between the
        // thousands.
        const QString tooLarge = QString::fromUtf8("Die Datei ist für ein Programm zu groß: %1 Bytes, höchstens 1.048.576 Bytes.");
        QTest::newRow("a pipe without a writer") << "fifo" << QString::fromUtf8("Keine gewöhnliche Datei (ein Gerät oder eine Pipe).");
        QTest::newRow("a device that never ends") << "/dev/zero" << QString::fromUtf8("Keine gewöhnliche Datei (ein Gerät oder eine Pipe).");
        // The system's reason comes without a full stop, unlike the other reasons, so it is added
        // here.
        QTest::newRow("a folder") << "folder" << systemReason(EISDIR) + QLatin1Char('.');
        QTest::newRow("2 GiB, sparse") << "huge.txt" << tooLarge.arg("2.147.483.648");
        QTest::newRow("one byte over the limit") << "over.txt" << tooLarge.arg("1.048.577");
        const QString lineTooLong = QString::fromUtf8("Zeile %1 ist für ein Programm zu lang: 4.097 Zeichen, höchstens 4.096 Zeichen.");
        QTest::newRow("a line of tabs over the line limit, first") << "long1.txt" << lineTooLong.arg(1);
        QTest::newRow("a line over the line limit, after CR LF, CR and LF") << "long4.txt" << lineTooLong.arg(4);
        // The empty line between the two CR LF counts as well, which makes the long line number 3.
        QTest::newRow("a line over the line limit, last, no line end") << "longlast.txt" << lineTooLong.arg(3);
    }
    void loadRefusesWhatIsNoProgramFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        Console c;
        // Opening a pipe for reading normally blocks until a writer comes, so the refusal must not
        // wait for one.
        QVERIFY(::mkfifo(QFile::encodeName(c.path("fifo")).constData(), 0600) == 0);
        QVERIFY(QDir(c.dir.path()).mkdir(QStringLiteral("folder")));
        QFile huge(c.path("huge.txt"));
        // resize() sets the length without writing data. The qint64 is needed because 2 << 30 does
        // not fit an int.
        QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(qint64(2) << 30));
        huge.close();
        // 1 << 20 is 1,048,576, the limit itself; one more byte has to be refused.
        writeBytes(c.path("over.txt"), QByteArray((1 << 20) + 1, 'x'));
        writeBytes(c.path("long1.txt"), QByteArray(4097, '\t') + "\r\nEND\r\n");
        writeBytes(c.path("long4.txt"), "A\r\nB\rC\n" + QByteArray(4097, 'x') + "\r\nEND\r\n");
        writeBytes(c.path("longlast.txt"), "A\r\n\r\n" + QByteArray(4097, 'x'));
        c.plc.SPS_AWL->setPlainText(QStringLiteral("mine"));
        // /dev/zero is used as it stands, the other names lie in the temporary folder.
        const QString path = name.startsWith(QLatin1Char('/')) ? name : c.dir.filePath(name);
        c.ui.fileAnswers << path;
        c.plc.Btn_AWL_Load->click();
        QCOMPARE(c.errors(), QStringList{QString::fromUtf8("Datei %1 kann nicht geöffnet werden. %2").arg(path, reason)});
        QCOMPARE(c.plc.SPS_AWL->toPlainText(), QStringLiteral("mine"));
    }

    void loadTakesAProgramUpToTheLimit()
    {
        Console c;
        // Lines at the line limit (of tabs and of letters) in a megabyte.
        QByteArray program = QByteArray(4096, '\t') + "\r\n" + QByteArray(4096, 'y') + "\r\n";
        // Stops at 1,044,376 bytes or at most 15 more, as a line here has up to 16 bytes. The
        // 4,098 bytes of the z line then still fit, and 87 to 102 bytes remain for the tail.
        for (int i = 0; program.size() < (1 << 20) - 4200; ++i)
            program += QByteArray::number(10 * i) + " PRINT i\r\n";
        program += QByteArray(4096, 'z') + "\r\n";
        program += QByteArray((1 << 20) - program.size(), 'x'); // exactly the limit
        writeBytes(c.path("limit.txt"), program);
        c.ui.fileAnswers << c.path("limit.txt");
        c.plc.Btn_AWL_Load->click();
        QVERIFY(c.errors().isEmpty());
        // The box gives LF between lines where the file has CR LF, and replace() works in place,
        // so it runs on a copy.
        QVERIFY(c.plc.SPS_AWL->toPlainText().toLatin1() == QByteArray(program).replace("\r\n", "\n"));
    }

    void saveFailures_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("program") << "Btn_AWL_Save";
        QTest::newRow("RX log") << "Btn_Prg_Save";
    }
    void saveFailures()
    {
        QFETCH(QString, button);
        Console c;
        // The log needs some content: /dev/full can be opened and fails only when bytes are
        // written.
        c.plc.SPS_RX->appendLine(QStringLiteral("A"));
        const QString noDir = c.path("nodir/x.txt");
        const QString dir = c.dir.path();
        // One target per kind of failure: a folder that does not exist, a folder in place of a
        // file, and a device that is always full.
        c.ui.fileAnswers << noDir << dir << QStringLiteral("/dev/full");
        for (int i = 0; i < 3; ++i) {
            c.find<QPushButton>(button)->click();
            c.waitForSaves();
            c.errors(); // let each box come up before the next failure
        }
        const QString create = QString::fromUtf8("Datei \"%1\" kann nicht erstellt werden. %2.");
        // errors() keeps what it has gathered, so after the calls in the loop it still lists all
        // three boxes in order.
        QCOMPARE(c.errors(), (QStringList{create.arg(noDir, QStringLiteral("No such file or directory")),
                                          create.arg(dir, systemReason(EISDIR)),
                                          QStringLiteral("Stream-Schreibfehler.")}));
        QVERIFY(!QFile::exists(noDir));
    }
};

QTEST_MAIN(ConsoleFiles)
#include "test_console_files.moc"
