// SPDX-License-Identifier: MIT
// The board's receive ring (firmware/src/ConsoleUart.cpp) built on the PC
// against registers of the test's own: the interrupt takes what the USART
// received into the ring, the main loop takes it out by lines; a byte that
// finds the ring full, and a receiver overrun, count as lost, and nothing
// already in the ring is overwritten.

#include <QtTest>

#include <map>

#include "ChipClock.h"
#include "ConsoleUart.h"
#include "Registers.h"

extern "C" void USART1_IRQHandler();

namespace {
std::map<std::uint32_t, std::uint32_t> registers;
} // namespace

volatile std::uint32_t &reg(std::uint32_t address) { return registers[address]; }

namespace ChipClock {
std::uint64_t microseconds()
{
    static std::uint64_t now = 0;
    return now += 10;
}
} // namespace ChipClock

namespace {

// The USART has received a byte (and lost the one before it, with overrun).
void receive(char byte, bool overrun = false)
{
    reg(Usart1::SR) = Usart1::SR_RXNE | (overrun ? Usart1::SR_ORE : 0u);
    reg(Usart1::DR) = static_cast<unsigned char>(byte);
    USART1_IRQHandler();
}

// Everything in the ring, as the main loop takes it.
QByteArray takeAll()
{
    QByteArray all;
    char buffer[256];
    while (const std::size_t n = ConsoleUart::takeLine(buffer, sizeof buffer))
        all.append(buffer, qsizetype(n));
    return all;
}

QByteArray letters(int n)
{
    QByteArray bytes(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        bytes[i] = char('a' + (i * 7 + i / 26) % 26);
    return bytes;
}

} // namespace

class ConsoleRingTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        takeAll();
        ConsoleUart::takeLost();
    }

    void aFullRingLosesTheNewBytes_data()
    {
        QTest::addColumn<int>("received");
        QTest::addColumn<int>("lost");
        const int size = int(ConsoleUart::kRingSize);
        QTest::newRow("one less than the ring") << size - 1 << 0;
        QTest::newRow("the ring full") << size << 0;
        QTest::newRow("one byte more") << size + 1 << 1;
        QTest::newRow("a hundred more") << size + 100 << 100;
    }
    void aFullRingLosesTheNewBytes()
    {
        QFETCH(int, received);
        QFETCH(int, lost);
        const QByteArray bytes = letters(received);
        // Twice, so that the second round runs over the ring's end.
        for (int round = 0; round < 2; ++round) {
            for (char byte : bytes)
                receive(byte);
            QCOMPARE(ConsoleUart::takeLost(), std::uint32_t(lost));
            QVERIFY(takeAll() == bytes.left(received - lost));
            QCOMPARE(ConsoleUart::takeLost(), 0u);
        }
    }

    // One line per call, through its line end; an overrun counts the byte the
    // receiver dropped, and the byte it holds still arrives.
    void linesAndOverruns()
    {
        for (char byte : QByteArray("PRINT 1\rHE"))
            receive(byte);
        receive('L', true);
        receive('P');
        receive('\n');
        char buffer[64];
        QCOMPARE(QByteArray(buffer, qsizetype(ConsoleUart::takeLine(buffer, sizeof buffer))), QByteArray("PRINT 1\r"));
        QCOMPARE(QByteArray(buffer, qsizetype(ConsoleUart::takeLine(buffer, 2))), QByteArray("HE"));
        QCOMPARE(QByteArray(buffer, qsizetype(ConsoleUart::takeLine(buffer, sizeof buffer))), QByteArray("LP\n"));
        QCOMPARE(ConsoleUart::takeLine(buffer, sizeof buffer), std::size_t(0));
        QCOMPARE(ConsoleUart::takeLost(), 1u);
    }
};

QTEST_APPLESS_MAIN(ConsoleRingTest)
#include "test_console_ring.moc"
