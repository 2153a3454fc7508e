// SPDX-License-Identifier: MIT
#include <QtTest>

#include "wire/ProgramLines.h"

// Checks how program text is cut into lines and put together again, on plain byte arrays without a
// window or a port. fromFile() makes CR LF the only line break, split() cuts such text into lines,
// and joinTerminated() puts a CR LF after each line. split() leaves a lone CR or LF inside a line,
// so file bytes with such breaks have to pass through fromFile() first.
class ProgramLinesTest : public QObject {
    Q_OBJECT
private slots:
    void split_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArrayList>("lines");
        QTest::newRow("empty text has no lines") << QByteArray() << QByteArrayList{};
        QTest::newRow("one line, no break") << QByteArray("END_VAR") << QByteArrayList{"END_VAR"};
        QTest::newRow("one trailing break adds no line") << QByteArray("A\r\nB\r\n") << QByteArrayList{"A", "B"};
        QTest::newRow("two trailing breaks: one empty line")
            << QByteArray("A\r\n\r\n") << QByteArrayList{"A", ""};
        // Differs from empty text, which has no line at all: a break closes a line even if nothing
        // stands before it.
        QTest::newRow("a lone break is one empty line") << QByteArray("\r\n") << QByteArrayList{""};
        QTest::newRow("empty lines inside are lines")
            << QByteArray("A\r\n\r\n\r\nB") << QByteArrayList{"A", "", "", "B"};
        QTest::newRow("leading empty line") << QByteArray("\r\nA") << QByteArrayList{"", "A"};
        QTest::newRow("spaces are kept") << QByteArray("  U Taster_1   // x  \r\n")
                                         << QByteArrayList{"  U Taster_1   // x  "};
        QTest::newRow("only CR LF separates") << QByteArray("A\rB\nC") << QByteArrayList{"A\rB\nC"};
        QTest::newRow("8-bit characters") << QByteArray("\xB0\xFF\r\n\x80") << QByteArrayList{"\xB0\xFF", "\x80"};
    }
    void split()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArrayList, lines);
        QCOMPARE(ProgramLines::split(text), lines);
    }

    void fromFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("CR LF stays") << QByteArray("A\r\nB\r\n") << QByteArray("A\r\nB\r\n");
        QTest::newRow("lone LF") << QByteArray("A\nB\n") << QByteArray("A\r\nB\r\n");
        QTest::newRow("lone CR") << QByteArray("A\rB") << QByteArray("A\r\nB");
        QTest::newRow("CR CR is two breaks") << QByteArray("A\r\rB") << QByteArray("A\r\n\r\nB");
        // A CR pairs only with an LF directly after it, so in this order each counts alone.
        QTest::newRow("LF CR is two breaks") << QByteArray("A\n\rB") << QByteArray("A\r\n\r\nB");
        QTest::newRow("CR at the very end") << QByteArray("A\r") << QByteArray("A\r\n");
        QTest::newRow("no break at the end stays without")
            << QByteArray("A\nB") << QByteArray("A\r\nB");
        // The length is given because the NUL would otherwise end the array after the first
        // letter.
        QTest::newRow("NUL, TAB and 0x7F kept") << QByteArray("a\0b\tc\x7f", 6) << QByteArray("a\0b\tc\x7f", 6);
    }
    void fromFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, text);
        QCOMPARE(ProgramLines::fromFile(file), text);
    }

    void fromFileKeepsEveryOtherByte()
    {
        // Holds the 254 byte values other than CR and LF, in rising order.
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            if (b != '\r' && b != '\n')
                all.append(char(b));
        QCOMPARE(ProgramLines::fromFile(all), all);
    }

    void joinTerminated()
    {
        // No lines give no bytes, which matches split() on empty text.
        QCOMPARE(ProgramLines::joinTerminated({}), QByteArray());
        QCOMPARE(ProgramLines::joinTerminated({"A", "", "B"}), QByteArray("A\r\n\r\nB\r\n"));
        // Filling a box line by line and reading its lines back gives them all.
        const QByteArrayList lines{"", "x", ""};
        // The lines become CR LF, x CR LF, CR LF. The break after the last, empty line is what
        // lets split() find it again.
        QCOMPARE(ProgramLines::split(ProgramLines::joinTerminated(lines)), lines);
    }
};

QTEST_MAIN(ProgramLinesTest)
#include "test_program_lines.moc"
