// SPDX-License-Identifier: MIT
// Line assembly of received bytes.

#include <QtTest>

#include "link/LineAssembler.h"

// Feeds received bytes one at a time to a LineAssembler and compares the finished lines, and the
// unfinished rest, with a table. Qt Test runs lines() once for each row that lines_data() adds,
// with a new assembler each time, so no row depends on another. The rows expect CR to end a line,
// empty lines to go unreported and bytes outside blank to tilde to vanish.
class LineAssemblerTest : public QObject {
    Q_OBJECT
private slots:
    void lines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<QByteArray>("pending");
        QTest::newRow("CR LF twice") << QByteArray("OK\r\nOK\r\n") << QList<QByteArray>{"OK", "OK"} << QByteArray();
        // LF is dropped without ending anything, so both texts run together in pending.
        QTest::newRow("LF only") << QByteArray("OK\nOK\n") << QList<QByteArray>{} << QByteArray("OKOK");
        QTest::newRow("CR CR") << QByteArray("\r\r") << QList<QByteArray>{} << QByteArray();
        QTest::newRow("TAB dropped") << QByteArray("A\tB\r") << QList<QByteArray>{"AB"} << QByteArray();
        // The literal is split because B is a hex digit and would be read as part of \x7F.
        QTest::newRow("0xB0 and DEL dropped") << QByteArray("A\xB0\x7F" "B\r") << QList<QByteArray>{"AB"} << QByteArray();
        // The explicit length 4 keeps the bytes after the NUL, where a plain C string would end.
        QTest::newRow("NUL dropped") << QByteArray("A\0B\r", 4) << QList<QByteArray>{"AB"} << QByteArray();
        QTest::newRow("blank and tilde kept") << QByteArray(" ~\r") << QList<QByteArray>{" ~"} << QByteArray();
        QTest::newRow("partial stays") << QByteArray("ADC_RD_A0") << QList<QByteArray>{} << QByteArray("ADC_RD_A0");

        // A line is bounded; what goes past the bound starts the next line.
        const int max = LineAssembler::kMaxLineLength;
        const QByteArray full(max, 'x');
        QTest::newRow("longest line and CR") << full + '\r' << QList<QByteArray>{full} << QByteArray();
        QTest::newRow("one short of it") << full.left(max - 1) + '\r' << QList<QByteArray>{full.left(max - 1)}
                                         << QByteArray();
        QTest::newRow("one more") << full + "y\r" << QList<QByteArray>{full, "y"} << QByteArray();
        QTest::newRow("no CR ever") << full + full + "abc" << QList<QByteArray>{full, full} << QByteArray("abc");
        // After max - 1 bytes and three dropped ones, y still takes the last place and z starts
        // the next line.
        QTest::newRow("dropped bytes do not count")
            << full.left(max - 1) + "\n\t\xFF" + "yz\r" << QList<QByteArray>{full.left(max - 1) + 'y', "z"}
            << QByteArray();
    }
    void lines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QByteArray>, lines);
        QFETCH(QByteArray, pending);
        LineAssembler assembler;
        QList<QByteArray> got;
        // Plain char may be signed; the cast passes 0xB0 as 176, not as a negative number.
        for (char c : bytes)
            if (assembler.feed(static_cast<unsigned char>(c)))
                got.append(assembler.line());
        QCOMPARE(got, lines);
        QCOMPARE(assembler.pending(), pending);
    }
};

QTEST_APPLESS_MAIN(LineAssemblerTest)
#include "test_line_assembler.moc"
