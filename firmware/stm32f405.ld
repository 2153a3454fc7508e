/* SPDX-License-Identifier: MIT */
/* STM32F405: 1 MB of flash at 0x08000000, 128 KB of RAM at 0x20000000 (the
 * 64 KB of core-coupled RAM stay unused: the emulator has none).
 *
 * RAM from the bottom: the program's stack, so that a stack running over
 * its end faults below the RAM instead of overwriting data; the stack of
 * the fault and interrupt handlers; data; zeroed data; the few words that a
 * restart keeps (.noinit); the heap, up to the end. */
ENTRY(Reset_Handler)

MEMORY
{
  FLASH (rx)  : ORIGIN = 0x08000000, LENGTH = 1024K
  RAM   (rwx) : ORIGIN = 0x20000000, LENGTH = 128K
}

_thread_stack_size = 16K;
_handler_stack_size = 1K;

SECTIONS
{
  .isr_vector : { KEEP(*(.isr_vector)) } > FLASH

  .text :
  {
    *(.text*)
    *(.rodata*)
    . = ALIGN(4);
  } > FLASH

  .ARM.extab : { *(.ARM.extab* .gnu.linkonce.armextab.*) } > FLASH
  .ARM.exidx : { __exidx_start = .; *(.ARM.exidx* .gnu.linkonce.armexidx.*) __exidx_end = .; } > FLASH

  .init_array :
  {
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT(.init_array.*)))
    KEEP(*(.init_array*))
    __init_array_end = .;
  } > FLASH

  .stacks (NOLOAD) :
  {
    . = ALIGN(8);
    . += _thread_stack_size;
    _thread_stack_top = .;
    . += _handler_stack_size;
    _handler_stack_top = .;
  } > RAM

  .data :
  {
    . = ALIGN(4);
    _sdata = .;
    *(.data*)
    . = ALIGN(4);
    _edata = .;
  } > RAM AT > FLASH
  _sidata = LOADADDR(.data);

  .bss (NOLOAD) :
  {
    . = ALIGN(4);
    _sbss = .;
    *(.bss*)
    *(COMMON)
    . = ALIGN(4);
    _ebss = .;
  } > RAM

  .noinit (NOLOAD) :
  {
    . = ALIGN(4);
    *(.noinit*)
    . = ALIGN(8);
    _heap_start = .;
  } > RAM

  _heap_end = ORIGIN(RAM) + LENGTH(RAM);
  end = _heap_start;
}
