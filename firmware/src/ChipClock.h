// SPDX-License-Identifier: MIT
#pragma once
// The chip's clocks: the core on the 168 MHz PLL (fed by the internal 16 MHz
// oscillator, so no crystal is needed), and TIM2 as a free-running
// microsecond counter behind the board's clock.
//
// The emulator has no clock controller (its registers read 0, which a real
// chip never shows); the firmware notices that, leaves the PLL alone and
// counts the emulator's timer clock instead.

#include <cstdint>

namespace ChipClock {

// Sets the clocks up and starts the counter. Every wait on the hardware is
// bounded: a PLL that does not lock leaves the chip on its 16 MHz oscillator.
void start();

bool emulated();
// The clock of the peripherals on APB2 (USART1, the ADC), in Hz.
std::uint32_t apb2Hz();

// Microseconds since start(), never wrapping.
std::uint64_t microseconds();
// Milliseconds since start(): the board's clock.
long long milliseconds();

// Waits until done() or timeoutUs have passed; also bounded when the
// counter does not run. Returns done()'s last answer.
template <typename Done> bool waitUntil(Done done, std::uint32_t timeoutUs)
{
    const std::uint64_t from = microseconds();
    for (std::uint32_t spins = 0; spins < timeoutUs * 64u + 1024u; ++spins) {
        if (done())
            return true;
        if (microseconds() - from >= timeoutUs)
            break;
    }
    return done();
}

} // namespace ChipClock
