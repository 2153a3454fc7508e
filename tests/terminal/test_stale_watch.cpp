// SPDX-License-Identifier: MIT
// A value the cyclic scan or read no longer renews is greyed: after two of
// its requests in a row went without an answer. The counting alone, from a
// table; then the ADC and GPIO pages against a pty board that stays silent,
// on the stepped clock, and the chart's line broken over the silence.

#include "TerminalFixture.h"

#include "terminal/AdcChart.h"
#include "terminal/StaleWatch.h"
#include "terminal/TerminalWidgets.h"

using TerminalWidgets::hasStaleLook;

class StaleWatchTest : public QObject {
    Q_OBJECT
private slots:
    // Events on source 0: 'a' a request, 'r' an answer. The expected marks
    // after each event.
    void counting_data()
    {
        QTest::addColumn<QString>("events");
        QTest::addColumn<QString>("stale");
        QTest::newRow("answered every time") << "ararar" << "------";
        QTest::newRow("one answer missing is not yet stale") << "araar" << "-----";
        QTest::newRow("two missing: stale at the third request") << "araaa" << "----S";
        QTest::newRow("an answer makes it fresh") << "aaaraa" << "--S---";
        QTest::newRow("a long silence stays stale") << "aaaaaaaaa" << "--SSSSSSS";
        QTest::newRow("answers without requests") << "rrr" << "---";
    }
    void counting()
    {
        QFETCH(QString, events);
        QFETCH(QString, stale);
        StaleWatch watch(2);
        QString marks;
        for (QChar e : events) {
            if (e == QLatin1Char('a'))
                watch.asked(0);
            else
                watch.answered(0);
            marks += watch.stale(0) ? QLatin1Char('S') : QLatin1Char('-');
            QVERIFY(!watch.stale(1)); // sources are counted apart
        }
        QCOMPARE(marks, stale);
        QVERIFY(!watch.stale(-1) && !watch.stale(2));
    }

    // Scanning A00 and A03 at 100 ms: each is asked every 200 ms. The board
    // answers A03 only; A00 goes grey at its third unanswered request, its
    // chart line breaks, and its next answer makes it live again.
    void scanGreysTheSilentChannel()
    {
        TerminalFixture f;
        QVERIFY(f.ready());
        AdcChart *chart = f.find<AdcChart>(QStringLiteral("ADC_Chart"));
        f.adc->ADC[0]->click();
        f.adc->ADC[3]->click();
        f.board.drain();
        f.boardSends("ADC_RD_A00=0100\r");
        f.adc->ADC_Cyc->click();
        for (int round = 0; round < 3; ++round) {
            QVERIFY(!f.adc->valueStale(0));
            f.clock.advance(100); // A03
            QCOMPARE(f.received(), QList<QByteArray>{"ADC_RD_A03"});
            f.boardSends("ADC_RD_A03=2000\r");
            f.clock.advance(100); // A00, never answered
            QCOMPARE(f.received(), QList<QByteArray>{"ADC_RD_A00"});
        }
        QVERIFY(f.adc->valueStale(0));
        QVERIFY(!f.adc->valueStale(3));
        QVERIFY(hasStaleLook(f.adc->Value[0]) && hasStaleLook(f.adc->ProgressBar[0]));
        QVERIFY(!hasStaleLook(f.adc->Value[3]) && !hasStaleLook(f.adc->ProgressBar[3]));
        QVERIFY(!f.adc->Value[0]->toolTip().isEmpty());
        QCOMPARE(f.adc->Value[0]->text(), QStringLiteral("100")); // the old value, greyed

        f.boardSends("ADC_RD_A00=0200\r");
        QTRY_COMPARE(f.adc->Value[0]->text(), QStringLiteral("200"));
        QVERIFY(!f.adc->valueStale(0));
        QVERIFY(!hasStaleLook(f.adc->Value[0]) && !hasStaleLook(f.adc->ProgressBar[0]));
        QCOMPARE(f.adc->Value[0]->toolTip(), QString());
        const QList<AdcHistory::Sample> series = chart->series(0);
        QCOMPARE(series.size(), 3);
        QCOMPARE(series[0].value, 100);
        QCOMPARE(series[1].value, AdcHistory::kGap);
        QCOMPARE(series[2].value, 200);
        QVERIFY(series[1].ms > series[0].ms && series[1].ms <= series[2].ms);
        QVERIFY(chart->series(3).size() >= 3);
        for (const AdcHistory::Sample &s : chart->series(3))
            QVERIFY(s.value != AdcHistory::kGap);
    }

    // The GPIO cyclic read: the level goes grey after two unanswered reads.
    void cyclicReadGreysTheLevel()
    {
        TerminalFixture f;
        QVERIFY(f.ready());
        f.gpio->GPIO_Cyc->click();
        f.clock.advance(100);
        f.boardSends("GPIO_RD_A00=1\r");
        QTRY_COMPARE(f.gpio->GPIO_Val->text(), QStringLiteral("1"));
        f.clock.advance(200);
        QVERIFY(!f.gpio->levelStale());
        QVERIFY(!hasStaleLook(f.gpio->GPIO_Val));
        f.clock.advance(100);
        QVERIFY(f.gpio->levelStale());
        QVERIFY(hasStaleLook(f.gpio->GPIO_Val));
        f.boardSends("GPIO_RD_A00=0\r");
        QTRY_COMPARE(f.gpio->GPIO_Val->text(), QStringLiteral("0"));
        QVERIFY(!hasStaleLook(f.gpio->GPIO_Val));
        f.gpio->GPIO_Cyc->click();
    }

    // A single "Read" without an answer greys nothing: only a cyclic read
    // promises renewal.
    void singleReadDoesNotGrey()
    {
        TerminalFixture f;
        QVERIFY(f.ready());
        for (int i = 0; i < 4; ++i)
            f.gpio->GPIO_Read->click();
        QVERIFY(!hasStaleLook(f.gpio->GPIO_Val));
    }
};

QTEST_MAIN(StaleWatchTest)
#include "test_stale_watch.moc"
