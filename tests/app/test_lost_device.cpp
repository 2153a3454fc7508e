// SPDX-License-Identifier: MIT
// A device that goes away during a cyclic activity. Without "Auto-Reconnect"
// the user can always reach the switches: the loss, and a failure that repeats
// at every tick or notification, each leave the user time between "OK" and
// the switch (the simulated user takes 300 ms to read a box and half a second
// from "OK" to the switch). With it, the activity goes on at the reopened port.
// The user's pace is real time here, so the program's timers run on the
// system clock too, except where the claim is about the hold-back's second.

#include <QtTest>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "FormFixture.h"
#include "PtyLink.h"
#include "filexfer/ReceiveFileTab.h"
#include "filexfer/SendFileTab.h"
#include "link/ComSettingsTab.h"
#include "widgets/ErrorBox.h"
#include "widgets/TLedCheck.h"
#include "base/TPrecTimer.h"
#include "widgets/TStatusBar.h"
#include "terminal/AdcPage.h"
#include "terminal/TerminalTab.h"

namespace {
constexpr int kReadBoxMs = 300;
constexpr int kHandToSwitchMs = 500;

// True once the board has been asked for channel A00 by the scan.
bool boardIsAsked(PtyPair &board)
{
    QByteArray asked;
    return QTest::qWaitFor([&] { return (asked += board.read(0)).contains("ADC_RD_A00\r"); }, 5000);
}

// Starts the ADC scan of channel A00 as a user does, and waits for its first request.
bool startScanOfA00(FormFixture &f, PtyPair &board)
{
    TerminalTab &terminal = *f.form->terminal;
    terminal.Terminal_EN->click();
    terminal.TabSheet6->ADC[0]->click();
    terminal.TabSheet6->ADC_Cyc->click();
    return boardIsAsked(board);
}

} // namespace

class LostDeviceTest : public QObject {
    Q_OBJECT
private slots:
    // The board goes away while the ADC scan runs: one box, the port closed,
    // and the scan's switch can be reached afterwards.
    void unplugDuringAdcScan()
    {
        FormFixture f(FormFixture::Time::System);
        f.ui.errorBoxReadMs = kReadBoxMs;
        QVERIFY(f.openPort());
        AdcPage &adc = *f.form->terminal->TabSheet6;
        QVERIFY(startScanOfA00(f, f.board));
        f.board.closeMaster();

        QTRY_COMPARE(f.ui.errorsAnswered, 1);
        QTest::qWait(kHandToSwitchMs);
        adc.ADC_Cyc->click();
        QVERIFY(!adc.ADC_Cyc->isChecked());
        QVERIFY(!f.form->ADC_Repeat->Enabled());
        f.form->comSettings->Btn_ComCLose->click();
        QTest::qWait(300);

        const QStringList errors = f.errors();
        QCOMPARE(errors.size(), 1);
        // Whichever noticed it first: the scan's write or the port's reading.
        QVERIFY2(errors[0].startsWith(QStringLiteral("WriteFile function failed (win error code: 5)\n")) ||
                     errors[0].startsWith(QStringLiteral("ReadFile function failed (win error code: 5)\n")),
                 qPrintable(errors[0]));
        QVERIFY(!f.form->LED_Comport->Checked());
        QCOMPARE(f.form->StatusBar->panelText(0), ComSettingsTab::closedText());
    }

    // A 10 ms cyclic send whose end byte is no integer fails at every tick;
    // after "OK" the user still reaches "Cyclic".
    void failingTenMillisecondSendCanBeStopped()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ab.bin"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("AB") == 2);
        file.close();

        FormFixture f(FormFixture::Time::System);
        f.ui.errorBoxReadMs = kReadBoxMs;
        SendFileTab &tab = *f.form->sendFile;
        f.ui.fileAnswers << path;
        tab.BtnLoad->click();
        f.waitForLoad();
        FormFixture::typeInto(tab.Endbyte, QStringLiteral("abc"));
        FormFixture::userPick(tab.CBTime, tab.CBTime->findText(QStringLiteral("10ms")));
        QCOMPARE(f.form->Timer_Repeat->Interval(), 10);
        QVERIFY(f.openPort());
        const int suppressedBefore = suppressedErrorCount();
        tab.CBRepeat->click();

        QTRY_COMPARE(f.ui.errorsAnswered, 1);
        QElapsedTimer sinceOk;
        sinceOk.start();
        QTest::qWait(kHandToSwitchMs);
        const int boxesWhenReached = f.ui.errors.size();
        const qint64 reachedAfterMs = sinceOk.elapsed();
        tab.CBRepeat->click();
        QVERIFY(!tab.CBRepeat->isChecked());
        QVERIFY(!f.form->Timer_Repeat->Enabled());
        QVERIFY2(boxesWhenReached == 1 || reachedAfterMs >= kRepeatHoldBackMs, // (a slow machine's wait)
                 qPrintable(QString::number(reachedAfterMs)));
        QTest::qWait(kRepeatHoldBackMs + 200);
        QCOMPARE(f.ui.errors.size(), boxesWhenReached);
        QCOMPARE(f.ui.errors[0].text, QString::fromUtf8("'abc' ist kein gültiger Integerwert."));
        QVERIFY(suppressedErrorCount() - suppressedBefore >= 5); // the ticks behind the box and after it
    }

    // The same for a failure at every receive notification: the capture's end
    // byte is no integer while the board keeps talking. The second counts on
    // the window's held clock here, so however long the machine takes to pass
    // a byte, the repeats within it are held back and the first after it is
    // shown.
    void failingNotificationIsHeldBackAfterOk()
    {
        FormFixture f;
        f.ui.errorBoxReadMs = kReadBoxMs;
        ReceiveFileTab &rx = *f.form->receiveFile;
        FormFixture::typeInto(rx.EndbyteR, QStringLiteral("x"));
        rx.CB_RF_en->click();
        QVERIFY(f.openPort());
        f.board.write("A");
        QTRY_COMPARE(f.ui.errorsAnswered, 1);
        const int suppressedBefore = suppressedErrorCount();
        f.boardSends("B");
        f.clock.advance(kRepeatHoldBackMs - 1);
        f.boardSends("C");
        QCOMPARE(f.errors().size(), 1);
        QCOMPARE(suppressedErrorCount() - suppressedBefore, 2);
        f.clock.advance(1);
        f.boardSends("D");
        QTRY_COMPARE(f.ui.errors.size(), 2);
        QCOMPARE(f.ui.errors.last().text, QString::fromUtf8("'x' ist kein gültiger Integerwert."));
    }

    // A running scan keeps its state while the device is away (its commands
    // do what they do on a closed port) and goes on at the reopened port.
    void cyclicScanGoesOnAfterReconnect()
    {
        FormFixture f(FormFixture::Time::System);
        auto first = std::make_unique<PtyPair>();
        PtyLink link(*first);
        f.form->comSettings->CB_Reconnect->click();
        QVERIFY(f.openPortAt(link.path()));
        AdcPage &adc = *f.form->terminal->TabSheet6;
        QVERIFY(startScanOfA00(f, *first));
        first->closeMaster();
        link.pointAway();
        QTRY_VERIFY(!f.form->LED_Comport->Checked());
        QTest::qWait(300); // a few ticks while the device is away
        QVERIFY(adc.ADC_Cyc->isChecked());
        QVERIFY(f.form->ADC_Repeat->Enabled());

        PtyPair second;
        link.pointAt(second);
        QTRY_VERIFY(f.form->LED_Comport->Checked());
        QVERIFY(boardIsAsked(second));
        adc.ADC_Cyc->click();
        QCOMPARE(f.errors(), QStringList());
    }
};

QTEST_MAIN(LostDeviceTest)
#include "test_lost_device.moc"
