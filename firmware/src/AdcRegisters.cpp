// SPDX-License-Identifier: MIT
#include "AdcRegisters.h"

#include "ChipClock.h"
#include "Registers.h"

namespace {
// One conversion takes 480 + 12 cycles of the 21 MHz converter clock: 23 us.
constexpr std::uint32_t kConversionTimeoutUs = 1000;

// Port and bit of a channel's pin.
void pinOf(int channel, int *port, int *bit)
{
    if (channel < 8) {
        *port = 0;
        *bit = channel;
    } else if (channel < 10) {
        *port = 1;
        *bit = channel - 8;
    } else {
        *port = 2;
        *bit = channel - 10;
    }
}
} // namespace

void AdcRegisters::enable(int channel)
{
    int port = 0, bit = 0;
    pinOf(channel, &port, &bit);
    reg(Rcc::AHB1ENR) |= 1u << port;
    const std::uint32_t base = Gpio::port(port);
    reg(base + Gpio::MODER) |= 3u << (2 * bit); // analog
    reg(base + Gpio::PUPDR) &= ~(3u << (2 * bit));
    if (on_)
        return;
    reg(Rcc::APB2ENR) |= Rcc::APB2_ADC1;
    reg(Adc1::CCR) = (reg(Adc1::CCR) & ~(3u << 16)) | (1u << 16); // 84 MHz / 4
    reg(Adc1::SMPR1) = 0x07FFFFFFu; // 480 cycles on every input
    reg(Adc1::SMPR2) = 0x3FFFFFFFu;
    reg(Adc1::SQR1) = 0; // one conversion per start
    reg(Adc1::CR2) = Adc1::CR2_ADON;
    ChipClock::waitUntil([] { return false; }, 10); // the converter settles (3 us)
    on_ = true;
}

int AdcRegisters::convert(int channel)
{
    if (!on_)
        enable(channel);
    reg(Adc1::SQR3) = std::uint32_t(channel);
    reg(Adc1::SR) = 0;
    reg(Adc1::CR2) = Adc1::CR2_ADON | Adc1::CR2_SWSTART;
    if (!ChipClock::waitUntil([] { return (reg(Adc1::SR) & Adc1::SR_EOC) != 0; }, kConversionTimeoutUs))
        return -1;
    return int(reg(Adc1::DR) & 0xFFFu);
}
