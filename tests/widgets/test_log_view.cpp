// SPDX-License-Identifier: MIT
// The logs: append at the end and show it, clear, copy, time-stamp lines; a
// row of any length is drawn by what is in sight of it.

#include <QtTest>

#include <optional>

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <climits>

#include "GroundContext.h"
#include "widgets/SnapshotSave.h"
#include "base/SteppedClock.h"
#include "store/StoreContext.h"
#include "widgets/TLogView.h"

namespace {

// Character i of a long row: a pattern that shows a part drawn in the wrong place.
char patternAt(qint64 i) { return char('A' + (i * 7 + i / 26) % 26); }

QByteArray pattern(qint64 from, qint64 n)
{
    QByteArray out(qsizetype(n), Qt::Uninitialized);
    for (qint64 i = 0; i < n; ++i)
        out[qsizetype(i)] = patternAt(from + i);
    return out;
}

// One row of 100 MB, made up as it is asked for; counts the characters it hands out.
class HugeRow : public TLineSource {
public:
    static constexpr qint64 kLength = 100 * 1000 * 1000;
    mutable qint64 handedOut = 0;
    qint64 rowCount() const override { return 1; }
    QString rowText(qint64) const override
    {
        handedOut += kLength;
        return QString::fromLatin1(pattern(0, kLength));
    }
    QString rowPart(qint64, qint64 from, int n) const override
    {
        const qint64 m = qBound(qint64(0), qint64(n), kLength - from);
        handedOut += m;
        return QString::fromLatin1(pattern(from, m));
    }
    int maxRowLength() const override { return int(kLength); }
};

// Three thousand million rows "row <n>", made up as they are asked for: more
// than the scroll bar's range has steps.
struct ManyRows : TLineSource {
    static constexpr qint64 kRows = 3000000000LL;
    qint64 rowCount() const override { return kRows; }
    QString rowText(qint64 row) const override { return QStringLiteral("row %1").arg(row); }
    int maxRowLength() const override { return 14; }
};

// Two logs of one size side by side, each with one line.
struct TwoLogs {
    TLogView whole{QStringLiteral("whole")}, part{QStringLiteral("part")};
    TwoLogs(const QByteArray &wholeLine, const QByteArray &partLine)
    {
        for (TLogView *log : {&whole, &part}) {
            log->resize(400, 120);
            log->show();
        }
        whole.appendLatin1(wholeLine);
        part.appendLatin1(partLine);
        whole.flush();
        part.flush();
    }
    // The user drags each horizontal scroll bar to its end.
    void scrollToRowEnds()
    {
        for (TLogView *log : {&whole, &part})
            log->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    }
    bool lookAlike() { return whole.viewport()->grab().toImage() == part.viewport()->grab().toImage(); }
};

} // namespace

class LogViewTest : public QObject {
    Q_OBJECT
    std::optional<GroundContext> context_; // anew for each test

private slots:
    void init() { context_.emplace(); }
    void cleanup() { context_.reset(); }

    void appendedLinesAreThereAtOnceAndShownAtTheNextFrame()
    {
        TLogView log(QStringLiteral("Memo_RX"));
        log.resize(300, 200);
        log.show();
        QVERIFY(QTest::qWaitForWindowExposed(&log));
        for (int i = 0; i < 1000; ++i)
            log.appendLine(QStringLiteral("line %1").arg(i));
        QCOMPARE(log.count(), 1000); // the store has them at once
        QCOMPARE(log.line(999), QStringLiteral("line 999"));
        log.flush(); // what the next frame does
        const int first = log.firstVisibleRow();
        QVERIFY(first > 0);
        QVERIFY(first + log.visibleRowCount() >= 1000); // the last line is in sight
        QTRY_COMPARE(log.verticalScrollBar()->value(), log.verticalScrollBar()->maximum());
    }

    void hiddenLogCatchesUpWhenShown()
    {
        TLogView log(QStringLiteral("SPS_RX"));
        log.resize(300, 200);
        for (int i = 0; i < 500; ++i)
            log.appendLine(QStringLiteral("x"));
        log.flush();
        log.show();
        QVERIFY(QTest::qWaitForWindowExposed(&log));
        QCOMPARE(log.verticalScrollBar()->value(), log.verticalScrollBar()->maximum());
        QVERIFY(log.verticalScrollBar()->maximum() > 0);
    }

    void copiesTheSelectedLines()
    {
        TLogView log(QStringLiteral("Memo_TX"));
        log.appendLine(QStringLiteral("a"));
        log.appendLine(QString::fromLatin1("b\xE4"));
        log.appendLine(QStringLiteral("c"));
        log.flush();
        log.selectRows(2, 1);
        QCOMPARE(log.selectedText(), QString::fromLatin1("b\xE4\nc"));
        QTest::keySequence(&log, QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(), QString::fromLatin1("b\xE4\nc"));
        log.selectAll();
        QCOMPARE(log.selectedText(), QString::fromLatin1("a\nb\xE4\nc"));
    }

    // A row of 100 MB: a paint takes only the characters in sight of it, at
    // its start and scrolled to its end.
    void hugeRowPaintsWhatIsInSight()
    {
        HugeRow row;
        TLineView view(QStringLiteral("view"));
        view.setSource(&row);
        view.resize(400, 120);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.rowsChanged(false);
        view.flush();
        for (bool atEnd : {false, true}) {
            if (atEnd)
                view.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
            row.handedOut = 0;
            view.viewport()->repaint();
            QVERIFY2(row.handedOut > 0 && row.handedOut < 1000, qPrintable(QString::number(row.handedOut)));
        }
        QVERIFY(view.horizontalScrollBar()->maximum() > 0);
    }

    // What is drawn of a long row is what the whole row shows there: at its
    // start, and at its end beyond the first chunks of the store.
    void longRowLooksAsWhole()
    {
        // The lengths differ by a multiple of 64 characters, so that both rows
        // end at the same fraction of a pixel (a glyph advance is a multiple
        // of 1/64 pixel).
        const qint64 tail = 517;
        const QByteArray line = pattern(0, 3 * 1024 * 1024 + tail);
        {
            TwoLogs logs(line, line.left(500));
            QVERIFY(QTest::qWaitForWindowExposed(&logs.part));
            QVERIFY(logs.lookAlike());
        }
        TwoLogs logs(line, line.right(tail));
        QVERIFY(QTest::qWaitForWindowExposed(&logs.part));
        logs.scrollToRowEnds();
        QVERIFY(logs.whole.horizontalScrollBar()->value() > 8 * 1024 * 1024);
        QVERIFY(logs.lookAlike());
        // and not only where both are blank
        QVERIFY(logs.whole.viewport()->grab().toImage() != TwoLogs(line, QByteArray()).part.viewport()->grab().toImage());
    }

    // A view of more rows than 2^31 shows its end, and the user reaches any
    // row: by the scroll bar, the keys, a click and copy.
    void rowsPastTwoToTheThirtyOne()
    {
        ManyRows rows;
        TLineView view(QStringLiteral("view"));
        view.setSource(&rows);
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.rowsChanged(true);
        view.flush();
        const qint64 last = ManyRows::kRows - 1;
        QVERIFY(view.firstVisibleRow() > INT_MAX);
        QVERIFY(!view.rowRect(last).isEmpty());
        QVERIFY(view.rowRect(view.firstVisibleRow() - 1).isEmpty());

        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(10, view.rowHeight() / 2));
        QCOMPARE(view.currentRow(), view.firstVisibleRow());
        QTest::keySequence(&view, QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("row %1").arg(view.firstVisibleRow()));
        const qint64 clicked = view.currentRow();
        QTest::keyClick(&view, Qt::Key_Up); // the selection moves one row, into sight
        QCOMPARE(view.currentRow(), clicked - 1);
        QVERIFY(!view.rowRect(clicked - 1).isEmpty());

        view.clearSelection();
        QTest::keyClick(&view, Qt::Key_Home);
        QCOMPARE(view.firstVisibleRow(), 0);
        QTest::keyClick(&view, Qt::Key_Down); // one row, not one step of the scaled bar
        QCOMPARE(view.firstVisibleRow(), 1);
        QTest::keyClick(&view, Qt::Key_End);
        QVERIFY(!view.rowRect(last).isEmpty());

        // The scroll bar dragged to its middle shows the middle rows.
        QScrollBar *bar = view.verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        QVERIFY(qAbs(view.firstVisibleRow() - ManyRows::kRows / 2) < 100);
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        QVERIFY(!view.rowRect(last).isEmpty());
    }

    void clearEmptiesAndDropsTheSelection()
    {
        TLogView log(QStringLiteral("Memo_RX"));
        log.appendLine(QStringLiteral("a"));
        log.appendTimeStamp(3723004);
        log.selectAll();
        QCOMPARE(log.lines(), (QStringList{"a", "01:02:03.004"}));
        log.clear();
        QCOMPARE(log.count(), 0);
        QVERIFY(!log.hasSelection());
        log.appendLine(QStringLiteral("new"));
        QCOMPARE(log.lines(), QStringList{"new"});
    }

    // Two logs that show the same received lines keep each line once; each
    // log has its own rows, its own stamps and its own longest row.
    void logsThatShareKeepALineOnce()
    {
        TLogView rx(QStringLiteral("Memo_RX"));
        TLogView console(QStringLiteral("SPS_RX"));
        const auto shared = std::make_shared<SharedLines>(StoreContext::current().spillPool());
        rx.showLinesOf(shared);
        console.showLinesOf(shared);
        const auto both = [&](const QByteArray &line) {
            const qint64 kept = rx.store().append(line);
            rx.appendStored(kept, line);
            console.appendStored(kept, line);
        };
        rx.appendTimeStamp(3723004);
        both("OK");
        console.appendLatin1("only the console");
        both("SPS_AKTIV");
        QCOMPARE(rx.store().count(), 3);
        QCOMPARE(&rx.store(), &console.store());
        QCOMPARE(rx.lines(), (QStringList{"01:02:03.004", "OK", "SPS_AKTIV"}));
        QCOMPARE(console.lines(), (QStringList{"OK", "only the console", "SPS_AKTIV"}));
        QCOMPARE(rx.line(2), QStringLiteral("SPS_AKTIV"));
        QCOMPARE(console.line(1), QStringLiteral("only the console"));
        QCOMPARE(rx.source()->maxRowLength(), 12);
        QCOMPARE(console.source()->maxRowLength(), 16);
    }

    // Clearing one log keeps the lines the other still shows and frees the
    // rest; clearing both frees everything.
    void clearingOneKeepsWhatTheOtherShows()
    {
        SpillPool &pool = StoreContext::current().spillPool();
        const qint64 before = pool.bytesInMemory() + pool.bytesSpilled();
        TLogView rx(QStringLiteral("Memo_RX"));
        TLogView console(QStringLiteral("SPS_RX"));
        const auto shared = std::make_shared<SharedLines>(StoreContext::current().spillPool());
        rx.showLinesOf(shared);
        console.showLinesOf(shared);
        const int lines = 700000; // 10 MB of lines
        for (int i = 0; i < lines; ++i) {
            const QByteArray line = "ADC_RD_A07:" + QByteArray::number(i);
            const qint64 kept = rx.store().append(line);
            rx.appendStored(kept, line);
            if (i >= lines - 1000) // the console was switched on late
                console.appendStored(kept, line);
        }
        const qint64 full = pool.bytesInMemory() + pool.bytesSpilled() - before;
        rx.clear();
        QCOMPARE(rx.count(), 0);
        QCOMPARE(console.count(), 1000);
        QCOMPARE(console.line(0), QStringLiteral("ADC_RD_A07:699000"));
        QCOMPARE(console.line(999), QStringLiteral("ADC_RD_A07:699999"));
        const qint64 kept = pool.bytesInMemory() + pool.bytesSpilled() - before;
        QVERIFY2(kept <= full / 3, qPrintable(QStringLiteral("%1 of %2").arg(kept).arg(full)));
        rx.appendLatin1("next");
        QCOMPARE(rx.lines(), QStringList{"next"});
        console.clear();
        rx.clear();
        QCOMPARE(rx.store().count(), 0);
        QCOMPARE(pool.bytesInMemory() + pool.bytesSpilled(), before);
    }

    // A log cleared while its save runs: the save still writes every line
    // the log held, also those another log that shares the store does not
    // show, and the lines go once the save is done.
    void aClearedLogsSaveKeepsItsLines()
    {
        SteppedClock clock(SteppedClock::Frames::Held);
        Clock::install(&clock);
        SpillPool &pool = StoreContext::current().spillPool();
        const qint64 before = pool.bytesInMemory() + pool.bytesSpilled();
        TLogView rx(QStringLiteral("Memo_RX"));
        TLogView console(QStringLiteral("SPS_RX"));
        const auto shared = std::make_shared<SharedLines>(StoreContext::current().spillPool());
        rx.showLinesOf(shared);
        console.showLinesOf(shared);
        const int lines = 400000; // several chunks of lines
        for (int i = 0; i < lines; ++i) {
            const QByteArray line = "ADC_RD_A07:" + QByteArray::number(i);
            const qint64 kept = rx.store().append(line);
            rx.appendStored(kept, line);
            if (i >= lines - 10)
                console.appendStored(kept, line);
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.txt"));
        rx.saveToFile(path);
        rx.clear(); // before the save has begun
        rx.appendLatin1("after the clear");
        // The frames go on until the save has ended: a writer behind the
        // formatting lets the save wait for a later frame.
        QElapsedTimer waited;
        waited.start();
        while (!rx.findChildren<SnapshotSave *>().isEmpty() && waited.elapsed() < 60000) {
            clock.advance(10);
            QTest::qWait(1);
        }
        QVERIFY(rx.findChildren<SnapshotSave *>().isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> saved = file.readAll().split('\n');
        QCOMPARE(saved.size(), lines + 1);
        QCOMPARE(saved[0], QByteArray("ADC_RD_A07:0\r"));
        QCOMPARE(saved[lines - 1], QByteArray("ADC_RD_A07:399999\r"));
        QCOMPARE(console.count(), 10);
        QCOMPARE(rx.lines(), QStringList{"after the clear"});
        rx.clear();
        console.clear();
        QCOMPARE(pool.bytesInMemory() + pool.bytesSpilled(), before);
    }

    // A save formats the log between the other events, at the pace of the
    // installed clock's frames: while they are held it has not begun however
    // long the event loop runs; once they go on it ends with every line.
    void aSaveGoesOnAtTheFrames()
    {
        SteppedClock clock(SteppedClock::Frames::Held);
        Clock::install(&clock);
        TLogView log(QStringLiteral("Memo_RX"));
        for (int i = 0; i < 20000; ++i)
            log.appendLine(QStringLiteral("line %1").arg(i));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.txt"));
        log.saveToFile(path);
        QTest::qWait(100);
        QCOMPARE(log.findChildren<SnapshotSave *>().size(), 1);
        QVERIFY(!QFileInfo::exists(path)); // put in place only when complete
        clock.advance(0);
        QTRY_VERIFY_WITH_TIMEOUT(log.findChildren<SnapshotSave *>().isEmpty(), 30000);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.size(), 20001);
        QCOMPARE(lines[19999], QByteArray("line 19999\r"));
    }
};

QTEST_MAIN(LogViewTest)
#include "test_log_view.moc"
