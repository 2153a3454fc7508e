// SPDX-License-Identifier: MIT
// The ADC chart's memory: the last 60 s of each channel, in time order, with
// a fixed room per channel and times that stay exact over weeks of running.

#include <QtTest>

#include "terminal/AdcHistory.h"

using Samples = QList<AdcHistory::Sample>;
Q_DECLARE_METATYPE(AdcHistory::Sample)

class AdcHistoryTest : public QObject {
    Q_OBJECT
private slots:
    // Samples at 0, 20, 40 and 59.9 s; what the window ending at `now` holds.
    void window_data()
    {
        QTest::addColumn<qint64>("now");
        QTest::addColumn<Samples>("expected");
        const Samples all = {{0, 1}, {20000, 2}, {40000, 3}, {59900, 4}};
        QTest::newRow("all in the minute") << qint64(59900) << all;
        QTest::newRow("the first exactly 60 s old") << qint64(60000) << all;
        QTest::newRow("the first just gone") << qint64(60001) << all.mid(1);
        QTest::newRow("the last one left") << qint64(119900) << all.mid(3);
        QTest::newRow("all gone") << qint64(120000) << Samples{};
    }
    void window()
    {
        QFETCH(qint64, now);
        QFETCH(Samples, expected);
        AdcHistory h;
        for (const AdcHistory::Sample &s : Samples{{0, 1}, {20000, 2}, {40000, 3}, {59900, 4}})
            h.add(3, s.ms, s.value);
        QCOMPARE(h.series(3, now), expected);
        QCOMPARE(h.hasSamples(3, now), !expected.isEmpty());
        QVERIFY(h.series(4, now).isEmpty());
    }

    // Whether a channel has anything in the window is told by its newest
    // sample, also after older ones have left the ring; one exactly 60 s old
    // is still in it.
    void theNewestSampleTellsWhetherAChannelHasSamples_data()
    {
        QTest::addColumn<qint64>("now");
        QTest::addColumn<bool>("has");
        QTest::newRow("the newest 59 s old") << qint64(129000) << true;
        QTest::newRow("the newest exactly 60 s old") << qint64(130000) << true;
        QTest::newRow("the newest just gone") << qint64(130001) << false;
    }
    void theNewestSampleTellsWhetherAChannelHasSamples()
    {
        QFETCH(qint64, now);
        QFETCH(bool, has);
        AdcHistory h;
        h.add(5, 0, 1);
        h.add(5, 1000, 2);
        h.add(5, 70000, 3); // the first two leave
        QCOMPARE(h.hasSamples(5, now), has);
        QCOMPARE(h.series(5, now), (has ? Samples{{70000, 3}} : Samples{}));
    }

    // An answer that comes exactly a minute after another keeps it.
    void anAnswerAMinuteLaterKeepsTheFirst()
    {
        AdcHistory h;
        h.add(7, 0, 1);
        h.add(7, 60000, 2);
        QCOMPARE(h.series(7, 60000), (Samples{{0, 1}, {60000, 2}}));
        h.add(7, 60001, 3);
        QCOMPARE(h.series(7, 60001), (Samples{{60000, 2}, {60001, 3}}));
    }

    void channelsAreKeptApart()
    {
        AdcHistory h;
        h.add(0, 10, 100);
        h.add(15, 20, 4095);
        h.add(0, 30, -5); // kept as answered; the chart limits it when drawing
        h.add(16, 40, 1); // no such channel
        h.add(-1, 40, 1);
        QCOMPARE(h.series(0, 100), (Samples{{10, 100}, {30, -5}}));
        QCOMPARE(h.series(15, 100), (Samples{{20, 4095}}));
        for (int c = 1; c < 15; ++c)
            QVERIFY(h.series(c, 100).isEmpty());
        h.clear();
        QVERIFY(h.series(0, 100).isEmpty());
    }

    // More answers than the room of a channel within a minute: the newest
    // kCapacity stay.
    void aFullRingDropsTheOldest()
    {
        AdcHistory h;
        const int n = AdcHistory::kCapacity + 10;
        for (int i = 0; i < n; ++i)
            h.add(1, i / 2, i); // two answers a millisecond
        const Samples kept = h.series(1, n / 2);
        QCOMPARE(kept.size(), AdcHistory::kCapacity);
        QCOMPARE(kept.first().value, 10);
        QCOMPARE(kept.last().value, n - 1);
    }

    // After two months of running (far beyond 2^31 ms) the times are still
    // exact, and the samples of the last minute survive every change of the
    // internal time base.
    void timesStayExactOverMonths()
    {
        AdcHistory h;
        const qint64 day = qint64(24) * 3600 * 1000;
        h.add(2, 5, 1);
        for (int d = 1; d <= 60; ++d) {
            const qint64 t = d * day;
            h.add(2, t, d);
            h.add(2, t + 30000, d + 100);
            QCOMPARE(h.series(2, t + 30000), (Samples{{t, d}, {t + 30000, d + 100}}));
        }
        QCOMPARE(h.series(2, 60 * day + 60001), (Samples{{60 * day + 30000, 160}}));
    }
};

QTEST_APPLESS_MAIN(AdcHistoryTest)
#include "test_adc_history.moc"
