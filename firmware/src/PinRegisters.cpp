// SPDX-License-Identifier: MIT
#include "PinRegisters.h"

#include "Registers.h"

namespace {
// Turns the protocol's pin numbers into bit operations on the GPIO registers. A number is the
// port's index times the port width plus the bit, so PA13 is 13; the members split it again by
// division and remainder. Each access to a port first switches on that port's clock, since an
// unclocked port ignores writes.
constexpr int pinOf(char port, int bit) { return (port - 'A') * GpioBank::kBitsPerPort + bit; }

void enablePort(int port) { reg(Rcc::AHB1ENR) |= 1u << port; }

// Replaces one pin's two-bit field and keeps the others: bit 5 owns bits 10 and 11. The value is
// not masked, so it must be 0 to 3.
void setField(std::uint32_t address, int bit, std::uint32_t value)
{
    reg(address) = (reg(address) & ~(3u << (2 * bit))) | (value << (2 * bit));
}
} // namespace

const char *PinRegisters::reservedFor(int pin) const
{
    switch (pin) {
    case pinOf('A', 9):
    case pinOf('A', 10):
        return "the console (USART1)";
    case pinOf('A', 13):
    case pinOf('A', 14):
        return "the debugger (SWD)";
    case pinOf('H', 0):
    case pinOf('H', 1):
        return "the oscillator (HSE)";
    default:
        return nullptr;
    }
}

void PinRegisters::setMode(int pin, PinMode mode)
{
    const int port = pin / GpioBank::kBitsPerPort, bit = pin % GpioBank::kBitsPerPort;
    const std::uint32_t base = Gpio::port(port);
    enablePort(port);
    const std::uint32_t pull = mode == PinMode::InputPullUp ? 1u : mode == PinMode::InputPullDown ? 2u : 0u;
    setField(base + Gpio::PUPDR, bit, pull);
    reg(base + Gpio::OTYPER) &= ~(1u << bit); // push-pull
    // Goes last, so a pin that becomes an output already has its pull and driver type.
    setField(base + Gpio::MODER, bit, mode == PinMode::Output ? 1u : 0u);
}

void PinRegisters::setOutput(int pin, bool high)
{
    const int port = pin / GpioBank::kBitsPerPort, bit = pin % GpioBank::kBitsPerPort;
    enablePort(port);
    reg(Gpio::port(port) + Gpio::BSRR) = high ? 1u << bit : 1u << (bit + 16);
}

bool PinRegisters::level(int pin) const
{
    const int port = pin / GpioBank::kBitsPerPort, bit = pin % GpioBank::kBitsPerPort;
    enablePort(port);
    // The pin itself, also for an output: what a meter on it would show.
    return (reg(Gpio::port(port) + Gpio::IDR) >> bit) & 1u;
}
