// SPDX-License-Identifier: MIT
// The board's "ERROR" answers to terminal commands are shown on the
// Terminal tab, in a line under the pages: the last one with its time and
// how often it came in a row. First the notice from a table, then the tab
// with a pty board.

#include "TerminalFixture.h"

#include "terminal/BoardErrorNotice.h"

class ErrorLineTest : public QObject {
    Q_OBJECT
private slots:
    void notice_data()
    {
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<QString>("expected");
        const QByteArray a00 = "ERROR: ADC channel A00 not enabled (ADC_IN_A00)";
        QTest::newRow("none") << QList<QByteArray>{"OK", "ADC_RD_A03=2000"} << QString();
        QTest::newRow("one") << QList<QByteArray>{a00} << QStringLiteral("12:00:09  ") + QString::fromLatin1(a00);
        QTest::newRow("the same three times, answers between")
            << QList<QByteArray>{a00, "ADC_RD_A03=2000", a00, "OK", a00}
            << QStringLiteral("12:00:09  ") + QString::fromLatin1(a00) + QString::fromUtf8("  (3×)");
        QTest::newRow("another error starts a new row")
            << QList<QByteArray>{a00, a00, "ERROR: no pin \"Z99\" (A00 .. I15)"}
            << QString::fromUtf8("12:00:09  ERROR: no pin \"Z99\" (A00 .. I15)");
        QTest::newRow("only at the first character, in capitals")
            << QList<QByteArray>{" ERROR: x", "error: x", "AWL ERROR 3"} << QString();
    }
    void notice()
    {
        QFETCH(QList<QByteArray>, lines);
        QFETCH(QString, expected);
        BoardErrorNotice notice;
        int at = 12 * 3600 * 1000;
        for (const QByteArray &line : lines)
            notice.take(line, at += 1000);
        if (!expected.isEmpty()) // the time is the last line's
            expected.replace(QStringLiteral("12:00:09"),
                             QTime::fromMSecsSinceStartOfDay(at).toString(QStringLiteral("HH:mm:ss")));
        QCOMPARE(notice.text(), expected);
    }

    // With the tab enabled, the line under the pages shows the board's
    // error answer at its time of arrival; other answers leave it.
    void shownUnderThePages()
    {
        TerminalFixture f;
        QVERIFY(f.ready());
        QLabel *line = f.find<QLabel>(QStringLiteral("Terminal_Error"));
        QVERIFY(line);
        QCOMPARE(line->text(), QString());
        QVERIFY(line->geometry().top() >= f.tab->Terminal_Main->geometry().bottom());
        f.clock.advance(3 * 1000);
        f.boardSends("ERROR: ADC channel A00 not enabled (ADC_IN_A00)\r");
        f.boardSends("ADC_RD_A03=2000\r");
        f.boardSends("ERROR: ADC channel A00 not enabled (ADC_IN_A00)\r");
        QCOMPARE(line->text(),
                 QString::fromUtf8("12:00:03  ERROR: ADC channel A00 not enabled (ADC_IN_A00)  (2×)"));
        QVERIFY(line->isVisibleTo(f.tab));
    }

    // While the tab is not enabled, no line reaches it.
    void notWhileDisabled()
    {
        TerminalFixture f;
        QVERIFY(f.ready(false));
        f.find<QCheckBox>(QStringLiteral("CB_RX_en"))->click();
        f.boardSends("ERROR: unknown command \"X\" (HELP lists the commands)\r");
        QCOMPARE(f.find<QLabel>(QStringLiteral("Terminal_Error"))->text(), QString());
    }
};

QTEST_MAIN(ErrorLineTest)
#include "test_error_line.moc"
