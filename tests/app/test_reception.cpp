// SPDX-License-Identifier: MIT
// Reception in the main window, fed by a real pseudo-terminal board: the tabs
// as the dispatcher's consumers, in their order, and the receive log.

#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include "FormFixture.h"
#include "filexfer/ReceiveFileTab.h"
#include "link/ComSettingsTab.h"
#include "link/DebugTab.h"
#include "link/ScriptWindow.h"
#include "wire/LineAssembler.h"
#include "link/RxDispatcher.h"
#include "link/RxSink.h"
#include "widgets/TLedCheck.h"
#include "widgets/SnapshotSave.h"
#include "widgets/TLogView.h"
#include "base/TPrecTimer.h"
#include "plc/PlcConsoleTab.h"
#include "terminal/TerminalTab.h"
#include "base/KError.h"

namespace {
// A line consumer that takes a while over each line (on the test's clock).
class SlowConsumer : public RxLineSink {
public:
    SlowConsumer(SteppedClock &clock, int msPerLine) : clock_(clock), ms_(msPerLine) { setWantsLines(true); }
    void takeLine(const QByteArray &, const RxArrival &) override { clock_.spend(ms_); }

private:
    SteppedClock &clock_;
    int ms_;
};
} // namespace

class ReceptionTest : public QObject {
    Q_OBJECT
private slots:
    // Every byte to the file receiver first; each line to the receive log,
    // the PLC console, the terminal decoder and a running script, in this
    // order.
    void tabsAreTheConsumersInTheirOrder()
    {
        FormFixture f;
        QCOMPARE(f.form->rx().byteSinks(), (std::vector<RxByteSink *>{f.form->receiveFile}));
        QCOMPARE(f.form->rx().lineSinks(),
                 (std::vector<RxLineSink *>{f.form->debug, f.form->plc, f.form->terminal,
                                            &f.form->debug->scriptWindow->lines()}));
    }

    void linesReachTheTabsWhoseBoxesAreChecked()
    {
        FormFixture f;
        QVERIFY(f.openPort());
        f.form->receiveFile->CB_RF_en->setChecked(true);
        f.form->debug->CB_RX_en->setChecked(true);
        f.form->plc->SPS_enable->setChecked(true);
        f.boardSends("SPS_AKTIV\rL2\r");
        QCOMPARE(f.form->debug->Memo_RX->lines(), (QStringList{"SPS_AKTIV", "L2"}));
        QCOMPARE(f.form->plc->SPS_RX->lines(), (QStringList{"SPS_AKTIV", "L2"}));
        QVERIFY(f.find<TLedCheck>(QStringLiteral("LED_SPS"))->Checked()); // command2
        QCOMPARE(f.form->receiveFile->rfCapture().bytes(), QByteArray("SPS_AKTIV\rL2\r"));
        QVERIFY(f.form->LED_RxD->Checked());

        f.form->plc->SPS_enable->setChecked(false);
        f.boardSends("L3\r");
        QCOMPARE(f.form->debug->Memo_RX->lines().last(), QStringLiteral("L3"));
        QCOMPARE(f.form->plc->SPS_RX->count(), 2);
    }




    // The receive log and the console's log show the same lines: each is
    // kept once. "CLR" on one log leaves the other as it is, and both save
    // what they show.
    void bothLogsShowTheLinesTheyGot()
    {
        FormFixture f;
        QVERIFY(f.openPort());
        QTemporaryDir dir;
        DebugTab *debug = f.form->debug;
        PlcConsoleTab *plc = f.form->plc;
        debug->CB_RX_en->click();
        debug->CB_RX_TS->click();
        plc->SPS_enable->click();
        f.boardSends("A1\rA2\r");
        plc->SPS_enable->click();
        f.boardSends("only the log\r");
        plc->SPS_enable->click();
        debug->CB_RX_en->click();
        f.boardSends("only the console\r");
        QCOMPARE(debug->Memo_RX->store().count(), 4);
        QCOMPARE(debug->Memo_RX->count(), 6);
        QCOMPARE(plc->SPS_RX->lines(), (QStringList{"A1", "A2", "only the console"}));

        debug->Btn_RX_CLR->click();
        QCOMPARE(debug->Memo_RX->count(), 0);
        QCOMPARE(plc->SPS_RX->lines(), (QStringList{"A1", "A2", "only the console"}));
        debug->CB_RX_en->click();
        f.boardSends("B\r");
        QCOMPARE(debug->Memo_RX->lines().mid(1), QStringList{"B"});
        QCOMPARE(plc->SPS_RX->lines().last(), QStringLiteral("B"));

        const QString rxPath = dir.filePath(QStringLiteral("rx.txt"));
        const QString spsPath = dir.filePath(QStringLiteral("sps.txt"));
        f.ui.fileAnswers << rxPath << spsPath;
        debug->Btn_RX_Save->click();
        plc->Btn_Prg_Save->click();
        f.waitForSaves();
        QFile rx(rxPath), sps(spsPath);
        QVERIFY(rx.open(QIODevice::ReadOnly) && sps.open(QIODevice::ReadOnly));
        const QByteArray rxFile = rx.readAll();
        QCOMPARE(rxFile.size(), 12 + 2 + 3);
        QVERIFY(rxFile.endsWith("\r\nB\r\n"));
        QCOMPARE(sps.readAll(), QByteArray("A1\r\nA2\r\nonly the console\r\nB\r\n"));

        plc->Btn_SPS_Clr->click();
        debug->Btn_RX_CLR->click();
        QCOMPARE(debug->Memo_RX->store().count(), 0);
    }

    // A board that ends its lines with LF only never sends a CR: the line is
    // cut at its bound and goes on in the next, to every consumer; the saved
    // log holds every printable byte.
    void aLineWithoutEndIsCutAtItsBound()
    {
        FormFixture f;
        QVERIFY(f.openPort());
        f.form->debug->CB_RX_en->click();
        f.form->plc->SPS_enable->click();
        QByteArray received, printable;
        for (int i = 0; printable.size() < 10000; ++i) {
            const QByteArray line = "ADC_RD_A0" + QByteArray::number(i % 8) + ":" + QByteArray::number(i);
            received += line + '\n';
            printable += line;
        }
        f.boardSends(received + '\r');
        const int max = LineAssembler::kMaxLineLength;
        QStringList pieces;
        for (qsizetype at = 0; at < printable.size(); at += max)
            pieces << QString::fromLatin1(printable.mid(at, max));
        QCOMPARE(pieces.size(), 3);
        QCOMPARE(f.form->debug->Memo_RX->lines(), pieces);
        QCOMPARE(f.form->plc->SPS_RX->lines(), pieces);
        QCOMPARE(f.form->rx().rxLine(), QByteArray());

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rx.txt"));
        f.ui.fileAnswers << path;
        f.form->debug->Btn_RX_Save->click();
        f.waitForSaves();
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll().replace("\r\n", ""), printable);
        QVERIFY(f.errors().isEmpty());
    }

    void timeStampsOnlyInTheReceiveLog()
    {
        FormFixture f;
        QVERIFY(f.openPort());
        f.form->debug->CB_RX_en->setChecked(true);
        f.form->debug->CB_RX_TS->setChecked(true);
        f.form->plc->SPS_enable->setChecked(true);
        f.clock.advance(1234);
        f.boardSends("A\r");
        QCOMPARE(f.form->debug->Memo_RX->lines(), (QStringList{"12:00:01.234", "A"}));
        QCOMPARE(f.form->plc->SPS_RX->lines(), QStringList{"A"});
    }

    // The bytes of one notification arrived together: their lines share the
    // stamp of the first, however long routing them takes; the next
    // notification takes a new one.
    void oneTimeStampPerNotification()
    {
        FormFixture f;
        SlowConsumer slow(f.clock, 250); // a consumer after the tabs that takes its time
        f.form->rx().addLineSink(slow);
        QVERIFY(f.openPort());
        f.form->debug->CB_RX_en->setChecked(true);
        f.form->debug->CB_RX_TS->setChecked(true);
        f.boardSends("A\rB\r");
        QCOMPARE(f.form->debug->Memo_RX->lines(), (QStringList{"12:00:00.000", "A", "12:00:00.000", "B"}));
        f.clock.advance(1000);
        f.boardSends("C\rD\r");
        QCOMPARE(f.form->debug->Memo_RX->lines().mid(4), (QStringList{"12:00:01.500", "C", "12:00:01.500", "D"}));
    }

    // Outside pause mode the lamp goes off 100 ms after the notification that
    // lit it; a notification in between neither prolongs nor restarts that.
    void watchdogOutsidePauseMode()
    {
        FormFixture f;
        QVERIFY(f.openPort());
        f.boardSends("x");
        QVERIFY(f.form->LED_RxD->Checked());
        QVERIFY(f.form->Timer_Rx->Enabled());
        f.clock.advance(50);
        f.boardSends("y");
        f.clock.advance(49);
        QVERIFY(f.form->LED_RxD->Checked());
        f.clock.advance(1); // the first tick switches it off
        QVERIFY(!f.form->LED_RxD->Checked());
        QVERIFY(!f.form->Timer_Rx->Enabled());
        f.boardSends("z"); // the next notification starts a new 100 ms
        f.clock.advance(99);
        QVERIFY(f.form->LED_RxD->Checked());
        f.clock.advance(1);
        QVERIFY(!f.form->LED_RxD->Checked());
    }

    // In pause mode a tick that finds data since the previous one clears the
    // mark; the first tick without data ends the block and the lamp goes off.
    void watchdogInPauseMode()
    {
        FormFixture f;
        QVERIFY(f.openPort());
        f.form->receiveFile->CB_RF_en->setChecked(true);
        f.form->receiveFile->RB_End_T->setChecked(true);
        const HexCapture &capture = f.form->receiveFile->rfCapture();
        f.boardSends("burst");
        QCOMPARE(f.form->rx().rxActive(), 1);
        f.clock.advance(100); // data came since the last tick: clear the mark, go on
        QCOMPARE(f.form->rx().rxActive(), 0);
        QVERIFY(f.form->LED_RxD->Checked());
        QCOMPARE(capture.pendingCount(), 5);
        f.clock.advance(90);
        f.boardSends("more"); // a pause shorter than 100 ms: 9 bytes, a line of 8 and one pending
        f.clock.advance(10);
        QCOMPARE(capture.lineCount(), 1);
        QCOMPARE(capture.pendingCount(), 1);
        QVERIFY(f.form->LED_RxD->Checked());
        f.clock.advance(99);
        QCOMPARE(capture.pendingCount(), 1);
        f.clock.advance(1); // the first tick without data ends the block
        QCOMPARE(capture.lineCount(), 2);
        QCOMPARE(capture.pendingCount(), 0);
        QVERIFY(!f.form->LED_RxD->Checked());
        QVERIFY(!f.form->Timer_Rx->Enabled());
        f.clock.advance(1000);
        QCOMPARE(capture.lineCount(), 2);
    }

    void closeDropsThePartialLineOpenKeepsIt()
    {
        FormFixture f;
        QVERIFY(f.openPort());
        f.form->debug->CB_RX_en->setChecked(true);
        f.boardSends("par");
        QVERIFY(f.openPort()); // reopening keeps it
        f.boardSends("tial\r");
        QCOMPARE(f.form->debug->Memo_RX->lines(), QStringList{"partial"});
        f.boardSends("lost");
        f.form->comSettings->Btn_ComCLose->click();
        QCOMPARE(f.form->rx().rxLine(), QByteArray());
        QVERIFY(f.openPort());
        f.boardSends("\rnew\r"); // a CR right after "Close" gives no line
        QCOMPARE(f.form->debug->Memo_RX->lines(), (QStringList{"partial", "new"}));
    }


    void clearEmptiesTheLog()
    {
        FormFixture f;
        QVERIFY(f.openPort());
        f.form->debug->CB_RX_en->setChecked(true);
        f.boardSends("one\r");
        f.form->debug->Btn_RX_CLR->click();
        QCOMPARE(f.form->debug->Memo_RX->count(), 0);
    }

    void savesTheLog_data()
    {
        QTest::addColumn<QByteArray>("received");
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("a and b") << QByteArray("a\rb\r") << QByteArray::fromHex("610D0A620D0A");
        QTest::newRow("empty log") << QByteArray() << QByteArray();
    }
    void savesTheLog()
    {
        QFETCH(QByteArray, received);
        QFETCH(QByteArray, file);
        FormFixture f;
        QVERIFY(f.openPort());
        f.form->debug->CB_RX_en->setChecked(true);
        if (!received.isEmpty())
            f.boardSends(received);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rx.txt"));
        QFile old(path); // an existing file is replaced
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("previous content that is longer");
        old.close();
        f.ui.fileAnswers << path;
        f.form->debug->Btn_RX_Save->click();
        f.waitForSaves();
        QCOMPARE(f.ui.dialogs.size(), 1);
        QCOMPARE(f.ui.dialogs[0].kind, TFileDialog::Kind::Save);
        QCOMPARE(f.ui.dialogs[0].defaultExt, QStringLiteral(".txt"));
        QCOMPARE(f.ui.dialogs[0].filter, QStringLiteral("Text-Files (*.txt)|*.txt"));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), file);
        QVERIFY(f.errors().isEmpty());
    }

    void cancelledSaveWritesNothing()
    {
        FormFixture f;
        QVERIFY(f.openPort());
        f.form->debug->CB_RX_en->setChecked(true);
        f.boardSends("a\r");
        QTabBar *bar = f.form->PC_Main->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(f.form->PC_Main->indexOf(f.form->debug)).center());
        QTest::mouseClick(f.form->debug->Btn_RX_Save, Qt::LeftButton); // no answer queued: cancelled
        QCOMPARE(f.ui.dialogs.size(), 1);
        QVERIFY(f.form->findChildren<SnapshotSave *>().isEmpty());
        QVERIFY(f.errors().isEmpty());
    }

    void saveFailures()
    {
        FormFixture f;
        QVERIFY(f.openPort());
        f.form->debug->CB_RX_en->setChecked(true);
        f.boardSends("a\r");
        QTemporaryDir dir;
        const QString uncreatable = dir.filePath(QStringLiteral("missing/rx.txt"));
        f.ui.fileAnswers << uncreatable << QStringLiteral("/dev/full");
        f.form->debug->Btn_RX_Save->click();
        f.errors(); // the first box comes up and is closed before the next save
        f.form->debug->Btn_RX_Save->click();
        f.waitForSaves();
        const QStringList errors = f.errors();
        QCOMPARE(errors.size(), 2);
        QVERIFY2(errors[0].startsWith(QString::fromUtf8("Datei \"%1\" kann nicht erstellt werden. ").arg(uncreatable)),
                 qPrintable(errors[0]));
        QCOMPARE(errors[1], QStringLiteral("Stream-Schreibfehler."));
        QCOMPARE(f.ui.errors[1].detail, QStringLiteral("/dev/full: ") + systemReason(ENOSPC));
        QCOMPARE(f.form->debug->Memo_RX->lines(), QStringList{"a"});
    }


};

QTEST_MAIN(ReceptionTest)
#include "test_reception.moc"
