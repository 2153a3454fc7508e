// SPDX-License-Identifier: MIT
// A log's rows over a line store: lines in store order, runs of them, time
// stamps shared by the lines of one arrival, read at random and in order, in
// memory or moved out.

#include <QtTest>

#include <random>

#include "store/LineRows.h"

namespace {

// "5" shows store line 5, "@100" the time stamp 100.
QString describe(const LineRows::Row &row)
{
    return row.line >= 0 ? QString::number(row.line) : QStringLiteral("@%1").arg(row.stamp);
}

// Takes the notation that describe() writes, one row per entry, so a script can be compared
// directly with the rows read back.
void run(LineRows &rows, const QStringList &script)
{
    for (const QString &op : script) {
        if (op.startsWith(u'@'))
            rows.addTimeStamp(op.mid(1).toInt());
        else
            rows.addLine(op.toInt());
    }
}

// Reads from row first until the reader reports the end; with first equal to the row count the
// result is empty.
QStringList readInOrder(const LineRows &rows, int first)
{
    QStringList out;
    LineRows::Reader reader(rows, first);
    for (LineRows::Row row{}; reader.next(&row);)
        out << describe(row);
    return out;
}

} // namespace

class LineRowsTest : public QObject {
    Q_OBJECT
private slots:
    void rows_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QList<LineStore::Range>>("ranges");
        QTest::newRow("lines in a row") << QStringList{"0", "1", "2"} << QList<LineStore::Range>{{0, 2}};
        QTest::newRow("one stamp for a notification")
            << QStringList{"@7", "0", "@7", "1", "@7", "2"} << QList<LineStore::Range>{{0, 2}};
        QTest::newRow("the stamp changes") << QStringList{"@7", "0", "@8", "1", "@8", "2"}
                                           << QList<LineStore::Range>{{0, 2}};
        QTest::newRow("lines other logs show are skipped")
            << QStringList{"0", "1", "5", "6", "@3", "9"} << QList<LineStore::Range>{{0, 1}, {5, 6}, {9, 9}};
        QTest::newRow("stamps without their line") << QStringList{"0", "@3", "@4", "1", "@4"}
                                                   << QList<LineStore::Range>{{0, 1}};
        QTest::newRow("stamped and plain lines alternate")
            << QStringList{"0", "@1", "1", "2", "@1", "3", "4"} << QList<LineStore::Range>{{0, 4}};
        // Stamps may go down from one row to the next: 86399999 is the last millisecond of a day,
        // 0 the first of the following one.
        QTest::newRow("past midnight") << QStringList{"@86399999", "10", "@0", "11", "@5", "12"}
                                       << QList<LineStore::Range>{{10, 12}};
        QTest::newRow("only a stamp") << QStringList{"@42"} << QList<LineStore::Range>{};
        QTest::newRow("none") << QStringList{} << QList<LineStore::Range>{};
    }
    void rows()
    {
        QFETCH(QStringList, script);
        QFETCH(QList<LineStore::Range>, ranges);
        SpillPool pool;
        LineRows rows(pool);
        run(rows, script);
        QCOMPARE(rows.count(), qint64(script.size()));
        for (int i = 0; i < script.size(); ++i)
            QCOMPARE(describe(rows.at(i)), script[i]);
        // Starts at each row in turn, so also between a stamp and its line and in the middle of a
        // run; the last start lies just past the end.
        for (int first = 0; first <= script.size(); ++first)
            QCOMPARE(readInOrder(rows, first), script.mid(first));
        const std::vector<LineStore::Range> got = rows.lineRanges();
        // A failed comparison leaves the test function here, so the loop below never indexes past
        // the ranges that were returned.
        QCOMPARE(int(got.size()), ranges.size());
        for (int i = 0; i < ranges.size(); ++i) {
            QCOMPARE(got[size_t(i)].first, ranges[i].first);
            QCOMPARE(got[size_t(i)].last, ranges[i].last);
        }
    }

    // Hundreds of thousands of runs, over many checkpoints: every row is what
    // was added, and the memory they take counts in the pool's budget.
    void manyRuns()
    {
        SpillPool pool;
        LineRows rows(pool);
        // The fixed seed gives the same rows in each run, so a row number reported as differing
        // can be found again.
        std::mt19937 random(26);
        std::vector<LineRows::Row> reference;
        int line = 0;
        int stamp = 1000;
        while (reference.size() < 2000000) {
            const unsigned what = random() % 8;
            // Of the eight values, 0 leaves a gap in the line numbers, 1 picks a new stamp without
            // adding it, 2 to 4 add the current stamp before the line, and 5 to 7 add the line
            // alone. A line is added in every case, so a pass gives one or two rows.
            if (what == 0) {
                line += 1 + int(random() % 300); // lines only the other log shows
            } else if (what == 1) {
                stamp = int(random() % 86400000);
            } else if (what < 5) {
                rows.addTimeStamp(stamp);
                reference.push_back({-1, stamp});
            }
            rows.addLine(line);
            reference.push_back({line++, 0});
        }
        QCOMPARE(rows.count(), qint64(reference.size()));
        QVERIFY2(pool.bytesInMemory() > 1000000, qPrintable(QString::number(pool.bytesInMemory())));
        // The stamp counts only for stamp rows; the reference holds a mere 0 for line rows.
        const auto same = [](const LineRows::Row &a, const LineRows::Row &b) {
            return a.line == b.line && (a.line >= 0 || a.stamp == b.stamp);
        };
        for (int i = 0; i < 20000; ++i) {
            const int row = int(random() % reference.size());
            if (!same(rows.at(row), reference[size_t(row)]))
                QFAIL(qPrintable(QStringLiteral("row %1 differs").arg(row)));
        }
        LineRows::Reader reader(rows, 0);
        LineRows::Row got{};
        for (const LineRows::Row &expected : reference)
            if (!reader.next(&got) || !same(got, expected))
                QFAIL(qPrintable(QStringLiteral("row %1 read in order differs").arg(reader.index() - 1)));
        QVERIFY(!reader.next(&got));
        rows.clear();
        // Clearing alone must bring the pool's count back to zero, while rows itself still exists.
        QCOMPARE(pool.bytesInMemory(), 0);
    }

    // A reader that reached the end goes on where the log grew: a save reads
    // up to where it began while new rows come in. "+x" adds x, "=x" reads
    // the next row and finds x, "." finds no more.
    void readerFollowsGrowth_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("the last run grows") << QStringList{"+0", "+1", "=0", "=1", ".", "+2", "=2", ".",
                                                           "+@5", "+3", "=@5", "=3", "."};
        QTest::newRow("the last run closes") << QStringList{"+0", "=0", "+@5", "+1", "=@5", "=1", "+7", "=7", "."};
        // When "=0" is read, another stamp and line have already been added behind it, so the
        // reader has to carry on from inside rows that grew after it last read.
        QTest::newRow("read in the middle of a run")
            << QStringList{"+@5", "+0", "=@5", "+@5", "+1", "=0", "=@5", "=1", "."};
    }
    void readerFollowsGrowth()
    {
        QFETCH(QStringList, steps);
        SpillPool pool;
        LineRows rows(pool);
        // Made while there are no rows yet and kept through all steps, so each "+" changes the
        // rows under a live reader.
        LineRows::Reader reader(rows, 0);
        for (const QString &step : steps) {
            LineRows::Row row{};
            if (step.startsWith(u'+'))
                run(rows, {step.mid(1)});
            else if (step == u'.')
                QVERIFY2(!reader.next(&row), qPrintable(describe(row)));
            else {
                QVERIFY2(reader.next(&row), qPrintable(step));
                QCOMPARE(describe(row), step.mid(1));
            }
        }
    }

    // The lines after clearing start at 3, below the 7 added before it: nothing of the old
    // numbering may carry over.
    void clearStartsAfresh()
    {
        SpillPool pool;
        LineRows rows(pool);
        run(rows, {"0", "@5", "1", "7"});
        rows.clear();
        QVERIFY(rows.isEmpty());
        QVERIFY(rows.lineRanges().empty());
        run(rows, {"3", "4"});
        // The extra parentheses keep the macro from taking the comma inside the braces as one
        // between its arguments.
        QCOMPARE(readInOrder(rows, 0), (QStringList{"3", "4"}));
    }
};

QTEST_APPLESS_MAIN(LineRowsTest)
#include "test_line_rows.moc"
