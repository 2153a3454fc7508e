// SPDX-License-Identifier: MIT
#pragma once
// The pins of a real STM32F4 board, by the protocol's pin numbers (A00 is
// PA0, I15 is PI15). The pins the board needs for itself are refused: the
// console PA9/PA10, the debugger PA13/PA14 (SWDIO/SWCLK), the oscillator
// PH0/PH1.

#include "board/GpioBank.h"

class PinRegisters : public PinHardware {
public:
    const char *reservedFor(int pin) const override;
    void setMode(int pin, PinMode mode) override;
    void setOutput(int pin, bool high) override;
    bool level(int pin) const override;
};
