// SPDX-License-Identifier: MIT
// The core on a real chip's pins and converter (as the firmware's register
// back-end attaches them): the commands reach the hardware, the pins the
// board keeps for itself are refused, and a conversion that never ends is
// an error answer.
#include <QtTest>

#include "BoardDriver.h"

namespace {
using Lines = QList<QByteArray>;

// Pins as a test bench sees them: what the firmware set, and levels the
// test applies from outside. A09 and A10 are taken by the console.
class BenchPins : public PinHardware {
public:
    const char *reservedFor(int pin) const override
    {
        return pin == GpioBank::pinIndex("A09") || pin == GpioBank::pinIndex("A10") ? "the console (USART1)" : nullptr;
    }
    void setMode(int pin, PinMode mode) override { calls << "mode " + GpioBank::pinCode(pin) + ' ' + char('0' + int(mode)); }
    void setOutput(int pin, bool high) override { calls << "out " + GpioBank::pinCode(pin) + ' ' + (high ? '1' : '0'); }
    bool level(int pin) const override { return applied.contains(pin); }

    Lines calls;
    QSet<int> applied;
};

// A converter that gives the next value of its list per conversion, and no
// sample once the list is used up.
class BenchAdc : public AdcHardware {
public:
    void enable(int channel) override { enabled << channel; }
    int convert(int channel) override
    {
        converted << channel;
        return values.isEmpty() ? -1 : values.takeFirst();
    }

    QList<int> enabled, converted, values;
};

struct ChipDriver : BoardDriver {
    BenchPins pins;
    BenchAdc adc;
    ChipDriver()
    {
        board.gpio().attach(&pins);
        board.adc().attach(&adc);
    }
};
} // namespace

class ChipHardwareTest : public QObject {
    Q_OBJECT
private slots:
    void commandsDriveThePins()
    {
        ChipDriver d;
        QCOMPARE(d.ask("GPIO_OUT_D12"), Lines{"OK"});
        QCOMPARE(d.ask("GPIO_HI_D12"), Lines{"OK"});
        QCOMPARE(d.ask("GPIO_IN_PU_C03"), Lines{"OK"});
        QCOMPARE(d.pins.calls, (Lines{"mode D12 3", "out D12 1", "mode C03 1"}));
        // A read gives the pin's level from outside, not the model's.
        QCOMPARE(d.ask("GPIO_RD_C03"), Lines{"GPIO_RD_C03=0"});
        d.pins.applied << GpioBank::pinIndex("C03");
        QCOMPARE(d.ask("GPIO_RD_C03"), Lines{"GPIO_RD_C03=1"});
        QCOMPARE(d.ask("GPIO_RD_D12"), Lines{"GPIO_RD_D12=0"}); // the output is held low outside
    }

    void reservedPinsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("command");
        for (const char *command : {"GPIO_OUT_A09", "GPIO_IN_WO_A10", "GPIO_IN_PU_A09", "GPIO_IN_PD_A10", "GPIO_HI_A09",
                                    "GPIO_LO_A10", "GPIO_RD_A09"})
            QTest::newRow(command) << QByteArray(command);
    }
    void reservedPinsAreRefused()
    {
        QFETCH(QByteArray, command);
        ChipDriver d;
        const QByteArray pin = command.right(3);
        QCOMPARE(d.ask(command), Lines{"ERROR: pin " + pin + " is reserved for the console (USART1)"});
        QCOMPARE(d.pins.calls, Lines{});
    }

    // An AWL program on a reserved pin is refused as a whole and drives nothing.
    void awlProgramOnAReservedPinIsRefused()
    {
        ChipDriver d;
        const Lines program{"VAR_INPUT", "a AT PB0", "END_VAR", "VAR_OUTPUT", "q AT PA9", "END_VAR",
                            "AWL_START", "U a",      "= q",     "END_AWL"};
        QCOMPARE(d.upload(program), (Lines{"AWL ERROR: pin PA9 is reserved for the console (USART1)", "SPS_OFFLINE"}));
        QVERIFY(!d.board.plcRunning());
        QCOMPARE(d.ask("SPS_START"), Lines{"ERROR: no AWL program loaded"});
        QCOMPARE(d.pins.calls, Lines{});
        // A direct operand on a reserved pin too.
        QCOMPARE(d.upload({"AWL_START", "U PA10", "END_AWL"}).value(0),
                 "AWL ERROR: pin PA10 is reserved for the console (USART1)");
    }

    void adcReadsTheConverter()
    {
        ChipDriver d;
        QCOMPARE(d.ask("ADC_IN_C05"), Lines{"OK"});
        QCOMPARE(d.adc.enabled, QList<int>{15});
        d.adc.values = {7};
        QCOMPARE(d.ask("ADC_RD_C05"), Lines{"ADC_RD_C05=0007"});
        // Averaging takes 2^n conversions and gives their rounded mean.
        QCOMPARE(d.ask("ADC_SET_MW_2"), Lines{"OK"});
        d.adc.values = {4095, 4095, 4094, 4095};
        QCOMPARE(d.ask("ADC_RD_C05"), Lines{"ADC_RD_C05=4095"});
        QCOMPARE(d.adc.converted, QList<int>(5, 15));
    }

    void conversionThatNeverEndsIsAnError()
    {
        ChipDriver d;
        d.ask("ADC_IN_A00");
        QCOMPARE(d.ask("ADC_RD_A00"), Lines{"ERROR: ADC channel A00 did not convert in time"});
        d.ask("ADC_SET_MW_3");
        d.adc.values = {1, 2, 3}; // then none
        QCOMPARE(d.ask("ADC_RD_A00"), Lines{"ERROR: ADC channel A00 did not convert in time"});
        QCOMPARE(d.adc.converted.size(), 1 + 4); // stops at the first missing sample
        QCOMPARE(d.ask("GPIO_IN_PU_B00"), Lines{"OK"}); // and the board answers on
    }
};

QTEST_GUILESS_MAIN(ChipHardwareTest)
#include "test_chip_hardware.moc"
