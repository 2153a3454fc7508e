// SPDX-License-Identifier: MIT
// A long operation that keeps the window busy shows the wait cursor and its
// progress in the status bar's last panel, which gets its own text back at the
// end. A send's progress counts in 64 bits.

#include <QtTest>

#include <QApplication>
#include <QLabel>
#include <optional>

#include "GroundContext.h"

#include "widgets/BusyProgress.h"
#include "widgets/SnapshotSave.h"
#include "widgets/TLogView.h"
#include "widgets/TStatusBar.h"

class BusyProgressTest : public QObject {
    Q_OBJECT
    std::optional<GroundContext> context_;

private slots:
    void init()
    {
        context_.emplace();
        BusyProgress::setShowAfterMs(0);
    }
    void cleanup() { context_.reset(); } // the display and the setting go with it

    // A save runs in steps while the window goes on: the busy cursor (not
    // the wait cursor), its progress counting up, the panel's text back at
    // the end.
    void progressOfASaveInTheStatusBar()
    {
        TStatusBar bar(QStringLiteral("StatusBar"), {200, 200, 0});
        bar.setPanelText(2, QStringLiteral("support@example.org"));
        QStringList shown;
        bool busyCursorWhileSaving = false;
        bool waitCursorWhileSaving = false;
        BusyProgress::setDisplay([&](const QString &text) {
            bar.showProgress(text);
            shown << bar.panelText(2);
            const QCursor *cursor = QApplication::overrideCursor();
            busyCursorWhileSaving |= cursor && cursor->shape() == Qt::BusyCursor;
            waitCursorWhileSaving |= cursor && cursor->shape() == Qt::WaitCursor;
        });
        TLogView log(QStringLiteral("Memo_RX"));
        constexpr int kLines = 2000000;
        for (int i = 0; i < kLines; ++i)
            log.appendLatin1("ADC_RD_A07:4095");
        QTemporaryDir dir;
        int ticksWhileSaving = 0;
        QTimer window; // stands for everything else the event loop does
        QObject::connect(&window, &QTimer::timeout, [&] { ++ticksWhileSaving; });
        window.start(0);
        log.saveToFile(dir.filePath(QStringLiteral("log.txt")));
        QTRY_VERIFY_WITH_TIMEOUT(log.findChildren<SnapshotSave *>().isEmpty(), 60000);
        window.stop();

        QVERIFY2(shown.size() >= 2, qPrintable(shown.join(QLatin1Char('|'))));
        QCOMPARE(shown.last(), QStringLiteral("support@example.org")); // cleared at the end
        const QRegularExpression progress(QStringLiteral("^Speichern: (\\d+) von %1 Zeilen \\((\\d+) %\\)$").arg(kLines));
        qint64 last = -1;
        for (const QString &text : shown.mid(0, shown.size() - 1)) {
            const QRegularExpressionMatch m = progress.match(text);
            QVERIFY2(m.hasMatch(), qPrintable(text));
            const qint64 done = m.captured(1).toLongLong();
            QVERIFY2(done >= last && done <= kLines && m.captured(2).toLongLong() == done * 100 / kLines, qPrintable(text));
            last = done;
        }
        QVERIFY(busyCursorWhileSaving);
        QVERIFY(!waitCursorWhileSaving);
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY2(ticksWhileSaving > shown.size(), qPrintable(QString::number(ticksWhileSaving)));
        QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("log.txt"))).size(), qint64(kLines) * 17);
    }

    void aQuickOperationShowsNothing()
    {
        BusyProgress::setShowAfterMs(60000);
        int calls = 0;
        BusyProgress::setDisplay([&](const QString &) { ++calls; });
        {
            BusyProgress busy(context_->widgets, QStringLiteral("Speichern"), 100000, QStringLiteral("Zeilen"));
            for (int i = 1; i <= 100000; ++i)
                busy.step(i);
        }
        QCOMPARE(calls, 0);
        QVERIFY(!QApplication::overrideCursor());
    }

    // A send's figures count in 64 bits: the largest file that loads
    // (2 GiB − 1) with both end bytes is no overflow.
    void textOfLargeFigures_data()
    {
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << Q_INT64_C(3) << Q_INT64_C(2147483649)
                               << QStringLiteral("Senden: 3 von 2147483649 Bytes (0 %)");
        QTest::newRow("half") << Q_INT64_C(1073741824) << Q_INT64_C(2147483649)
                              << QStringLiteral("Senden: 1073741824 von 2147483649 Bytes (49 %)");
        QTest::newRow("end") << Q_INT64_C(2147483649) << Q_INT64_C(2147483649)
                             << QStringLiteral("Senden: 2147483649 von 2147483649 Bytes (100 %)");
        QTest::newRow("past 2^53 / 100") << Q_INT64_C(45035996273704960) << Q_INT64_C(90071992547409920)
                                         << QStringLiteral("Senden: 45035996273704960 von 90071992547409920 Bytes (50 %)");
    }
    void textOfLargeFigures()
    {
        QFETCH(qint64, done);
        QFETCH(qint64, total);
        QFETCH(QString, text);
        QCOMPARE(BusyProgress::text(QStringLiteral("Senden"), done, total, QStringLiteral("Bytes")), text);
    }

    void panelTextSetDuringProgressIsKept()
    {
        TStatusBar bar(QStringLiteral("StatusBar"), {200, 200, 0});
        bar.setPanelText(2, QStringLiteral("a"));
        bar.showProgress(QStringLiteral("Speichern: 1 von 2 Zeilen (50 %)"));
        bar.setPanelText(2, QStringLiteral("b"));
        QCOMPARE(bar.panelText(2), QStringLiteral("Speichern: 1 von 2 Zeilen (50 %)"));
        bar.showProgress(QString());
        QCOMPARE(bar.panelText(2), QStringLiteral("b"));
    }
};

QTEST_MAIN(BusyProgressTest)
#include "test_busy_progress.moc"
