// The timer's enabled flag: enabling a disabled timer starts its interval
// afresh, enabling an enabled one changes nothing.

#include <QtTest>

#include "platform/TPrecTimer.h"

class PrecTimerTest : public QObject {
    Q_OBJECT
private slots:
    void createdDisabled()
    {
        TPrecTimer t(QStringLiteral("T"), 100, true);
        QVERIFY(!t.Enabled());
        QVERIFY(!t.running());
        QCOMPARE(t.objectName(), QStringLiteral("T"));
    }

    void enablingAnEnabledTimerKeepsItsPhase()
    {
        TPrecTimer t(QStringLiteral("T"), 1000, false);
        t.setEnabled(true);
        QTest::qWait(50);
        const int before = t.remainingTime();
        t.setEnabled(true);
        QVERIFY2(t.remainingTime() <= before, qPrintable(QString::number(t.remainingTime())));
        t.setEnabled(false);
        t.setEnabled(true); // afresh
        QVERIFY(t.remainingTime() > before);
    }

    void oneShotTickLeavesTheFlagSet()
    {
        TPrecTimer t(QStringLiteral("T"), 5, false);
        int ticks = 0;
        connect(&t, &TPrecTimer::OnTimer, [&ticks] { ++ticks; });
        t.setEnabled(true);
        QTRY_COMPARE(ticks, 1);
        QVERIFY(t.Enabled()); // the tick handler decides whether to switch it off
        QVERIFY(!t.running());
        t.setEnabled(true); // enabled already: no new tick
        QTest::qWait(30);
        QCOMPARE(ticks, 1);
    }

    void periodicUntilDisabled()
    {
        TPrecTimer t(QStringLiteral("T"), 5, false);
        int ticks = 0;
        connect(&t, &TPrecTimer::OnTimer, [&ticks] { ++ticks; });
        t.setEnabled(true);
        t.setPeriodic(true); // enabled first, then made periodic
        QTRY_VERIFY(ticks >= 3);
        t.setEnabled(false);
        t.setPeriodic(false);
        const int stopped = ticks;
        QTest::qWait(30);
        QCOMPARE(ticks, stopped);
    }
};

QTEST_MAIN(PrecTimerTest)
#include "test_prec_timer.moc"
