// SPDX-License-Identifier: MIT
#pragma once
// The STM32F405's registers that the firmware touches, by address.

#include <cstdint>

#ifdef KESTREL_FIRMWARE_ON_HOST
// A driver built on the PC for its tests: the registers are the test's own
// (it defines reg()), and the core's instructions do nothing there.
volatile std::uint32_t &reg(std::uint32_t address);
#else
inline volatile std::uint32_t &reg(std::uint32_t address)
{
    return *reinterpret_cast<volatile std::uint32_t *>(address);
}
#endif

namespace Rcc {
constexpr std::uint32_t kBase = 0x40023800;
constexpr std::uint32_t CR = kBase + 0x00, PLLCFGR = kBase + 0x04, CFGR = kBase + 0x08;
// Clock enables, one bit for each peripheral; in AHB1ENR the bit number is the GPIO port's index.
constexpr std::uint32_t AHB1ENR = kBase + 0x30, APB1ENR = kBase + 0x40, APB2ENR = kBase + 0x44;
constexpr std::uint32_t CR_HSION = 1u << 0, CR_HSIRDY = 1u << 1, CR_PLLON = 1u << 24, CR_PLLRDY = 1u << 25;
constexpr std::uint32_t APB1_TIM2 = 1u << 0, APB1_PWR = 1u << 28;
constexpr std::uint32_t APB2_USART1 = 1u << 4, APB2_ADC1 = 1u << 8;
} // namespace Rcc

namespace Flash {
constexpr std::uint32_t ACR = 0x40023C00;
constexpr std::uint32_t ACR_PRFTEN = 1u << 8, ACR_ICEN = 1u << 9, ACR_DCEN = 1u << 10;
} // namespace Flash

namespace Pwr {
constexpr std::uint32_t CR = 0x40007000;
constexpr std::uint32_t CR_VOS = 1u << 14;
} // namespace Pwr

namespace Gpio {
// Port A at 0x40020000, each next port 0x400 further, up to port I.
constexpr std::uint32_t port(int index) { return 0x40020000u + 0x400u * std::uint32_t(index); }
// Offsets to add to port(index): port(2) + IDR is 0x40020810. MODER and PUPDR hold two bits for
// each pin, the others one.
constexpr std::uint32_t MODER = 0x00, OTYPER = 0x04, PUPDR = 0x0C, IDR = 0x10, ODR = 0x14, BSRR = 0x18;
constexpr std::uint32_t AFRL = 0x20, AFRH = 0x24;
} // namespace Gpio

namespace Usart1 {
constexpr std::uint32_t kBase = 0x40011000;
constexpr std::uint32_t SR = kBase + 0x00, DR = kBase + 0x04, BRR = kBase + 0x08, CR1 = kBase + 0x0C;
constexpr std::uint32_t SR_ORE = 1u << 3, SR_RXNE = 1u << 5, SR_TXE = 1u << 7;
constexpr std::uint32_t CR1_RE = 1u << 2, CR1_TE = 1u << 3, CR1_RXNEIE = 1u << 5, CR1_UE = 1u << 13;
// The interrupt's number without the 16 system vectors, as enableIrq and the vector table expect
// it.
constexpr int kIrq = 37;
} // namespace Usart1

namespace Tim2 {
constexpr std::uint32_t kBase = 0x40000000;
constexpr std::uint32_t CR1 = kBase + 0x00, DIER = kBase + 0x0C, SR = kBase + 0x10, EGR = kBase + 0x14;
constexpr std::uint32_t CNT = kBase + 0x24, PSC = kBase + 0x28, ARR = kBase + 0x2C;
constexpr std::uint32_t CR1_CEN = 1u << 0, DIER_UIE = 1u << 0, SR_UIF = 1u << 0, EGR_UG = 1u << 0;
constexpr int kIrq = 28;
} // namespace Tim2

namespace Adc1 {
constexpr std::uint32_t kBase = 0x40012000;
constexpr std::uint32_t SR = kBase + 0x00, CR2 = kBase + 0x08, SMPR1 = kBase + 0x0C, SMPR2 = kBase + 0x10;
constexpr std::uint32_t SQR1 = kBase + 0x2C, SQR3 = kBase + 0x34, DR = kBase + 0x4C;
constexpr std::uint32_t CCR = 0x40012300 + 0x04; // common to the three converters
constexpr std::uint32_t SR_EOC = 1u << 1, CR2_ADON = 1u << 0, CR2_SWSTART = 1u << 30;
} // namespace Adc1

namespace Core {
constexpr std::uint32_t NVIC_ISER = 0xE000E100;
constexpr std::uint32_t SCB_AIRCR = 0xE000ED0C, SCB_CPACR = 0xE000ED88;
constexpr std::uint32_t AIRCR_RESET = 0x05FA0004; // key and SYSRESETREQ
inline void enableIrq(int irq) { reg(NVIC_ISER + 4u * std::uint32_t(irq / 32)) = 1u << (irq % 32); }
#ifdef KESTREL_FIRMWARE_ON_HOST
inline void maskInterrupts() {}
inline void unmaskInterrupts() {}
inline void waitForInterrupt() {}
#else
inline void maskInterrupts() { __asm volatile("cpsid i" ::: "memory"); }
inline void unmaskInterrupts() { __asm volatile("cpsie i" ::: "memory"); }
// Sleeps until an interrupt is pending; one held back by maskInterrupts()
// ends the sleep as well.
inline void waitForInterrupt() { __asm volatile("dsb\n wfi" ::: "memory"); }
#endif
} // namespace Core
