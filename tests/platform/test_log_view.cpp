// SPDX-License-Identifier: MIT
// The logs: append at the end and show it, clear, copy, time-stamp lines.

#include <QtTest>

#include <optional>

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>

#include "GroundContext.h"
#include "platform/StoreContext.h"
#include "platform/TLogView.h"

// Exercises a log widget that keeps its text in a store and shows the lines as rows. Each test
// builds its logs as locals inside the context that init() makes, so they are destroyed before
// cleanup() ends that context. Lines go in, flush() stands in for the next frame, and the rows,
// the scroll bar or the selection are then checked. The last two tests let two logs use one store
// and check what is kept, and what is given back to the pool when either log is cleared.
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
        // Rows count from 0, so the last of the 1000 lines is row 999 and the rows in sight must
        // reach at least 1000.
        QVERIFY(first + log.visibleRowCount() >= 1000); // the last line is in sight
        QTRY_COMPARE(log.verticalScrollBar()->value(), log.verticalScrollBar()->maximum());
    }

    void hiddenLogCatchesUpWhenShown()
    {
        TLogView log(QStringLiteral("SPS_RX"));
        log.resize(300, 200);
        for (int i = 0; i < 500; ++i)
            log.appendLine(QStringLiteral("x"));
        // The log is still hidden here, so the scroll bar must already stand at the end once the
        // window comes up.
        log.flush();
        log.show();
        QVERIFY(QTest::qWaitForWindowExposed(&log));
        QCOMPARE(log.verticalScrollBar()->value(), log.verticalScrollBar()->maximum());
        // Without this the comparison above would also pass with 0 on both sides, when there is
        // nothing to scroll.
        QVERIFY(log.verticalScrollBar()->maximum() > 0);
    }

    void copiesTheSelectedLines()
    {
        TLogView log(QStringLiteral("Memo_TX"));
        log.appendLine(QStringLiteral("a"));
        log.appendLine(QString::fromLatin1("b\xE4"));
        log.appendLine(QStringLiteral("c"));
        log.flush();
        // The range is given backwards, from row 2 to row 1. The text still comes in row order,
        // joined by LF with none at the end.
        log.selectRows(2, 1);
        QCOMPARE(log.selectedText(), QString::fromLatin1("b\xE4\nc"));
        QTest::keySequence(&log, QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(), QString::fromLatin1("b\xE4\nc"));
        log.selectAll();
        QCOMPARE(log.selectedText(), QString::fromLatin1("a\nb\xE4\nc"));
    }

    void clearEmptiesAndDropsTheSelection()
    {
        TLogView log(QStringLiteral("Memo_RX"));
        log.appendLine(QStringLiteral("a"));
        // The stamp is in milliseconds: 3723004 = 3600000 + 120000 + 3000 + 4, that is
        // 01:02:03.004.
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
        rx.shareLinesWith(console);
        // Stores the line once and hands the same index to both logs, so that each gets a row for
        // it.
        const auto both = [&](const QByteArray &line) {
            const int kept = rx.store().append(line);
            rx.appendStored(kept, line);
            console.appendStored(kept, line);
        };
        rx.appendTimeStamp(3723004);
        both("OK");
        console.appendLatin1("only the console");
        both("SPS_AKTIV");
        // Three and not four: the time stamp is a row of rx alone and takes no place in the store.
        QCOMPARE(rx.store().count(), 3);
        QCOMPARE(&rx.store(), &console.store());
        QCOMPARE(rx.lines(), (QStringList{"01:02:03.004", "OK", "SPS_AKTIV"}));
        QCOMPARE(console.lines(), (QStringList{"OK", "only the console", "SPS_AKTIV"}));
        QCOMPARE(rx.line(2), QStringLiteral("SPS_AKTIV"));
        QCOMPARE(console.line(1), QStringLiteral("only the console"));
        // The stamp 01:02:03.004 has 12 characters, and "only the console" has 16.
        QCOMPARE(rx.source()->maxRowLength(), 12);
        QCOMPARE(console.source()->maxRowLength(), 16);
    }

    // Clearing one log keeps the lines the other still shows and frees the
    // rest; clearing both frees everything.
    void clearingOneKeepsWhatTheOtherShows()
    {
        SpillPool &pool = StoreContext::current().spillPool();
        // The pool's use before the logs exist; later figures are taken against it.
        const qint64 before = pool.bytesInMemory() + pool.bytesSpilled();
        TLogView rx(QStringLiteral("Memo_RX"));
        TLogView console(QStringLiteral("SPS_RX"));
        rx.shareLinesWith(console);
        const int lines = 700000; // 10 MB of lines
        for (int i = 0; i < lines; ++i) {
            const QByteArray line = "ADC_RD_A07:" + QByteArray::number(i);
            const int kept = rx.store().append(line);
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
        // The console still needs 1000 of 700000 lines, about 0.14 %. A third is a generous bound,
        // yet it fails if the lines that only rx showed stay.
        QVERIFY2(kept <= full / 3, qPrintable(QStringLiteral("%1 of %2").arg(kept).arg(full)));
        rx.appendLatin1("next");
        QCOMPARE(rx.lines(), QStringList{"next"});
        console.clear();
        // rx holds "next" again, so it has to be cleared a second time before the store can be
        // empty.
        rx.clear();
        QCOMPARE(rx.store().count(), 0);
        QCOMPARE(pool.bytesInMemory() + pool.bytesSpilled(), before);
    }
};

QTEST_MAIN(LogViewTest)
#include "test_log_view.moc"
