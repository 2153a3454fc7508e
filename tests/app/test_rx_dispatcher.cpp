// The receive dispatcher, the receive log and the receive watchdog, fed by a
// real pseudo-terminal board.

#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "FormFixture.h"
#include "filexfer/ReceiveFileTab.h"
#include "link/ComSettingsTab.h"
#include "link/DebugTab.h"
#include "link/RxDispatcher.h"
#include "platform/KError.h"
#include "platform/TLedCheck.h"
#include "platform/TLogView.h"
#include "platform/TPrecTimer.h"
#include "plc/PlcConsoleTab.h"
#include "terminal/TerminalTab.h"

namespace {

// A form whose consumers are recorders, so that what reaches whom, and in
// which order, can be seen.
struct Recorded {
    QStringList events;
    QList<int> captured;
    int flushes = 0;
    std::function<void(const QByteArray &)> failInCommand2;
    std::function<void()> inCommand; // runs while the terminal decoder has a line
};

void recordRoutes(FormFixture &f, Recorded &r)
{
    RxRoutes routes;
    routes.CB_RF_en = f.form->receiveFile->CB_RF_en;
    routes.RB_End_T = f.form->receiveFile->RB_End_T;
    routes.CB_RX_en = f.form->debug->CB_RX_en;
    routes.CB_RX_TS = f.form->debug->CB_RX_TS;
    routes.Memo_RX = f.form->debug->Memo_RX;
    routes.SPS_enable = f.form->plc->SPS_enable;
    routes.SPS_RX = f.form->plc->SPS_RX;
    routes.Terminal_EN = f.form->terminal->Terminal_EN;
    routes.captureByte = [&r](unsigned char b) { r.captured.append(b); };
    routes.flushCapture = [&r] { ++r.flushes; };
    routes.command2 = [&f, &r](const QByteArray &line) {
        r.events << QStringLiteral("command2 %1 (log %2, sps %3)")
                        .arg(QString::fromLatin1(line))
                        .arg(f.form->debug->Memo_RX->count())
                        .arg(f.form->plc->SPS_RX->count());
        if (r.failInCommand2)
            r.failInCommand2(line);
    };
    routes.command = [&r](const QByteArray &line) {
        r.events << QStringLiteral("command %1").arg(QString::fromLatin1(line));
        if (r.inCommand)
            r.inCommand();
    };
    f.form->rx().setRoutes(routes);
}

// The receive watchdog is slowed down so that only the ticks a test gives
// count: on a loaded machine a real tick could otherwise switch the RxD lamp
// off between a notification and the check of it.
void watchdogTicksByHand(FormFixture &f) { f.form->Timer_Rx->setInterval(3600 * 1000); }

} // namespace

class RxDispatcherTest : public QObject {
    Q_OBJECT
private slots:
    void linesIntoTheLog_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("OK CR LF OK CR LF") << QList<QByteArray>{"OK\r\nOK\r\n"} << QStringList{"OK", "OK"};
        QTest::newRow("LF only gives none") << QList<QByteArray>{"OK\nOK\n"} << QStringList{};
        QTest::newRow("CR CR gives none") << QList<QByteArray>{"\r\r"} << QStringList{};
        QTest::newRow("A TAB B CR") << QList<QByteArray>{"A\tB\r"} << QStringList{"AB"};
        QTest::newRow("split over notifications")
            << QList<QByteArray>{"GPIO_", "RD_A0", "0=1", "\r"} << QStringList{"GPIO_RD_A00=1"};
    }
    void linesIntoTheLog()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QStringList, lines);
        FormFixture f;
        watchdogTicksByHand(f);
        Recorded r;
        recordRoutes(f, r);
        QVERIFY(f.openPort());
        f.form->debug->CB_RX_en->setChecked(true);
        f.form->terminal->Terminal_EN->setChecked(true);
        for (const QByteArray &chunk : chunks)
            f.boardSends(chunk);
        QCOMPARE(f.form->debug->Memo_RX->lines(), lines);
        QStringList commands;
        for (const QString &l : lines)
            commands << QStringLiteral("command ") + l;
        QCOMPARE(r.events, commands); // each line routed once, whole
        QVERIFY(f.form->LED_RxD->Checked());
        QVERIFY(f.form->Timer_Rx->Enabled());
    }

    void routingOrderWithAllBoxes()
    {
        FormFixture f;
        Recorded r;
        recordRoutes(f, r);
        QVERIFY(f.openPort());
        f.form->debug->CB_RX_en->setChecked(true);
        f.form->plc->SPS_enable->setChecked(true);
        f.form->terminal->Terminal_EN->setChecked(true);
        f.form->receiveFile->CB_RF_en->setChecked(true);
        f.boardSends("L1\rL2\r");
        // command2 sees the line already in the receive log and in SPS_RX.
        QCOMPARE(r.events, (QStringList{"command2 L1 (log 1, sps 1)", "command L1", "command2 L2 (log 2, sps 2)",
                                         "command L2"}));
        QCOMPARE(r.captured, (QList<int>{'L', '1', '\r', 'L', '2', '\r'}));
        QCOMPARE(f.form->plc->SPS_RX->lines(), (QStringList{"L1", "L2"}));
    }

    void eachLineOnlyWhereItsBoxIsChecked()
    {
        FormFixture f;
        Recorded r;
        recordRoutes(f, r);
        QVERIFY(f.openPort());
        f.form->plc->SPS_enable->setChecked(true);
        f.boardSends("only console\r");
        QCOMPARE(f.form->debug->Memo_RX->count(), 0);
        QCOMPARE(f.form->plc->SPS_RX->lines(), QStringList{"only console"});
        QCOMPARE(r.events.size(), 1);
        f.form->plc->SPS_enable->setChecked(false);
        f.form->terminal->Terminal_EN->setChecked(true);
        f.boardSends("only terminal\r");
        QCOMPARE(f.form->plc->SPS_RX->count(), 1);
        QCOMPARE(r.events.last(), QStringLiteral("command only terminal"));
    }

    void noLineAssemblyWhileAllLineBoxesAreClear()
    {
        FormFixture f;
        watchdogTicksByHand(f);
        Recorded r;
        recordRoutes(f, r);
        QVERIFY(f.openPort());
        f.form->debug->CB_RX_en->setChecked(true);
        f.boardSends("AB");
        f.form->debug->CB_RX_en->setChecked(false);
        f.form->receiveFile->CB_RF_en->setChecked(true);
        f.boardSends("\rCD"); // the CR neither completes nor empties "AB"; bytes still captured
        QCOMPARE(r.captured, (QList<int>{'\r', 'C', 'D'}));
        QVERIFY(f.form->LED_RxD->Checked());
        QCOMPARE(f.form->rx().rxLine(), QByteArray("AB"));
        f.form->debug->CB_RX_en->setChecked(true);
        f.boardSends("EF\r");
        QCOMPARE(f.form->debug->Memo_RX->lines(), QStringList{"ABEF"}); // the bytes in between are missing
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
        Recorded r;
        recordRoutes(f, r);
        r.inCommand = [&f] { f.clock.spend(250); }; // a decoder that takes its time
        QVERIFY(f.openPort());
        f.form->debug->CB_RX_en->setChecked(true);
        f.form->debug->CB_RX_TS->setChecked(true);
        f.form->terminal->Terminal_EN->setChecked(true);
        f.boardSends("A\rB\r");
        QCOMPARE(f.form->debug->Memo_RX->lines(), (QStringList{"12:00:00.000", "A", "12:00:00.000", "B"}));
        f.clock.advance(1000);
        f.boardSends("C\rD\r");
        QCOMPARE(f.form->debug->Memo_RX->lines().mid(4),
                 (QStringList{"12:00:01.500", "C", "12:00:01.500", "D"}));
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

    void aFailingConsumerEndsTheNotificationOnly()
    {
        FormFixture f;
        Recorded r;
        recordRoutes(f, r);
        r.failInCommand2 = [](const QByteArray &line) {
            if (line == "BAD")
                raise(QStringLiteral("decoder failed"));
        };
        QVERIFY(f.openPort());
        f.form->plc->SPS_enable->setChecked(true);
        f.form->terminal->Terminal_EN->setChecked(true);
        f.boardSends("BAD\rNEXT\r");
        QCOMPARE(f.errors(), QStringList{"decoder failed."});
        // The consumer after the failing one missed "BAD"; the bytes after it waited.
        QVERIFY(!r.events.contains(QStringLiteral("command BAD")));
        QVERIFY(!r.events.contains(QStringLiteral("command NEXT")));
        QCOMPARE(f.form->rx().rxLine(), QByteArray());
        f.boardSends("X\r"); // the next notification reads what was left, then the new bytes
        QVERIFY(r.events.contains(QStringLiteral("command NEXT")));
        QCOMPARE(r.events.last(), QStringLiteral("command X"));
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
        f.form->debug->Btn_RX_SaveClick(); // no answer queued: cancelled
        QCOMPARE(f.ui.dialogs.size(), 1);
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
        const QStringList errors = f.errors();
        QCOMPARE(errors.size(), 2);
        QVERIFY2(errors[0].startsWith(QString::fromUtf8("Datei \"%1\" kann nicht erstellt werden. ").arg(uncreatable)),
                 qPrintable(errors[0]));
        QCOMPARE(errors[1], QStringLiteral("Stream-Schreibfehler."));
        QCOMPARE(f.form->debug->Memo_RX->lines(), QStringList{"a"});
    }

    // Outside pause mode the lamp goes off 100 ms after the notification that
    // lit it; a notification in between neither prolongs nor restarts that.
    void watchdogOutsidePauseMode()
    {
        FormFixture f;
        watchdogTicksByHand(f);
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
        f.form->LED_RxD->setChecked(true);
        f.form->rx().Timer_RxTimer(); // a late tick of a disabled timer does nothing
        QVERIFY(f.form->LED_RxD->Checked());
    }

    // In pause mode a tick that finds data since the previous one clears the
    // mark; the first tick without data ends the block and the lamp goes off.
    void watchdogInPauseMode()
    {
        FormFixture f;
        watchdogTicksByHand(f);
        Recorded r;
        recordRoutes(f, r);
        QVERIFY(f.openPort());
        f.form->receiveFile->CB_RF_en->setChecked(true);
        f.form->receiveFile->RB_End_T->setChecked(true);
        f.boardSends("burst");
        QCOMPARE(f.form->rx().rxActive(), 1);
        f.clock.advance(100); // data came since the last tick: clear the mark, go on
        QCOMPARE(f.form->rx().rxActive(), 0);
        QVERIFY(f.form->LED_RxD->Checked());
        QCOMPARE(r.flushes, 0);
        f.clock.advance(90);
        f.boardSends("more"); // a pause shorter than 100 ms
        f.clock.advance(10);
        QCOMPARE(r.flushes, 0);
        QVERIFY(f.form->LED_RxD->Checked());
        f.clock.advance(99);
        QCOMPARE(r.flushes, 0);
        f.clock.advance(1); // the first tick without data ends the block
        QCOMPARE(r.flushes, 1);
        QVERIFY(!f.form->LED_RxD->Checked());
        QVERIFY(!f.form->Timer_Rx->Enabled());
        f.clock.advance(1000);
        QCOMPARE(r.flushes, 1);
    }
};

QTEST_MAIN(RxDispatcherTest)
#include "test_rx_dispatcher.moc"
