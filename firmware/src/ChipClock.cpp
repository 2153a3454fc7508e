// SPDX-License-Identifier: MIT
#include "ChipClock.h"

#include "Registers.h"

namespace {

bool isEmulated = false;
std::uint32_t apb2 = 16000000;

// The counter's high word, counted in software: the upper 32 bits of the
// microseconds and the counter's value at the last look.
volatile std::uint32_t wraps = 0;
volatile std::uint32_t lastCount = 0;

bool spinUntil(std::uint32_t address, std::uint32_t mask, std::uint32_t value)
{
    // Before the counter runs: a bound in loop turns (well over the few
    // hundred microseconds a PLL takes to lock).
    for (int i = 0; i < 1000000; ++i)
        if ((reg(address) & mask) == value)
            return true;
    return false;
}

// The PLL from the 16 MHz HSI: /16 * 336 / 2 = 168 MHz for the core, /7 =
// 48 MHz for USB; APB1 at 42 MHz (its timers at 84 MHz), APB2 at 84 MHz.
// Returns the timers' clock on APB1.
std::uint32_t startPll()
{
    reg(Rcc::APB1ENR) |= Rcc::APB1_PWR;
    reg(Pwr::CR) |= Pwr::CR_VOS;
    // Five wait states for 168 MHz at 3.3 V, with prefetch and caches.
    reg(Flash::ACR) = 5u | Flash::ACR_PRFTEN | Flash::ACR_ICEN | Flash::ACR_DCEN;
    // M, N, P, the source (bit 22: HSI) and Q; the reserved bits as they are.
    constexpr std::uint32_t kFields = 0x3Fu | (0x1FFu << 6) | (3u << 16) | (1u << 22) | (15u << 24);
    reg(Rcc::PLLCFGR) = (reg(Rcc::PLLCFGR) & ~kFields) | 16u | (336u << 6) | (0u << 16) | (7u << 24);
    reg(Rcc::CR) |= Rcc::CR_PLLON;
    if (!spinUntil(Rcc::CR, Rcc::CR_PLLRDY, Rcc::CR_PLLRDY))
        return 16000000;
    constexpr std::uint32_t kPrescalers = (5u << 10) | (4u << 13); // APB1 /4, APB2 /2
    reg(Rcc::CFGR) = (reg(Rcc::CFGR) & ~0xFCF3u) | kPrescalers | 2u;
    if (!spinUntil(Rcc::CFGR, 3u << 2, 2u << 2)) {
        reg(Rcc::CFGR) &= ~0xFCF3u; // back to the HSI, no prescalers
        return 16000000;
    }
    apb2 = 84000000;
    return 84000000;
}

// Interrupts are off while this runs (or it runs in the timer's interrupt),
// so that the interrupt and the program do not count one wrap twice.
std::uint32_t readCounter()
{
    const std::uint32_t now = reg(Tim2::CNT);
    if (now < lastCount)
        wraps = wraps + 1;
    lastCount = now;
    return now;
}

} // namespace

// At every wrap of the counter (about every 71 minutes), so that the high
// word is counted also when nothing else looks at the clock.
extern "C" void TIM2_IRQHandler()
{
    reg(Tim2::SR) = 0;
    readCounter();
}

namespace ChipClock {

void start()
{
    isEmulated = (reg(Rcc::CR) & Rcc::CR_HSIRDY) == 0;
    std::uint32_t timerHz = 16000000;
    if (isEmulated)
        timerHz = 1000000000; // the emulator's timers count at 1 GHz
    else
        timerHz = startPll();

    reg(Rcc::APB1ENR) |= Rcc::APB1_TIM2;
    reg(Tim2::PSC) = timerHz / 1000000u - 1u;
    reg(Tim2::ARR) = 0xFFFFFFFFu;
    reg(Tim2::EGR) = Tim2::EGR_UG; // takes the prescaler over now
    reg(Tim2::SR) = 0;
    reg(Tim2::DIER) = Tim2::DIER_UIE;
    reg(Tim2::CR1) = Tim2::CR1_CEN;
    lastCount = reg(Tim2::CNT);
    Core::enableIrq(Tim2::kIrq);
}

bool emulated() { return isEmulated; }

std::uint32_t apb2Hz() { return apb2; }

std::uint64_t microseconds()
{
    std::uint32_t primask;
    __asm volatile("mrs %0, primask\n cpsid i" : "=r"(primask)::"memory");
    const std::uint32_t low = readCounter();
    const std::uint64_t value = (std::uint64_t(wraps) << 32) | low;
    __asm volatile("msr primask, %0" ::"r"(primask) : "memory");
    return value;
}

long long milliseconds() { return (long long)(microseconds() / 1000u); }

} // namespace ChipClock
