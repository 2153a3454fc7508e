// SPDX-License-Identifier: MIT
#pragma once
// ADC1 of a real STM32F4 board: channel i of the protocol (A00 .. A07, B00,
// B01, C00 .. C05) is the converter's input i on PA0 .. PA7, PB0, PB1,
// PC0 .. PC5. A conversion that does not end within a bound (the emulator's
// converter never reports one) gives no sample.

#include "board/AdcBank.h"

class AdcRegisters : public AdcHardware {
public:
    void enable(int channel) override;
    int convert(int channel) override;

private:
    bool on_ = false;
};
