// SPDX-License-Identifier: MIT
#pragma once
// The GPIO pins of the simulated board: ports A to I with 16 pins each. A pin
// is an input (floating, pull-up or pull-down) or an output. An output reads
// back the level it was set to. An input reads what is connected to it: the
// user button on A00 (pressed for one second in every three), or, on a pin
// with nothing connected, its pull resistor; a floating pin without pull
// picks up a level that wanders slowly, differently on every pin.
//
// On a real chip the bank drives the pins themselves through PinHardware;
// it keeps the modes as before, and refuses the pins the board needs for
// itself.

#include <QByteArray>
#include <array>

#include "board/BoardClock.h"

enum class PinMode { InputFloating, InputPullUp, InputPullDown, Output };

// The pins of a real chip.
class PinHardware {
public:
    virtual ~PinHardware() = default;
    // What the pin is kept for ("the console (USART1)"), or nullptr when it
    // is free to use.
    virtual const char *reservedFor(int pin) const = 0;
    virtual void setMode(int pin, PinMode mode) = 0;
    virtual void setOutput(int pin, bool high) = 0;
    virtual bool level(int pin) const = 0;
};

class GpioBank {
public:
    static constexpr int kPorts = 9; // A .. I
    static constexpr int kBitsPerPort = 16;
    static constexpr int kPins = kPorts * kBitsPerPort;
    // The user button sits on A00 and is pressed in the last second of every
    // three seconds.
    static constexpr int kButtonPin = 0;
    static constexpr qint64 kButtonPeriodMs = 3000;
    static constexpr qint64 kButtonPressedMs = 1000;

    explicit GpioBank(BoardClock clock);
    // From now on the pins are the hardware's (not owned; it outlives the bank).
    void attach(PinHardware *hardware) { hardware_ = hardware; }

    // The pin code "A00" .. "I15" as a pin index 0 .. 143; -1 for anything else.
    static int pinIndex(const QByteArray &code);
    static QByteArray pinCode(int pin);

    // Every pin starts as a floating input with its output latch low.
    void reset();
    void setMode(int pin, PinMode mode);
    PinMode mode(int pin) const { return pins_[size_t(pin)].mode; }
    // Sets the output latch; the pin shows it while it is an output.
    void setOutput(int pin, bool high);
    // The level a read of the pin gives now.
    bool level(int pin) const;
    // What a reserved pin is kept for; nullptr for a free pin (every pin of
    // the simulated board).
    const char *reservedFor(int pin) const { return hardware_ ? hardware_->reservedFor(pin) : nullptr; }
    bool userButtonPressed() const;

private:
    struct Pin {
        PinMode mode = PinMode::InputFloating;
        bool latch = false;
    };
    bool floatingLevel(int pin, qint64 now) const;

    BoardClock clock_;
    PinHardware *hardware_ = nullptr;
    std::array<Pin, kPins> pins_{};
};
