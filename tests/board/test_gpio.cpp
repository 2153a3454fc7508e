// SPDX-License-Identifier: MIT
// GPIO pins of the simulated board: modes, levels and the read answer.
#include <QtTest>

#include "BoardDriver.h"

// Sets pins up with commands, moves the clock and checks the level that GPIO_RD_ reports. A level
// comes from the pin's mode together with what drives the pin: the output latch, a pull resistor,
// the simulated user button on A00 or, on a floating pin, the passing time. The answer must fit
// the clock at the moment of the read, so the time is set after the setup commands. Wrong pin
// names must give an error line.
class GpioTest : public QObject {
    Q_OBJECT
private slots:
    void readGivesLevelOfMode_data()
    {
        QTest::addColumn<QList<QByteArray>>("setup");
        QTest::addColumn<qint64>("timeMs");
        QTest::addColumn<QByteArray>("pin");
        QTest::addColumn<char>("level");

        using L = QList<QByteArray>;
        QTest::newRow("output set high") << L{"GPIO_OUT_D12", "GPIO_HI_D12"} << qint64(0) << QByteArray("D12") << '1';
        QTest::newRow("output high then low")
            << L{"GPIO_OUT_D12", "GPIO_HI_D12", "GPIO_LO_D12"} << qint64(0) << QByteArray("D12") << '0';
        // GPIO_HI_ on a pin that is not an output is accepted and remembered; it shows once the
        // pin becomes one.
        QTest::newRow("level set before the pin became an output")
            << L{"GPIO_HI_I15", "GPIO_OUT_I15"} << qint64(0) << QByteArray("I15") << '1';
        QTest::newRow("a pull-down input ignores the output latch")
            << L{"GPIO_IN_PD_C07", "GPIO_HI_C07"} << qint64(0) << QByteArray("C07") << '0';
        QTest::newRow("pull-up") << L{"GPIO_IN_PU_C07"} << qint64(0) << QByteArray("C07") << '1';
        QTest::newRow("pull-up later") << L{"GPIO_IN_PU_C07"} << qint64(123456) << QByteArray("C07") << '1';
        QTest::newRow("pull-down") << L{"GPIO_IN_PD_G03"} << qint64(0) << QByteArray("G03") << '0';
        QTest::newRow("pull-down later") << L{"GPIO_IN_PD_G03"} << qint64(98765) << QByteArray("G03") << '0';
        // The button rows expect 0 at 100 and 500 ms, 1 at 2100, 2500 and 2999, and 0 again at
        // 3100, so a changed press time in the model needs new times here.
        QTest::newRow("user button released") << L{"GPIO_IN_WO_A00"} << qint64(500) << QByteArray("A00") << '0';
        QTest::newRow("user button pressed") << L{"GPIO_IN_WO_A00"} << qint64(2500) << QByteArray("A00") << '1';
        // No setup: A00 on a fresh board already reads as an input.
        QTest::newRow("user button released again") << L{} << qint64(3100) << QByteArray("A00") << '0';
        QTest::newRow("button beats the pull-up") << L{"GPIO_IN_PU_A00"} << qint64(100) << QByteArray("A00") << '0';
        QTest::newRow("button beats the pull-down") << L{"GPIO_IN_PD_A00"} << qint64(2100) << QByteArray("A00") << '1';
        QTest::newRow("back to input shows the button")
            << L{"GPIO_OUT_A00", "GPIO_LO_A00", "GPIO_IN_WO_A00"} << qint64(2999) << QByteArray("A00") << '1';
    }
    void readGivesLevelOfMode()
    {
        QFETCH(QList<QByteArray>, setup);
        QFETCH(qint64, timeMs);
        QFETCH(QByteArray, pin);
        QFETCH(char, level);
        BoardDriver d;
        for (const QByteArray &command : setup)
            QCOMPARE(d.ask(command), QList<QByteArray>{"OK"});
        d.time.set(timeMs);
        const QList<QByteArray> answer = d.ask("GPIO_RD_" + pin);
        QCOMPARE(answer.size(), 1);
        // Guards the index below: 11 characters of command and pin, the equals sign, and the level
        // at position 12.
        QCOMPARE(answer[0].size(), 13);
        QCOMPARE(answer[0].left(11), "GPIO_RD_" + pin);
        QCOMPARE(answer[0][12], level);
    }

    // A floating pin with nothing connected still changes now and then.
    void floatingPinWanders()
    {
        BoardDriver d;
        QSet<QByteArray> seen;
        // 40 reads, 250 ms apart. The set must hold both levels and nothing else, so an error
        // answer fails the test as well.
        for (qint64 t = 0; t < 10000; t += 250) {
            d.time.set(t);
            seen << d.ask("GPIO_RD_B05").value(0);
        }
        QCOMPARE(seen, (QSet<QByteArray>{"GPIO_RD_B05=0", "GPIO_RD_B05=1"}));
    }

    void badPinIsRefused_data()
    {
        QTest::addColumn<QByteArray>("command");
        // I15 is a valid pin in the table above, so J is the first port and 16 the first bit
        // outside the range.
        QTest::newRow("port J") << QByteArray("GPIO_RD_J00");
        QTest::newRow("bit 16") << QByteArray("GPIO_RD_A16");
        QTest::newRow("one digit") << QByteArray("GPIO_RD_A1");
        QTest::newRow("four characters") << QByteArray("GPIO_RD_A000");
        QTest::newRow("no pin") << QByteArray("GPIO_OUT_");
        QTest::newRow("letters for the bit") << QByteArray("GPIO_HI_AXX");
        QTest::newRow("mode command") << QByteArray("GPIO_IN_PU_Z01");
    }
    void badPinIsRefused()
    {
        QFETCH(QByteArray, command);
        BoardDriver d;
        const QList<QByteArray> answer = d.ask(command);
        QCOMPARE(answer.size(), 1);
        QVERIFY2(answer[0].startsWith("ERROR: no pin"), answer[0].constData());
    }
};

QTEST_GUILESS_MAIN(GpioTest)
#include "test_gpio.moc"
