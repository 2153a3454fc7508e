// SPDX-License-Identifier: MIT
#include "Restart.h"

#include <cstdint>

#include "Registers.h"

namespace {
// Not cleared at start: a restart keeps it.
constexpr std::uint32_t kMagic = 0x4B455354;
// Holds whatever the RAM contains after power-on; only kMagic in it makes keptReason valid.
__attribute__((section(".noinit"))) std::uint32_t keptMagic;
__attribute__((section(".noinit"))) std::uint32_t keptReason;

const char *report(std::uint32_t reason)
{
    switch (reason) {
    case unsigned(Restart::Reason::OutOfMemory):
        return "ERROR: the board ran out of memory and restarted\r\n";
    case unsigned(Restart::Reason::Fault):
        return "ERROR: the board restarted after a fault\r\n";
    }
    return "";
}

[[noreturn]] void reset()
{
    // Finishes the writes to the kept words before the reset is requested.
    __asm volatile("dsb" ::: "memory");
    reg(Core::SCB_AIRCR) = Core::AIRCR_RESET;
    __asm volatile("dsb" ::: "memory");
    // The reset takes effect a little later; nothing may run on until then.
    for (;;)
        ;
}
} // namespace

namespace Restart {

void now(Reason reason)
{
    keptMagic = kMagic;
    keptReason = unsigned(reason);
    reset();
}

const char *takeReport()
{
    const char *text = keptMagic == kMagic ? report(keptReason) : "";
    // Forgets the reason, so a later reset by other means does not report it again.
    keptMagic = 0;
    return text;
}

} // namespace Restart
