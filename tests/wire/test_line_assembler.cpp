// SPDX-License-Identifier: MIT
// Line assembly of received bytes.

#include <QtTest>

#include "FedLines.h"
#include "wire/LineAssembler.h"

// Feeds the same bytes to LineAssembler one at a time and in stretches, and demands the same lines
// and the same unfinished rest from both ways. The tables pair input with expected output, first
// under the default rule, where CR ends a line, then under each RxLineEnd. The last test calls
// take() directly, with one odd byte at each place of a long run. An assembler keeps its pending
// bytes between calls, so the two ways never share one.
class LineAssemblerTest : public QObject {
    Q_OBJECT
private slots:
    void lines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<QByteArray>("pending");
        QTest::newRow("CR LF twice") << QByteArray("OK\r\nOK\r\n") << QList<QByteArray>{"OK", "OK"} << QByteArray();
        // LF neither ends a line nor stays in it under the default rule, so both OKs run together
        // and wait for a CR.
        QTest::newRow("LF only") << QByteArray("OK\nOK\n") << QList<QByteArray>{} << QByteArray("OKOK");
        // A CR with nothing before it gives no line, not an empty one. That is also why CR LF
        // pairs yield no blank lines.
        QTest::newRow("CR CR") << QByteArray("\r\r") << QList<QByteArray>{} << QByteArray();
        QTest::newRow("TAB dropped") << QByteArray("A\tB\r") << QList<QByteArray>{"AB"} << QByteArray();
        // The literal is split because a hex escape takes every hex digit that follows: \x7FB
        // would be read as one number.
        QTest::newRow("0xB0 and DEL dropped") << QByteArray("A\xB0\x7F" "B\r") << QList<QByteArray>{"AB"} << QByteArray();
        // The length is given because the constructor would otherwise stop at the NUL and lose
        // "B\r".
        QTest::newRow("NUL dropped") << QByteArray("A\0B\r", 4) << QList<QByteArray>{"AB"} << QByteArray();
        QTest::newRow("blank and tilde kept") << QByteArray(" ~\r") << QList<QByteArray>{" ~"} << QByteArray();
        QTest::newRow("partial stays") << QByteArray("ADC_RD_A0") << QList<QByteArray>{} << QByteArray("ADC_RD_A0");

        // A line is bounded; what goes past the bound starts the next line.
        const int max = LineAssembler::kMaxLineLength;
        const QByteArray full(max, 'x');
        // The CR right after a line of exactly max bytes must not add an empty line.
        QTest::newRow("longest line and CR") << full + '\r' << QList<QByteArray>{full} << QByteArray();
        QTest::newRow("one short of it") << full.left(max - 1) + '\r' << QList<QByteArray>{full.left(max - 1)}
                                         << QByteArray();
        QTest::newRow("one more") << full + "y\r" << QList<QByteArray>{full, "y"} << QByteArray();
        QTest::newRow("no CR ever") << full + full + "abc" << QList<QByteArray>{full, full} << QByteArray("abc");
        // With max - 1 bytes pending, the three dropped ones leave room for one more: y fills the
        // line and z starts the next.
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
        QCOMPARE(linesFedByteByByte(assembler, bytes), lines);
        QCOMPARE(assembler.pending(), pending);

        // The same bytes in stretches up to each line end, as the dispatcher
        // hands them over.
        LineAssembler stretches;
        QCOMPARE(linesFedInStretches(stretches, bytes), lines);
        QCOMPARE(stretches.pending(), pending);
    }

    // Under each line-end rule, stretches cut at the line ends give the lines
    // that byte after byte gives.
    void stretchesUnderEachLineEnd_data()
    {
        QTest::addColumn<int>("end");
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::newRow("CR") << int(RxLineEnd::Cr) << QList<QByteArray>{"A", "BC", "D", "EF"};
        QTest::newRow("LF") << int(RxLineEnd::Lf) << QList<QByteArray>{"AB", "C", "D"};
        QTest::newRow("CR or LF") << int(RxLineEnd::CrOrLf) << QList<QByteArray>{"A", "B", "C", "D", "EF"};
    }
    void stretchesUnderEachLineEnd()
    {
        QFETCH(int, end);
        QFETCH(QList<QByteArray>, lines);
        // Under CR, "B\nC" joins to BC and the LFs around D vanish. Under LF, "A\rB" joins to AB
        // and the final EF stays pending, as no LF follows it. Under CR or LF, the second byte of
        // "\r\n" and of "\n\r" ends an empty line, which is not given.
        const QByteArray bytes("A\rB\nC\r\nD\n\rE\tF\r");
        LineAssembler bytewise, stretches;
        bytewise.setLineEnd(RxLineEnd(end));
        stretches.setLineEnd(RxLineEnd(end));
        QCOMPARE(linesFedByteByByte(bytewise, bytes), lines);
        QCOMPARE(linesFedInStretches(stretches, bytes), lines);
        QCOMPARE(stretches.pending(), bytewise.pending());
    }

    // Printable runs are found a word at a time: a byte that is not printable
    // is dropped wherever it stands in a long run, and the bytes at the edges
    // of the printable range are kept.
    void oneByteInALongRun_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("kept");
        // 0x0D is left out because it would end the line. 0xA0, 0xDF and 0xFE become printable
        // once their top bit is cleared, so they catch a word test that ignores that bit.
        for (int v : {0x00, 0x01, 0x09, 0x0A, 0x1F, 0x7F, 0x80, 0x81, 0x9F, 0xA0, 0xDF, 0xFE, 0xFF})
            QTest::addRow("0x%02X dropped", v) << v << false;
        for (int v : {0x20, 0x21, 0x41, 0x7D, 0x7E})
            QTest::addRow("0x%02X kept", v) << v << true;
    }
    void oneByteInALongRun()
    {
        QFETCH(int, value);
        QFETCH(bool, kept);
        const QByteArray run("abcdefghijklmnopqrstuvwxyz0123456789");
        // The run has 36 bytes, so there are 37 places, the one after the last byte included. The
        // odd byte thus meets every offset within a word as well as the tail.
        for (int at = 0; at <= run.size(); ++at) {
            QByteArray bytes = run;
            bytes.insert(at, char(value));
            QByteArray expected = run;
            if (kept)
                expected.insert(at, char(value));
            LineAssembler assembler;
            // Without a CR no line may be reported, and the bytes must show up in pending()
            // instead. This holds only while the run is shorter than kMaxLineLength.
            QVERIFY(!assembler.take(bytes.constData(), bytes.size()));
            QCOMPARE(assembler.pending(), expected);
            bytes.append('\r');
            // A new assembler, since the first one still holds the run as pending. The CR is the
            // last byte handed over, where a stretch has to end.
            LineAssembler whole;
            QVERIFY(whole.take(bytes.constData(), bytes.size()));
            QCOMPARE(whole.line(), expected);
        }
    }
};

// No application object is made: the assembler needs no event loop.
QTEST_APPLESS_MAIN(LineAssemblerTest)
#include "test_line_assembler.moc"
