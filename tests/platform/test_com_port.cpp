// The port component on a real pseudo-terminal: a device that goes away is
// noticed at once, reported once and closed, and costs nothing afterwards.

#include <QtTest>

#include "FakeUi.h"
#include "ProcessCpu.h"
#include "PtyPair.h"
#include "platform/ErrorBox.h"
#include "platform/TComPortN.h"

class ComPortTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { setUi(nullptr); }

    // The other end hangs up while nothing is sent: with loss reports on, the
    // read failure's one box; off (someone waits to reopen), none. Either way
    // the port closes itself, says so once, and idles.
    void hangUpWithoutSendingClosesThePort_data()
    {
        QTest::addColumn<bool>("reportLoss");
        QTest::newRow("reported") << true;
        QTest::newRow("waited for") << false;
    }
    void hangUpWithoutSendingClosesThePort()
    {
        QFETCH(bool, reportLoss);
        FakeUi fake;
        setUi(&fake);
        PtyPair board;
        TComPortN port(QStringLiteral("ComPort"));
        port.setReportLoss(reportLoss);
        port.setPort(board.slavePath());
        port.Open();
        QSignalSpy lost(&port, &TComPortN::Lost);
        board.closeMaster();
        QTRY_COMPARE(lost.count(), 1);
        QVERIFY(!port.Connected());
        const qint64 cpuMs = cpuMsWhileIdling(1000);
        QVERIFY2(cpuMs < 200, qPrintable(QStringLiteral("%1 ms CPU in 1 s").arg(cpuMs)));
        QCOMPARE(lost.count(), 1);
        if (!reportLoss) {
            QCOMPARE(fake.errorTexts(), QStringList());
            return;
        }
        QCOMPARE(fake.errors.size(), 1);
        const QString text = fake.errors[0].text;
        QVERIFY2(text.startsWith(QStringLiteral("ReadFile function failed (win error code: 5)\n%1: ").arg(board.slavePath())),
                 qPrintable(text));
    }

    // A write to a device that is gone: the failure goes to the caller, or,
    // while someone waits to reopen it, ends the handler without a message.
    void writeToLostDevice()
    {
        PtyPair board;
        TComPortN port(QStringLiteral("ComPort"));
        port.setPort(board.slavePath());
        port.Open();
        QSignalSpy lost(&port, &TComPortN::Lost);
        board.closeMaster();
        try {
            port.Write("HELP\r", 5);
            QFAIL("the write did not fail");
        } catch (const KError &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("WriteFile function failed (win error code: 5)\n%1: ")
                                                .arg(board.slavePath())),
                     qPrintable(e.message()));
        }
        QCOMPARE(lost.count(), 1);
        QVERIFY(!port.Connected());

        PtyPair next;
        port.setPort(next.slavePath());
        port.Open();
        port.setReportLoss(false);
        next.closeMaster();
        QVERIFY_THROWS_EXCEPTION(KAbort, port.Write("HELP\r", 5));
        QCOMPARE(lost.count(), 2);
    }
};

QTEST_MAIN(ComPortTest)
#include "test_com_port.moc"
