// SPDX-License-Identifier: MIT
// The PLC of the simulated board: AWL upload, start and stop reports, and
// the uploaded program at work on the pins.
#include <QtTest>

#include "BoardDriver.h"

using Lines = QList<QByteArray>;

class PlcTest : public QObject {
    Q_OBJECT
private slots:
    void instructions_data()
    {
        QTest::addColumn<Lines>("code");
        QTest::addColumn<bool>("a");
        QTest::addColumn<bool>("b");
        QTest::addColumn<char>("q");
        // Each instruction combines its operand with the running result, and "=" writes that
        // result: 1 AND 0 gives '0' in the second row.
        const Lines andCode{"U a", "U b", "= q"};
        QTest::newRow("U U = 1 1") << andCode << true << true << '1';
        QTest::newRow("U U = 1 0") << andCode << true << false << '0';
        const Lines orCode{"O a", "O b", "= q"};
        QTest::newRow("O O = 0 1") << orCode << false << true << '1';
        QTest::newRow("O O = 0 0") << orCode << false << false << '0';
        QTest::newRow("UN") << Lines{"U a", "UN b", "= q"} << true << false << '1';
        // The operand is negated before it is combined: 0 OR NOT 1 is 0.
        QTest::newRow("ON") << Lines{"U a", "ON b", "= q"} << false << true << '0';
        QTest::newRow("X 1 1") << Lines{"U a", "X b", "= q"} << true << true << '0';
        QTest::newRow("X 1 0") << Lines{"U a", "X b", "= q"} << true << false << '1';
        // 1 XOR NOT 1 is 1, the opposite of the X row with the same inputs.
        QTest::newRow("XN") << Lines{"U a", "XN b", "= q"} << true << true << '1';
        QTest::newRow("NOT") << Lines{"U a", "NOT", "= q"} << true << true << '0';
        QTest::newRow("S") << Lines{"U a", "S q"} << true << false << '1';
        // S acts only on a result of 1; with 0 it leaves q as it was, here still low.
        QTest::newRow("S without RLO leaves low") << Lines{"U a", "S q"} << false << false << '0';
        // Both conditions hold, so S sets q and the later R clears it: the last write decides.
        QTest::newRow("S then R") << Lines{"U a", "S q", "U b", "R q"} << true << true << '0';
        // If the chain ran on after "= m", q would be 0 AND 1 = 0; the '1' shows that "U b" begins
        // afresh.
        QTest::newRow("a write starts a new chain") << Lines{"U a", "= m", "U b", "= q"} << false << true << '1';
        QTest::newRow("flag read back") << Lines{"U a", "U b", "= m", "U m", "= q"} << true << true << '1';
        QTest::newRow("direct pin operand") << Lines{"U PB0", "= q"} << true << false << '1';
        QTest::newRow("names in any case") << Lines{"u A", "= Q"} << true << false << '1';
    }
    void instructions()
    {
        QFETCH(Lines, code);
        QFETCH(bool, a);
        QFETCH(bool, b);
        QFETCH(char, q);
        BoardDriver d;
        // The pull resistors serve as the input levels: pull-up reads as 1, pull-down as 0. B00
        // feeds a and B01 feeds b.
        d.ask(a ? "GPIO_IN_PU_B00" : "GPIO_IN_PD_B00");
        d.ask(b ? "GPIO_IN_PU_B01" : "GPIO_IN_PD_B01");
        // The second answer line is the start report. value() gives an empty entry if the line is
        // missing, so the comparison fails instead of reading past the list.
        QCOMPARE(d.upload(twoInputProgram(code)).value(1), "SPS_AKTIV");
        const Lines answer = d.ask("GPIO_RD_D12");
        // "GPIO_RD_D12=1" has 13 characters with the level at index 12; checking the size first
        // keeps that index in range.
        QCOMPARE(answer.value(0).size(), 13);
        QCOMPARE(answer.value(0)[12], q);
    }

    void faultyProgramIsRefused_data()
    {
        QTest::addColumn<Lines>("program");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("unknown instruction")
            << twoInputProgram({"U a", "Q q"}) << QByteArray("AWL ERROR line 13: unknown instruction: 'Q q'");
        QTest::newRow("unknown operand")
            << twoInputProgram({"U c"}) << QByteArray("AWL ERROR line 12: unknown operand: 'U c'");
        QTest::newRow("write to an input")
            << twoInputProgram({"U a", "= b"}) << QByteArray("AWL ERROR line 13: an input cannot be written: '= b'");
        QTest::newRow("no operand") << twoInputProgram({"U"}) << QByteArray("AWL ERROR line 12: one operand expected: 'U'");
        QTest::newRow("bad address") << Lines{"VAR_INPUT", "t AT PJ0", "END_VAR", "AWL_START", "END_AWL"}
                                     << QByteArray("AWL ERROR line 2: expected name AT P<port><bit>: 't AT PJ0'");
        // Bits run from 0 to 15, so 16 is the first one refused.
        QTest::newRow("bit 16") << Lines{"VAR_OUTPUT", "t AT PA16", "END_VAR", "AWL_START", "END_AWL"}
                                << QByteArray("AWL ERROR line 2: expected name AT P<port><bit>: 't AT PA16'");
        QTest::newRow("declared twice") << Lines{"VAR_INPUT", "t AT PA1", "t AT PA2", "END_VAR", "AWL_START", "END_AWL"}
                                        << QByteArray("AWL ERROR line 3: declared twice: 't AT PA2'");
        // The fault is reported at the line that shows it, here AWL_START arriving while
        // declarations are still open.
        QTest::newRow("END_VAR missing") << Lines{"VAR_INPUT", "t AT PA1", "AWL_START", "END_AWL"}
                                         << QByteArray("AWL ERROR line 3: END_VAR missing: 'AWL_START'");
        QTest::newRow("AWL_START missing")
            << Lines{"VAR_INPUT", "t AT PA1", "END_VAR", "END_AWL"} << QByteArray("AWL ERROR line 4: unexpected: 'END_AWL'");
    }
    void faultyProgramIsRefused()
    {
        QFETCH(Lines, program);
        QFETCH(QByteArray, message);
        BoardDriver d;
        // However early the fault lies, the whole upload yields just these two lines; the lines
        // after the fault bring no errors of their own.
        QCOMPARE(d.upload(program), (Lines{message, "SPS_OFFLINE"}));
        QVERIFY(!d.board.plcRunning());
        QCOMPARE(d.ask("SPS_START"), Lines{"ERROR: no AWL program loaded"});
    }


    // SPS_STOP in the middle of an upload ends it; the board takes commands again.
    void stopAbortsUpload()
    {
        BoardDriver d;
        // Declaration lines are taken in without an acknowledgement, so the empty list is the
        // expected answer.
        QCOMPARE(d.upload({"VAR_INPUT", "t AT PA1"}), Lines{});
        QCOMPARE(d.ask("SPS_STOP"), Lines{"SPS_OFFLINE"});
        // Only the length is checked, because the level of this unconfigured pin does not matter:
        // any reply of the form "GPIO_RD_A01=0" shows that the line was read as a command.
        QCOMPARE(d.ask("GPIO_RD_A01").value(0).size(), 13);
    }
};

QTEST_GUILESS_MAIN(PlcTest)
#include "test_plc.moc"
