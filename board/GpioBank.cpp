// SPDX-License-Identifier: MIT
#include "board/GpioBank.h"

// Keeps a mode and an output latch for each pin and answers reads from them, from the clock or
// from attached hardware. Pins are addressed by an index that pinIndex makes from a code and
// pinCode turns back; the other methods use it unchecked, so a -1 must be caught before it reaches
// them. Settings are recorded first and then passed to the hardware unless it reserves the pin.
// Without hardware, inputs depend only on the pin, its mode and the time, so they repeat exactly
// for the same clock values.
GpioBank::GpioBank(BoardClock clock) : clock_(std::move(clock)) {}

int GpioBank::pinIndex(const QByteArray &code)
{
    if (code.size() != 3)
        return -1;
    const char port = code[0], tens = code[1], ones = code[2];
    if (port < 'A' || port >= 'A' + kPorts || tens < '0' || tens > '1' || ones < '0' || ones > '9')
        return -1;
    const int bit = (tens - '0') * 10 + (ones - '0');
    // The digit test lets 16 to 19 through, so A16 is refused here; B05 gives 16 + 5 = 21.
    if (bit >= kBitsPerPort)
        return -1;
    return (port - 'A') * kBitsPerPort + bit;
}

QByteArray GpioBank::pinCode(int pin)
{
    const int bit = pin % kBitsPerPort;
    QByteArray code(1, char('A' + pin / kBitsPerPort));
    code += char('0' + bit / 10);
    code += char('0' + bit % 10);
    return code;
}

void GpioBank::reset() { pins_.fill(Pin{}); }

void GpioBank::setMode(int pin, PinMode mode)
{
    pins_[size_t(pin)].mode = mode;
    if (hardware_ && !hardware_->reservedFor(pin))
        hardware_->setMode(pin, mode);
}

void GpioBank::setOutput(int pin, bool high)
{
    pins_[size_t(pin)].latch = high;
    if (hardware_ && !hardware_->reservedFor(pin))
        hardware_->setOutput(pin, high);
}

bool GpioBank::userButtonPressed() const
{
    // Released from 0 to 1999 ms of each period, pressed from 2000 to 2999.
    return clock_() % kButtonPeriodMs >= kButtonPeriodMs - kButtonPressedMs;
}

bool GpioBank::level(int pin) const
{
    // With hardware attached the latch is not consulted, and a reserved pin reads low.
    if (hardware_)
        return !hardware_->reservedFor(pin) && hardware_->level(pin);
    const Pin &p = pins_[size_t(pin)];
    if (p.mode == PinMode::Output)
        return p.latch;
    // The button drives its pin whatever the pull resistor (it has a strong
    // pull-down of its own on the board).
    if (pin == kButtonPin)
        return userButtonPressed();
    switch (p.mode) {
    case PinMode::InputPullUp:
        return true;
    case PinMode::InputPullDown:
        return false;
    default:
        return floatingLevel(pin, clock_());
    }
}

bool GpioBank::floatingLevel(int pin, qint64 now) const
{
    // A slow square wave whose period and phase differ from pin to pin.
    const qint64 period = 1500 + 250 * (pin % 7);
    const qint64 phase = 337LL * pin;
    // Pin 1 has a period of 1750 and a phase of 337, so it turns high at 1413 ms and low again at
    // 3163 ms.
    return ((now + phase) / period) % 2 == 1;
}
