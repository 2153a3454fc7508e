// SPDX-License-Identifier: MIT
#include "ConsoleUart.h"

#include <cstring>

#include "ChipClock.h"
#include "Registers.h"

namespace {

char ring[ConsoleUart::kRingSize];
// The interrupt moves head, the program tail; both only grow (mod 2^32).
volatile std::uint32_t head = 0, tail = 0;
volatile std::uint32_t lost = 0;

// Time for one byte at 115200 baud is 87 us; a transmitter that is not ready
// after this long is not working, and the byte is dropped.
constexpr std::uint32_t kByteTimeoutUs = 2000;

void alternate(int pin, bool pullUp)
{
    const std::uint32_t a = Gpio::port(0);
    reg(a + Gpio::MODER) = (reg(a + Gpio::MODER) & ~(3u << (2 * pin))) | (2u << (2 * pin));
    reg(a + Gpio::PUPDR) = (reg(a + Gpio::PUPDR) & ~(3u << (2 * pin))) | ((pullUp ? 1u : 0u) << (2 * pin));
    const int shift = 4 * (pin - 8);
    reg(a + Gpio::AFRH) = (reg(a + Gpio::AFRH) & ~(15u << shift)) | (7u << shift); // AF7: USART1
}

} // namespace

extern "C" void USART1_IRQHandler()
{
    const std::uint32_t sr = reg(Usart1::SR);
    if (!(sr & (Usart1::SR_RXNE | Usart1::SR_ORE)))
        return;
    const char byte = char(reg(Usart1::DR)); // reading SR, then DR, clears an overrun
    if (sr & Usart1::SR_ORE)
        lost = lost + 1;
    if (!(sr & Usart1::SR_RXNE))
        return;
    if (head - tail >= ConsoleUart::kRingSize) {
        lost = lost + 1;
        return;
    }
    ring[head % ConsoleUart::kRingSize] = byte;
    head = head + 1;
}

namespace ConsoleUart {

void start(std::uint32_t apb2Hz)
{
    reg(Rcc::AHB1ENR) |= 1u; // port A
    reg(Rcc::APB2ENR) |= Rcc::APB2_USART1;
    alternate(9, false);
    alternate(10, true);
    reg(Usart1::BRR) = (apb2Hz + kBaud / 2) / kBaud; // 16 times oversampling
    reg(Usart1::CR1) = Usart1::CR1_UE | Usart1::CR1_TE | Usart1::CR1_RE | Usart1::CR1_RXNEIE;
    Core::enableIrq(Usart1::kIrq);
}

std::size_t takeLine(char *buffer, std::size_t max)
{
    std::size_t n = 0;
    while (n < max && tail != head) {
        const char byte = ring[tail % kRingSize];
        tail = tail + 1;
        buffer[n++] = byte;
        if (byte == '\r' || byte == '\n')
            break;
    }
    return n;
}

std::uint32_t takeLost()
{
    Core::maskInterrupts();
    const std::uint32_t n = lost;
    lost = 0;
    Core::unmaskInterrupts();
    return n;
}

void write(const char *bytes, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        if (!ChipClock::waitUntil([] { return (reg(Usart1::SR) & Usart1::SR_TXE) != 0; }, kByteTimeoutUs))
            continue;
        reg(Usart1::DR) = static_cast<unsigned char>(bytes[i]);
    }
}

void write(const char *text) { write(text, std::strlen(text)); }

void sleepUntilInput()
{
    // With interrupts masked, a byte that arrives between the look and the
    // sleep still ends the sleep.
    Core::maskInterrupts();
    if (head == tail)
        Core::waitForInterrupt();
    Core::unmaskInterrupts();
}

} // namespace ConsoleUart
