// SPDX-License-Identifier: MIT
// The logs: append at the end and show it, clear, copy, time-stamp lines.

#include <QtTest>

#include <optional>

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>

#include "GroundContext.h"
#include "platform/TLogView.h"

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
};

QTEST_MAIN(LogViewTest)
#include "test_log_view.moc"
