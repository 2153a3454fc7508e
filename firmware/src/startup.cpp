// SPDX-License-Identifier: MIT
// What runs before main(): the vector table, copying the initialised data
// and zeroing the rest, the FPU, the stacks, the constructors of statics.
// Every fault and every interrupt without a handler restarts the chip.

#include <cstdint>

#include "Registers.h"
#include "Restart.h"

extern "C" {
extern std::uint32_t _sidata, _sdata, _edata, _sbss, _ebss;
extern std::uint32_t _thread_stack_top, _handler_stack_top;
extern void (*__init_array_start[])();
extern void (*__init_array_end[])();
int main();
void Reset_Handler();
void TIM2_IRQHandler();
void USART1_IRQHandler();
}

namespace {

[[noreturn]] void fault() { Restart::now(Restart::Reason::Fault); }
extern "C" void Fault_Handler() { fault(); }

using Handler = void (*)();

constexpr int kSystemVectors = 16;
constexpr int kIrqs = 82; // the STM32F405's interrupts 0 .. 81

struct VectorTable {
    void *stack;
    Handler entries[kSystemVectors - 1 + kIrqs];
};

constexpr VectorTable makeTable()
{
    VectorTable t{&_handler_stack_top, {}};
    t.entries[0] = Reset_Handler;
    for (int i = 1; i < kSystemVectors - 1 + kIrqs; ++i)
        t.entries[i] = Fault_Handler;
    // SVCall, PendSV and SysTick are not used: a stray one restarts too.
    t.entries[kSystemVectors - 1 + Tim2::kIrq] = TIM2_IRQHandler;
    t.entries[kSystemVectors - 1 + Usart1::kIrq] = USART1_IRQHandler;
    return t;
}

} // namespace

__attribute__((section(".isr_vector"), used)) const VectorTable vectorTable = makeTable();

// On the program's stack: the constructors of statics, then the firmware.
extern "C" [[noreturn]] void startProgram()
{
    for (auto init = __init_array_start; init != __init_array_end; ++init)
        (*init)();
    main();
    fault();
}

// The program runs on its own stack (PSP) at the bottom of the RAM; the
// handlers keep theirs (MSP), so a program stack that runs over its end
// faults into a handler that can still restart the chip. Switches to the
// stack whose top is in r0, and goes on in startProgram.
extern "C" [[noreturn]] __attribute__((naked)) void runOnProgramStack(std::uint32_t *)
{
    __asm volatile("msr psp, r0\n"
                   "movs r1, #2\n"
                   "msr control, r1\n"
                   "isb\n"
                   "b startProgram\n");
}

extern "C" void Reset_Handler()
{
    std::uint32_t *from = &_sidata;
    for (std::uint32_t *to = &_sdata; to < &_edata;)
        *to++ = *from++;
    for (std::uint32_t *to = &_sbss; to < &_ebss;)
        *to++ = 0;
    // Full access to the FPU (coprocessors 10 and 11) before any float.
    reg(Core::SCB_CPACR) |= 15u << 20;
    __asm volatile("dsb\n isb" ::: "memory");
    runOnProgramStack(&_thread_stack_top);
}
