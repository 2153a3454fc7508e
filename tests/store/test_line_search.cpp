// SPDX-License-Identifier: MIT
// The search over a view's rows: next and previous from the selected row,
// wrapping at the ends, no match, case folding of Latin-1, and steps of a
// bounded number of rows that end with the same result as one long run.

#include <QtTest>

#include "store/LineSearch.h"
#include "store/LineSource.h"

namespace {
struct ListSource : TLineSource {
    QStringList rows;
    qint64 rowCount() const override { return rows.size(); }
    QString rowText(qint64 row) const override { return rows.at(row); }
    int maxRowLength() const override { return 80; }
};

// Three thousand million rows "row <n>", made up as they are asked for.
struct ManyRows : TLineSource {
    static constexpr qint64 kRows = 3000000000LL;
    qint64 rowCount() const override { return kRows; }
    QString rowText(qint64 row) const override { return QStringLiteral("row %1").arg(row); }
    int maxRowLength() const override { return 14; }
};

using D = LineSearch::Direction;
using O = LineSearch::Outcome;

const QStringList kRows = {"boot",           "ADC_RD_A00=0100", "GPIO_RD_A00=1", "adc_rd_b01=4095",
                           "OK",             "Grüße aus Köln",  "3 × 4 = 12",    "12 ÷ 3 = 4"};
} // namespace

Q_DECLARE_METATYPE(LineSearch::Direction)
Q_DECLARE_METATYPE(LineSearch::Outcome)

class LineSearchTest : public QObject {
    Q_OBJECT
private slots:
    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selected");
        QTest::addColumn<LineSearch::Direction>("direction");
        QTest::addColumn<LineSearch::Outcome>("outcome");
        QTest::addColumn<int>("row");
        QTest::newRow("first from the top") << "adc_rd" << -1 << D::Forward << O::Found << 1;
        QTest::newRow("the first row from the top") << "BOOT" << -1 << D::Forward << O::Found << 0;
        QTest::newRow("previous reaches the first row") << "boot" << 1 << D::Backward << O::Found << 0;
        QTest::newRow("next after the selected") << "adc_rd" << 1 << D::Forward << O::Found << 3;
        QTest::newRow("next wraps to the top") << "adc_rd" << 3 << D::Forward << O::Wrapped << 1;
        QTest::newRow("the last row selected wraps") << "boot" << 5 << D::Forward << O::Wrapped << 0;
        QTest::newRow("the selected row only") << "gpio" << 2 << D::Forward << O::Wrapped << 2;
        QTest::newRow("previous before the selected") << "adc_rd" << 3 << D::Backward << O::Found << 1;
        QTest::newRow("previous wraps to the bottom") << "adc_rd" << 1 << D::Backward << O::Wrapped << 3;
        QTest::newRow("previous from the bottom") << "A00" << -1 << D::Backward << O::Found << 2;
        QTest::newRow("previous from the first row") << "ok" << 0 << D::Backward << O::Wrapped << 4;
        QTest::newRow("in the middle of a row") << "=40" << -1 << D::Forward << O::Found << 3;
        QTest::newRow("upper case finds lower case") << "B01=4095" << -1 << D::Forward << O::Found << 3;
        QTest::newRow("umlaut in capitals") << "GRÜßE AUS KÖLN" << -1 << D::Forward << O::Found << 5;
        // The multiplication sign sits among the capitals but has no small letter.
        QTest::newRow("÷ is not a folded ×") << "÷" << -1 << D::Forward << O::Found << 7;
        QTest::newRow("× finds no ÷") << "×" << 6 << D::Forward << O::Wrapped << 6;
        QTest::newRow("nothing matches") << "SPS_AKTIV" << 2 << D::Forward << O::NotFound << -1;
        QTest::newRow("longer than every row") << "ADC_RD_A00=01000" << -1 << D::Forward << O::NotFound << -1;
        QTest::newRow("empty text") << "" << -1 << D::Forward << O::NotFound << -1;
        QTest::newRow("outside Latin-1") << "€" << -1 << D::Forward << O::NotFound << -1;
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(int, selected);
        QFETCH(LineSearch::Direction, direction);
        QFETCH(LineSearch::Outcome, outcome);
        QFETCH(int, row);
        ListSource source;
        source.rows = kRows;
        LineSearch search;
        QCOMPARE(search.run(source, text, selected, direction), outcome);
        if (outcome != O::NotFound)
            QCOMPARE(search.foundRow(), row);
    }

    // Rows past 2^31: found from a selected row there, in both directions,
    // and wrapping around the end.
    void rowsPastTwoToTheThirtyOne()
    {
        ManyRows source;
        LineSearch search;
        // One step of a thousand rows reaches each of them.
        search.start(source, QStringLiteral("row 2999999995"), 2999999990LL, D::Forward);
        QCOMPARE(search.step(1000), O::Found);
        QCOMPARE(search.foundRow(), 2999999995LL);
        search.start(source, QStringLiteral("row 2147483650"), 2147483655LL, D::Backward);
        QCOMPARE(search.step(1000), O::Found);
        QCOMPARE(search.foundRow(), 2147483650LL);
        search.start(source, QStringLiteral("row 1"), ManyRows::kRows - 3, D::Forward);
        QCOMPARE(search.step(1000), O::Wrapped);
        QCOMPARE(search.foundRow(), 1);
    }

    void emptySourceFindsNothing()
    {
        ListSource source;
        LineSearch search;
        QCOMPARE(search.run(source, QStringLiteral("a"), -1, D::Forward), O::NotFound);
        QCOMPARE(search.run(source, QStringLiteral("a"), -1, D::Backward), O::NotFound);
    }

    // Steps of a few rows come to the same row as one run, and each step
    // examines no more rows than it was given.
    void stepsEndWhereARunEnds_data()
    {
        QTest::addColumn<int>("budget");
        QTest::addColumn<int>("selected");
        QTest::addColumn<LineSearch::Direction>("direction");
        for (int budget : {1, 7, 100})
            for (int selected : {-1, 0, 500, 998})
                for (D direction : {D::Forward, D::Backward})
                    QTest::addRow("budget %d, selected %d, %s", budget, selected,
                                  direction == D::Forward ? "next" : "previous")
                        << budget << selected << direction;
    }
    void stepsEndWhereARunEnds()
    {
        QFETCH(int, budget);
        QFETCH(int, selected);
        QFETCH(LineSearch::Direction, direction);
        ListSource source;
        for (int i = 0; i < 999; ++i)
            source.rows << (i % 250 == 17 ? QStringLiteral("hit %1").arg(i) : QStringLiteral("row %1").arg(i));
        LineSearch reference;
        const O expected = reference.run(source, QStringLiteral("HIT"), selected, direction);

        struct Counting : TLineSource {
            const ListSource &inner;
            mutable int reads = 0;
            explicit Counting(const ListSource &s) : inner(s) {}
            qint64 rowCount() const override { return inner.rowCount(); }
            QString rowText(qint64 row) const override
            {
                ++reads;
                return inner.rowText(row);
            }
            int maxRowLength() const override { return 80; }
        } counting(source);
        LineSearch search;
        search.start(counting, QStringLiteral("HIT"), selected, direction);
        O outcome = O::Running;
        int steps = 0;
        while (outcome == O::Running) {
            counting.reads = 0;
            outcome = search.step(budget);
            QVERIFY(counting.reads <= budget);
            QVERIFY(++steps <= 1000);
        }
        QCOMPARE(outcome, expected);
        QCOMPARE(search.foundRow(), reference.foundRow());
    }

    // A log cleared while a search is under way: the search reads no row that
    // is gone and ends without a result.
    void rowsThatWentAwayAreNotRead()
    {
        ListSource source;
        for (int i = 0; i < 100; ++i)
            source.rows << QStringLiteral("row");
        LineSearch search;
        search.start(source, QStringLiteral("nothing"), -1, D::Forward);
        QCOMPARE(search.step(10), O::Running);
        source.rows = {"x"};
        QCOMPARE(search.step(1000), O::NotFound);
    }
};

QTEST_APPLESS_MAIN(LineSearchTest)
#include "test_line_search.moc"
