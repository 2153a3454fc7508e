// SPDX-License-Identifier: MIT
// The ADC page's chart against a pty board: the series of the checked
// channels after a few answers, its window of 60 s on a clock the test
// steps (the window's held clock), no drawing while the page is hidden, and nothing on the line.

#include "TerminalFixture.h"

#include <QTabBar>

#include "terminal/AdcChart.h"

using Samples = QList<AdcHistory::Sample>;

namespace {
// The user's click on a page tab.
void clickTab(QTabWidget *tabs, QWidget *page)
{
    QTabBar *bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tabs->indexOf(page)).center());
}

struct ChartFixture : TerminalFixture {
    AdcChart *chart = find<AdcChart>(QStringLiteral("ADC_Chart"));
    // The chart's time (the fixture's held clock) moves on to `at`; the
    // timers' ticks that fall due meanwhile wait (as during a long handler).
    void setTime(qint64 at)
    {
        QVERIFY(at >= clock.nowMs());
        clock.spend(int(at - clock.nowMs()));
    }

    // The ADC page in sight, the port open, the tab enabled.
    bool onThePage()
    {
        if (!ready())
            return false;
        clickTab(form->PC_Main, tab);
        clickTab(tab->Terminal_Main, adc);
        return QTest::qWaitForWindowExposed(form.get()) && chart->isVisible();
    }
    void check(int channel)
    {
        adc->ADC[size_t(channel)]->click();
        board.drain(); // ADC_IN_...
    }
    // The board answers at the chart's time `at`; the answer is waited for.
    void answer(qint64 at, const QByteArray &line)
    {
        setTime(at);
        boardSends(line + "\r");
    }
};
} // namespace

class AdcChartTest : public QObject {
    Q_OBJECT
private slots:
    // At any font the scales' labels ("4095", "-60 s" … "0 s") and the
    // legend ("C-05") have room around the plot area, so none is cut off.
    void labelsHaveRoomAtAnyFont_data()
    {
        QTest::addColumn<int>("points");
        QTest::newRow("small") << 7;
        QTest::newRow("usual") << 10;
        QTest::newRow("large") << 18;
        QTest::newRow("very large") << 28;
    }
    void labelsHaveRoomAtAnyFont()
    {
        QFETCH(int, points);
        ChartFixture f;
        QVERIFY(f.onThePage());
        QFont font = f.chart->font();
        font.setPointSize(points);
        f.chart->setFont(font);
        f.form->resize(f.form->size() + QSize(200, 200)); // room for the chart to grow into
        f.chart->resize(qMax(f.chart->width(), 600), qMax(f.chart->height(), f.chart->minimumSizeHint().height()));
        const QFontMetrics fm(font);
        const QRect area = f.chart->plotArea();
        const QRect all = f.chart->rect();
        QVERIFY2(area.left() - 4 >= fm.horizontalAdvance(QStringLiteral("4095")), qPrintable(QString::number(area.left())));
        QVERIFY(area.top() >= fm.height() + 4); // the legend, and half of the top label
        QVERIFY(all.bottom() - area.bottom() >= fm.height() + 2);
        QVERIFY(all.right() - area.right() >= fm.horizontalAdvance(QStringLiteral("0 s")) / 2);
        QVERIFY(area.height() >= 40);
        QVERIFY(f.chart->minimumSizeHint().height() >= (area.top() - all.top()) + (all.bottom() - area.bottom()) + 40);
    }

    void startsEmptyBelowTheRows()
    {
        ChartFixture f;
        QVERIFY(f.chart);
        QVERIFY(f.onThePage());
        QVERIFY(f.chart->geometry().top() > f.adc->ADC_Cyc->geometry().bottom());
        for (int c = 0; c < 16; ++c) {
            QVERIFY(!f.chart->channelShown(c));
            QVERIFY(f.chart->series(c).isEmpty());
        }
        QVERIFY(f.chart->isEnabled());
    }

    void answersMakeTheSeriesOfTheCheckedChannels()
    {
        ChartFixture f;
        QVERIFY(f.onThePage());
        f.check(0);
        f.check(15);
        QVERIFY(f.chart->channelShown(0) && f.chart->channelShown(15) && !f.chart->channelShown(1));
        f.answer(1000000, "ADC_RD_A00=0100");
        f.answer(1000250, "ADC_RD_c05:4095");
        f.answer(1000500, "ADC_RD_A00=-123");
        f.answer(1000750, "ADC_RD_A00:$7FF");
        f.answer(1001000, "ADC_RD_A00:12 4"); // not a number: no sample
        QTRY_COMPARE(f.chart->series(0), (Samples{{1000000, 100}, {1000500, -123}, {1000750, 2047}}));
        QCOMPARE(f.chart->series(15), (Samples{{1000250, 4095}}));
        for (int c = 1; c < 15; ++c)
            QVERIFY(f.chart->series(c).isEmpty());
        QCOMPARE(f.errors().size(), 1);
        // The bars got the same answers.
        QTRY_COMPARE(f.adc->Value[0]->text(), QStringLiteral("2047"));

        // Unchecking a channel takes it off the chart, and sends nothing.
        f.adc->ADC[15]->click();
        QVERIFY(!f.chart->channelShown(15));
        QVERIFY(f.silent());
    }

    void theWindowIsTheLastMinute()
    {
        ChartFixture f;
        QVERIFY(f.onThePage());
        f.check(3);
        f.answer(1000000, "ADC_RD_A03=1000");
        f.answer(1030000, "ADC_RD_A03=2000");
        f.answer(1059000, "ADC_RD_A03=3000");
        QTRY_COMPARE(f.chart->series(3).size(), 3);
        f.setTime(1060000); // the first answer is a minute old
        QCOMPARE(f.chart->series(3).size(), 3);
        f.setTime(1060001);
        QCOMPARE(f.chart->series(3), (Samples{{1030000, 2000}, {1059000, 3000}}));
        f.setTime(1119000);
        QCOMPARE(f.chart->series(3), (Samples{{1059000, 3000}}));
        f.setTime(1119001);
        QVERIFY(f.chart->series(3).isEmpty());
    }

    // While the GPIO page is shown the chart keeps the answers but draws
    // nothing; back on the ADC page it is drawn with them.
    void nothingIsDrawnWhileThePageIsHidden()
    {
        ChartFixture f;
        QVERIFY(f.onThePage());
        f.check(5);
        f.answer(1000000, "ADC_RD_A05=1000");
        QTRY_VERIFY(f.chart->paintCount() > 0);
        clickTab(f.tab->Terminal_Main, f.gpio);
        QVERIFY(!f.chart->isVisible());
        const int painted = f.chart->paintCount();
        for (int i = 1; i <= 10; ++i)
            f.answer(1000000 + i * 100, "ADC_RD_A05=2000");
        FormFixture::pump(100);
        QCOMPARE(f.chart->paintCount(), painted);
        QCOMPARE(f.chart->series(5).size(), 11);
        clickTab(f.tab->Terminal_Main, f.adc);
        QTRY_VERIFY(f.chart->paintCount() > painted);
    }

    // A break in a channel's line (its answers stopped for a while) leaves
    // the plot empty between the answers before and after it, drawn whole
    // or bit by bit as the answers come.
    void aBreakLeavesAGap_data()
    {
        QTest::addColumn<bool>("drawnBetween");
        QTest::newRow("drawn whole") << false;
        QTest::newRow("drawn as the answers come") << true;
    }
    void aBreakLeavesAGap()
    {
        QFETCH(bool, drawnBetween);
        ChartFixture f;
        QVERIFY(f.onThePage());
        f.check(0);
        f.answer(1000000, "ADC_RD_A00=2048");
        f.answer(1001000, "ADC_RD_A00=2048");
        if (drawnBetween)
            (void)f.chart->grab();
        f.setTime(1002000);
        f.chart->breakLine(0);
        f.answer(1040000, "ADC_RD_A00=2048");
        f.answer(1041000, "ADC_RD_A00=2048");
        QTRY_COMPARE(f.chart->series(0).size(), 5);
        if (!drawnBetween) // a new size draws the whole minute afresh
            f.form->resize(f.form->width() + 20, f.form->height());
        const QImage picture = f.chart->grab().toImage();
        // The answers before the break are about 40 s old (a third of the
        // way from the left), those after it at the right end.
        const QRgb line = AdcChart::channelColour(0).rgb();
        auto columnsWithLine = [&](double from, double to) {
            int found = 0;
            for (int x = int(picture.width() * from); x < int(picture.width() * to); ++x)
                for (int y = 0; y < picture.height(); ++y)
                    if (picture.pixel(x, y) == line) {
                        ++found;
                        break;
                    }
            return found;
        };
        QCOMPARE(columnsWithLine(0.45, 0.85), 0);
        QVERIFY(columnsWithLine(0.92, 1.0) > 0); // the line after the break is drawn
    }

    // The drawn lines move left as time passes: a minute spans the plot, so
    // 15 s move a line by a quarter of its width, whether answers come or not.
    void theLinesMoveLeftAsTimePasses()
    {
        ChartFixture f;
        QVERIFY(f.onThePage());
        f.check(3);
        for (qint64 at = 1000000; at <= 1005000; at += 500)
            f.answer(at, "ADC_RD_A03=2048");
        QTRY_COMPARE(f.chart->series(3).size(), 11);
        const QColor colour = AdcChart::channelColour(3);
        // Where the line of constant value is drawn: the first and last
        // column of the row that holds the most of the channel's colour
        // (more than its square in the legend does).
        auto drawnColumns = [&](int &first, int &last) {
            const QImage image = f.chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
            int most = 0;
            first = last = -1;
            for (int y = 0; y < image.height(); ++y) {
                int count = 0, from = -1, to = -1;
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixel(x, y) == colour.rgb()) {
                        ++count;
                        from = from < 0 ? x : from;
                        to = x;
                    }
                if (count > most) {
                    most = count;
                    first = from;
                    last = to;
                }
            }
        };
        int first = 0, last = 0;
        drawnColumns(first, last);
        QVERIFY2(last > first + 10, qPrintable(QStringLiteral("drawn in columns %1 to %2").arg(first).arg(last)));
        f.setTime(f.clock.nowMs() + 15000);
        int movedFirst = 0, movedLast = 0;
        drawnColumns(movedFirst, movedLast);
        // The line's 5 s, now drawn whole, give the scale: 15 s are three times them.
        const int expected = 3 * (movedLast - movedFirst);
        QVERIFY2(qAbs((first - movedFirst) - expected) <= 6, // (whole pixels, three times the width's rounding)
                 qPrintable(QStringLiteral("columns %1 to %2 became %3 to %4; %5 expected to the left")
                                .arg(first).arg(last).arg(movedFirst).arg(movedLast).arg(expected)));
    }

    // A running scan with the chart in sight: the line carries the scan's
    // commands and nothing else.
    void theChartSendsNothing()
    {
        ChartFixture f;
        QVERIFY(f.onThePage());
        f.check(1);
        f.adc->ADC_Cyc->click();
        f.answer(f.clock.nowMs(), "ADC_RD_A01=0500"); // (the chart's time stays with the scan's)
        for (int tick = 0; tick < 3; ++tick) {
            f.clock.advance(f.form->ADC_Repeat->Interval()); // the scan's tick
            f.answer(f.clock.nowMs(), "ADC_RD_A01=0600");
        }
        f.adc->ADC_Cyc->click();
        QTRY_VERIFY(f.chart->paintCount() > 0);
        QCOMPARE(f.received(), QList<QByteArray>(3, "ADC_RD_A01"));
        QVERIFY(f.silent());
    }
};

QTEST_MAIN(AdcChartTest)
#include "test_adc_chart.moc"
