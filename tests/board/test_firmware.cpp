// SPDX-License-Identifier: MIT
// The simulated firmware's line handling: line ends, HELP, unknown commands,
// long lines and the loopback mode.
#include <QtTest>

#include "BoardDriver.h"
#include "base/AppInfo.h"

using Lines = QList<QByteArray>;

// Feeds bytes to the simulated firmware through BoardDriver and compares its answers exactly.
// Every test makes its own driver, so a half-received line or loopback mode left by one test
// cannot reach the next. ask() adds the CR and splits the answer into lines; tests about line
// ends, split input or loopback use send(), where the raw bytes count.
class FirmwareTest : public QObject {
    Q_OBJECT
private slots:
    void lineEnds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Lines>("answer");
        QTest::newRow("CR") << QByteArray("ADC_IN_A00\r") << Lines{"OK"};
        QTest::newRow("LF") << QByteArray("ADC_IN_A00\n") << Lines{"OK"};
        QTest::newRow("CR LF is one line end") << QByteArray("ADC_IN_A00\r\n") << Lines{"OK"};
        // The LF ends the command and the CR after it ends an empty line, which gets no answer:
        // four line ends, but two OKs.
        QTest::newRow("LF CR is two") << QByteArray("ADC_IN_A00\n\rADC_IN_A01\n\r") << Lines{"OK", "OK"};
        QTest::newRow("empty lines") << QByteArray("\r\r\n\n  \r") << Lines{};
        // The answers come in the order of the commands; the last one reads 1 because the pull-up
        // holds the unconnected pin high.
        QTest::newRow("two lines at once") << QByteArray("ADC_IN_A00\rGPIO_IN_PU_B01\rGPIO_RD_B01\r")
                                           << Lines{"OK", "OK", "GPIO_RD_B01=1"};
        QTest::newRow("blanks around") << QByteArray("  GPIO_IN_PU_B01 \r") << Lines{"OK"};
        QTest::newRow("lower case") << QByteArray("gpio_in_pu_b01\r") << Lines{"OK"};
        QTest::newRow("no line end yet") << QByteArray("ADC_IN_A00") << Lines{};
    }
    void lineEnds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Lines, answer);
        BoardDriver d;
        // lines() also fails the test when an answer line does not end with CR LF, so the rows
        // need not spell out the line ends.
        QCOMPARE(BoardDriver::lines(d.send(bytes)), answer);
    }

    void lineArrivingInPieces()
    {
        BoardDriver d;
        QCOMPARE(d.send("GPIO_IN_"), QByteArray());
        QCOMPARE(d.send("PU_C0"), QByteArray());
        // The three pieces join to GPIO_IN_PU_C02; nothing is answered before the CR arrives.
        QCOMPARE(d.send("2\r"), QByteArray("OK\r\n"));
        QCOMPARE(d.send("\n"), QByteArray()); // the LF of a CR LF split over two reads
    }

    // VERSION names the board and the version; the list HELP gives stays as
    // it was, on every board.
    void versionNamesTheBoard()
    {
        BoardDriver d;
        QCOMPARE(d.ask("VERSION"), (Lines{"VERSION: Kestrel board core " + AppInfo::version().toLatin1()}));
        d.board.setIdentity("a host of its own");
        QCOMPARE(d.ask("VERSION"), (Lines{"VERSION: a host of its own " + AppInfo::version().toLatin1()}));
        // The first 25 characters reach just past the opening quote to the V, enough to show that
        // VERSION with an argument is an unknown command.
        QCOMPARE(d.ask("VERSION 2").value(0).left(25), QByteArray("ERROR: unknown command 'V"));
        const Lines help = d.ask("HELP");
        QCOMPARE(help, Firmware::helpLines());
        QVERIFY(!help.join('\n').contains("VERSION"));
    }

    void helpListsCommands()
    {
        BoardDriver d;
        const Lines help = d.ask("HELP");
        QCOMPARE(help, Firmware::helpLines());
        const QByteArray text = help.join('\n');
        // The comparison above uses the firmware's own list and would still pass if a command were
        // missing from it; these names are checked independently.
        for (const char *command : {"GPIO_OUT_", "GPIO_IN_WO_", "GPIO_IN_PU_", "GPIO_IN_PD_", "GPIO_HI_", "GPIO_LO_",
                                    "GPIO_RD_", "ADC_IN_", "ADC_RD_", "ADC_SET_MW_", "VAR_INPUT", "END_AWL", "SPS_STOP",
                                    "LOAD", "LIST", "NEW", "RUN", "EXIT", "TERMINAL 1", "CMD 1", "HELP"})
            QVERIFY2(text.contains(command), command);
        // No line of the list reads as an answer or a status of the board.
        for (const QByteArray &line : help)
            for (const char *prefix : {"GPIO_RD_", "ADC_RD_", "SPS_AKTIV", "SPS_OFFLINE", "[Run-Mode]", "[Standby-Mode]"})
                QVERIFY2(!line.startsWith(prefix), line.constData());
    }

    void unknownCommandGetsErrorLine_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("word") << QByteArray("FOO") << QByteArray("ERROR: unknown command 'FOO' (HELP lists the commands)");
        QTest::newRow("prefix only") << QByteArray("GPIO") << QByteArray("ERROR: unknown command 'GPIO' (HELP lists the commands)");
        // RUNNER begins with the command RUN, so this fails if a command is matched by its
        // beginning alone.
        QTest::newRow("longer word") << QByteArray("RUNNER") << QByteArray("ERROR: unknown command 'RUNNER' (HELP lists the commands)");
        QTest::newRow("command with argument it does not take")
            << QByteArray("HELP ME") << QByteArray("ERROR: unknown command 'HELP ME' (HELP lists the commands)");
        QTest::newRow("long text is cut")
            << QByteArray(60, 'Z')
            << QByteArray("ERROR: unknown command '" + QByteArray(40, 'Z') + "...' (HELP lists the commands)");
    }
    void unknownCommandGetsErrorLine()
    {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, answer);
        BoardDriver d;
        QCOMPARE(d.ask(command), Lines{answer});
    }

    void overlongLineIsRefusedWhole()
    {
        BoardDriver d;
        // 11 characters plus three times the limit: the whole line must give one error, with no
        // further answers for its remainder, and the next command must work again.
        QByteArray line = "GPIO_RD_A00" + QByteArray(Firmware::kMaxLineLength * 3, ' ');
        QCOMPARE(d.ask(line), Lines{"ERROR: line longer than 4096 characters"});
        QCOMPARE(d.ask("GPIO_IN_PD_A05"), Lines{"OK"});
        // A line of the longest length is still taken.
        QCOMPARE(d.ask("GPIO_IN_PD_A05" + QByteArray(Firmware::kMaxLineLength - 14, ' ')), Lines{"OK"});
    }

    // In loopback mode every byte comes back unchanged, until ECHO_OFF.
    void echoReturnsEveryByte()
    {
        BoardDriver d;
        QCOMPARE(d.ask("ECHO_ON"), Lines{"OK"});
        QByteArray all;
        // The values include CR, LF and 0, none of which may be treated as a line end or dropped.
        for (int b = 0; b < 256; ++b)
            all += char(b);
        QCOMPARE(d.send(all), all);
        QCOMPARE(d.send("HELP\r"), QByteArray("HELP\r"));
        // ECHO_OFF is still echoed, with its CR, before it takes effect; the OK after it is an
        // ordinary answer.
        QCOMPARE(d.send("ECHO_OFF\r"), QByteArray("ECHO_OFF\rOK\r\n"));
        QVERIFY(!d.board.echoing());
        QCOMPARE(d.ask("ADC_IN_A00"), Lines{"OK"});
    }
};

QTEST_GUILESS_MAIN(FirmwareTest)
#include "test_firmware.moc"
