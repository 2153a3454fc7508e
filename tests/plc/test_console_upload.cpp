// SPDX-License-Identifier: MIT
// Program upload and interpreter commands, against a pseudo-terminal board.
#include <QtTest>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "DefaultPrograms.h"
#include "FormFixture.h"
#include "ProgressPaints.h"
#include "TalkingBoard.h"
#include "link/DebugTab.h"
#include "widgets/TLedCheck.h"
#include "widgets/TLogView.h"
#include "widgets/TStatusBar.h"
#include "link/SerialLink.h"
#include "widgets/ErrorBox.h"
#include "plc/PlcConsoleTab.h"
#include "wire/ProgramUpload.h"

namespace {
// A window with the port open on the board and the console switched on.
struct Console : FormFixture {
    PlcConsoleTab &plc = *form->plc;
    // Opens the port first, then switches the console on, and reports whether the program can be
    // sent. A test that wants another target picks it before calling this.
    bool ready()
    {
        if (!openPort())
            return false;
        plc.SPS_enable->setChecked(true);
        return plc.Btn_AWL_Send->isEnabled();
    }
    // Everything the program wrote to the board so far.
    QByteArray wire(int expected)
    {
        QByteArray got = board.readExactly(expected);
        // The short extra read picks up bytes beyond the expected count, so a comparison with the
        // result also fails when too much was sent.
        return got + board.read(20, 20);
    }
};
} // namespace

class ConsoleUpload : public QObject {
    Q_OBJECT
private slots:
    void defaultProgramsGoOutWhole_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("bytes");
        // Tells wire() how many bytes to wait for, and checks the length apart from the Expected
        // text.
        QTest::addColumn<int>("size");
        QTest::newRow("STM32-SPS") << "RB_SPS" << Expected::awlProgram() << 257;
        QTest::newRow("XMC-Vesto") << "RB_uBasic" << Expected::xmcProgram() << 128;
        QTest::newRow("STM32F429-BASIC") << "RB_uBasic2" << Expected::f429Program() << 159;
    }
    void defaultProgramsGoOutWhole()
    {
        QFETCH(QString, target);
        QFETCH(QByteArray, bytes);
        QFETCH(int, size);
        Console c;
        // A new form already has RB_SPS chosen; the others are clicked before ready() switches the
        // console on.
        if (target != QLatin1String("RB_SPS"))
            c.find<QRadioButton>(target)->click();
        QVERIFY(c.ready());
        c.plc.Btn_AWL_Send->click();
        const QByteArray got = c.wire(size);
        QCOMPARE(got.size(), size);
        QCOMPARE(got, bytes);
        QVERIFY(c.errors().isEmpty());
    }

    void awlEmptyLinesAreCrLfAlone()
    {
        Console c;
        QVERIFY(c.ready());
        c.plc.Btn_AWL_Send->click();
        const QByteArrayList lines = c.wire(257).split('\n');
        QCOMPARE(lines.size(), 16); // 15 lines, each ended by LF
        // The numbers count lines from 1. Splitting at LF leaves the CR on each line, so an empty
        // line is a single CR.
        for (int n : {3, 7, 11})
            QCOMPARE(lines[n - 1], QByteArray("\r"));
        QCOMPARE(lines[5], QByteArray("END_VAR\r"));
    }

    void lineBreaksAtTheEnd_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        // The upload closes the last line itself, so text with and without one final break gives
        // the same bytes.
        QTest::newRow("last line without break") << "A\nB" << QByteArray("A\r\nB\r\n");
        QTest::newRow("one break: no extra line") << "A\nB\n" << QByteArray("A\r\nB\r\n");
        // The first of the two breaks ends B, the second ends an empty line, which is sent as CR
        // LF alone.
        QTest::newRow("two breaks: one empty line") << "A\nB\n\n" << QByteArray("A\r\nB\r\n\r\n");
        QTest::newRow("empty lines inside") << "A\n\n\nB" << QByteArray("A\r\n\r\n\r\nB\r\n");
        QTest::newRow("only a break") << "\n" << QByteArray("\r\n");
        // Each character goes out as its one Latin-1 byte, not as UTF-8.
        QTest::newRow("8-bit characters") << QString::fromLatin1("\xB0\xFF\xA0") << QByteArray("\xB0\xFF\xA0\r\n");
    }
    void lineBreaksAtTheEnd()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        Console c;
        QVERIFY(c.ready());
        c.plc.SPS_AWL->setPlainText(text);
        c.plc.Btn_AWL_Send->click();
        QCOMPARE(c.wire(bytes.size()), bytes);
        // The break added at the end exists on the wire only: "A\nB" still reads back as A CR LF
        // B.
        QCOMPARE(c.plc.programText(), text.toLatin1().replace("\n", "\r\n")); // the box is not changed
    }

    void emptyProgramSendsNothing()
    {
        Console c;
        QVERIFY(c.ready());
        c.plc.SPS_AWL->clear();
        c.plc.Btn_AWL_Send->click();
        QCOMPARE(c.board.read(100), QByteArray());
        // The TxD lamp has to stay off when no byte goes out.
        QVERIFY(!c.form->LED_TxD->Checked());
    }

    void sendAwlFraming()
    {
        Console c;
        QVERIFY(c.ready());
        c.plc.sendAWL(QStringLiteral("END_VAR"));
        // Seven characters and CR LF make nine bytes.
        QCOMPARE(c.wire(9), QByteArray::fromHex("454E445F5641520D0A"));
        QVERIFY(c.form->LED_TxD->Checked());
    }

    void emptyLinesLeaveTheTxdLampAlone()
    {
        Console c;
        QVERIFY(c.ready());
        QVERIFY(!c.form->LED_TxD->Checked());
        // Two breaks are two empty lines. Their four bytes reach the board, yet the lamp stays
        // off, whereas sendAwlFraming() sees it lit by a line with text.
        c.plc.SPS_AWL->setPlainText(QStringLiteral("\n\n"));
        c.plc.Btn_AWL_Send->click();
        QCOMPARE(c.wire(4), QByteArray("\r\n\r\n"));
        QVERIFY(!c.form->LED_TxD->Checked());
    }

    void longLinesAreSentWhole_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("4096") << 4096;
        QTest::newRow("5000") << 5000;
    }
    void longLinesAreSentWhole()
    {
        QFETCH(int, length);
        Console c;
        QVERIFY(c.ready());
        QByteArray line(length, 'x');
        // A different last character shows whether the very end of the line arrived, not just
        // enough of the x.
        line[length - 1] = 'E';
        c.plc.SPS_AWL->setPlainText(QString::fromLatin1(line + "\nEND"));
        c.plc.Btn_AWL_Send->click();
        // The 7 is the CR LF after the long line, the three letters of END and its own CR LF.
        QCOMPARE(c.wire(length + 7), line + "\r\nEND\r\n");
    }

    void programLinesNeverReachTheTransmitLog()
    {
        Console c;
        QVERIFY(c.ready());
        // The transmit log is switched on, so its zero count below is due to the program lines and
        // not to a log that is off.
        c.form->debug->CB_TX_en->setChecked(true);
        c.plc.Btn_AWL_Send->click();
        // Takes the 257 program bytes off the line, so the next read starts with the stop command.
        c.wire(257);
        QCOMPARE(c.form->debug->Memo_TX->count(), 0);
        c.plc.Btn_SPS_Stop->click();
        // A command ends with CR alone, where program lines end with CR LF; the log shows it
        // without the CR.
        QCOMPARE(c.wire(9), QByteArray("SPS_STOP\r"));
        QCOMPARE(c.form->debug->Memo_TX->lines(), QStringList{"SPS_STOP"});
    }

    void commandsOnTheWire_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("Stop") << "Btn_SPS_Stop" << QByteArray::fromHex("5350535F53544F500D");
        QTest::newRow("RUN") << "Btn_B_Run" << QByteArray::fromHex("52554E0D");
        QTest::newRow("EXIT") << "Btn_B_Exit" << QByteArray::fromHex("455849540D");
        // The two literals join into one hex string: LOAD, a space, two quotation marks and CR.
        QTest::newRow("LOAD") << "Btn_B_Load" << QByteArray::fromHex("4C4F414420""22220D");
        QTest::newRow("LIST") << "Btn_B_List" << QByteArray::fromHex("4C4953540D");
        QTest::newRow("NEW") << "Btn_B_New" << QByteArray::fromHex("4E45570D");
        // The test does not fill the command field, so this is the text the field starts with.
        QTest::newRow("Send of row 2") << "Btn_BasicCmd_Send" << QByteArray("TERMINAL 1\r");
    }
    void commandsOnTheWire()
    {
        QFETCH(QString, button);
        QFETCH(QByteArray, bytes);
        Console c;
        QVERIFY(c.ready());
        c.find<QPushButton>(button)->click();
        QCOMPARE(c.wire(bytes.size()), bytes);
    }

    void interpreterCommandsDoNotDependOnTheTarget()
    {
        Console c;
        c.plc.RB_uBasic->click();
        QVERIFY(c.ready());
        c.plc.ED_BASIC_CMD->setText(QStringLiteral("PRINT 1"));
        c.plc.Btn_BasicCmd_Send->click();
        c.plc.Btn_B_List->click();
        // PRINT 1 with its CR is eight bytes and LIST with its CR five. Both end in CR although
        // the target is not the default one.
        QCOMPARE(c.wire(13), QByteArray("PRINT 1\rLIST\r"));
        // Sending leaves the command in the field, ready to be sent again.
        QCOMPARE(c.plc.ED_BASIC_CMD->text(), QStringLiteral("PRINT 1"));
    }

    void emptyCommandFieldSendsNothing()
    {
        Console c;
        QVERIFY(c.ready());
        c.plc.ED_BASIC_CMD->clear();
        c.plc.Btn_BasicCmd_Send->click();
        QCOMPARE(c.board.read(100), QByteArray());
    }

    void stopOfTheOtherTargetsSendsNothing()
    {
        Console c;
        c.plc.RB_uBasic->click();
        QVERIFY(c.ready());
        // isVisible() is true only if the parents are shown too, so the console's page has to be
        // the current one before the button is checked.
        c.form->PC_Main->setCurrentWidget(&c.plc);
        c.pump(20);
        QVERIFY(!c.plc.Btn_SPS_Stop->isVisible()); // none with this target
        QCOMPARE(c.plc.Panel11->height(), 38);
        // The console is off while the target changes, and on again before the button is used.
        c.plc.SPS_enable->setChecked(false);
        c.plc.RB_uBasic2->click();
        c.plc.SPS_enable->setChecked(true);
        c.pump(20);
        QVERIFY(c.plc.Btn_SPS_Stop->isVisible());
        QTest::mouseClick(c.plc.Btn_SPS_Stop, Qt::LeftButton); // the row-3 toggle
        // With this target the click opens the panel from 38 to 114 and sends no stop command.
        QCOMPARE(c.plc.Panel11->height(), 114);
        QCOMPARE(c.board.read(100), QByteArray());
    }

    void closedPortSendsNothing()
    {
        Console c;
        c.plc.SPS_enable->setChecked(true);
        QVERIFY(!c.form->LED_Comport->Checked());
        for (QPushButton *b : {c.plc.Btn_AWL_Send, c.plc.Btn_SPS_Stop, c.plc.Btn_BasicCmd_Send, c.plc.Btn_B_Run,
                               c.plc.Btn_B_Exit, c.plc.Btn_B_Load, c.plc.Btn_B_List, c.plc.Btn_B_New})
            b->click();
        // Called directly because click() does nothing on a disabled button; this way the closed
        // port itself has to hold the line back.
        c.plc.sendAWL(QString());
        // Opened afterwards: nothing was queued for the board either.
        QVERIFY(c.openPort());
        // Output kept back while the port was closed would show up here, once the board can read.
        QCOMPARE(c.board.read(100), QByteArray());
        QVERIFY(!c.form->LED_TxD->Checked());
        QVERIFY(c.errors().isEmpty());
        QVERIFY(c.ui.messages.isEmpty());
    }

    void failingWriteEndsTheUpload()
    {
        Console c;
        QVERIFY(c.ready());
        // The board's end goes away after the port was opened, so the console still counts as
        // ready and the write itself fails.
        c.board.closeMaster();
        c.plc.Btn_AWL_Send->click();
        // The one box of a cut upload: how far it got, in bytes and lines.
        QCOMPARE(c.errors(), QStringList{errorBoxText(SendJob::cutText(c.board.slavePath(), 0, 257) + '\n' +
                                                      ProgramUpload::linesText(QStringLiteral("AWL"), 0, 15))});
        // A cut upload leaves the program in the box, so it can be sent again.
        QCOMPARE(QByteArray(c.plc.programText()), Expected::awlProgram());
    }

    // A long program goes up to a slow board that talks all the while: every
    // line arrives, every line the board sent reaches the receive log, and
    // the status bar shows the upload's progress meanwhile.
    void longUploadToTalkingBoard()
    {
        QByteArray program;
        // The lines already end in CR LF, so the bytes on the wire must equal the file and can be
        // compared without conversion.
        for (int i = 0; i < 3000; ++i)
            program += "U E " + QByteArray::number(i % 8) + ".0 ;" + QByteArray::number(i) + "\r\n";
        QByteArray talk;
        QStringList talked;
        // The board ends its lines with CR alone. The same lines are kept in talked without it, as
        // the receive log shows them.
        for (int i = 0; i < 5000; ++i) {
            talked << QStringLiteral("ECHO %1").arg(i);
            talk += talked.last().toLatin1() + '\r';
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("long.awl"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(program) == program.size());
        // Closing writes out what is still buffered, before the load reads the file by its path.
        file.close();

        Console c;
        QVERIFY(c.ready());
        c.form->debug->CB_RX_en->click();
        c.ui.fileAnswers << path;
        c.plc.Btn_AWL_Load->click();
        // A window that is not exposed gets no paint events, and the progress check depends on
        // them.
        QVERIFY(QTest::qWaitForWindowExposed(c.form.get()));
        // Read before the upload starts, so it is the panel's text without any progress.
        const QString panelText = c.form->StatusBar->panelText(2);
        // Panel index 2 counts from 0, the label's name from 1.
        ProgressPaints paints(c.find<QLabel>(QStringLiteral("StatusBar_Panel3")));

        TalkingBoard board(c.board.masterFd(), program.size(), talk, 20000);
        // Set before the click so that paints from the very start of the upload count as progress,
        // and cleared once sending has ended.
        paints.sending = true;
        c.plc.Btn_AWL_Send->click(); // the upload runs on from the event loop
        // The macro runs the event loop while it waits; without that the upload would not move on.
        QTRY_VERIFY_WITH_TIMEOUT(!c.form->link().sending(), 30000);
        paints.sending = false;
        // The board's lines may still be coming in after the last program byte has left, so the
        // log gets a wait of its own.
        QTRY_COMPARE_WITH_TIMEOUT(c.form->debug->Memo_RX->count(), talked.size(), 30000);
        // The board has to be finished before its counters and received bytes are read.
        board.join();
        QCOMPARE(board.overflows(), 0);
        QVERIFY(board.received() == program);
        QCOMPARE(c.form->debug->Memo_RX->lines(), talked);
        const QString problem = paints.problemWith(program.size(), panelText);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(c.errors(), QStringList());
    }
};

QTEST_MAIN(ConsoleUpload)
#include "test_console_upload.moc"
