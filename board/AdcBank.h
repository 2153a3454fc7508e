// SPDX-License-Identifier: MIT
#pragma once
// The 16 ADC channels of the simulated board (12 bits, 0 .. 4095). Each
// channel carries a signal of its own (a sine, a rising or falling ramp, a
// triangle, noise, or a wave with noise on it) that moves with the board's
// time. A read converts 2^n samples 50 µs apart, ending at the moment of the
// read, and gives their mean; n is the averaging set by ADC_SET_MW_n.
//
// On a real chip the samples come from its converter through AdcHardware.

#include <QByteArray>
#include <array>

#include "board/BoardClock.h"

// The converter of a real chip, channel i on its input i.
class AdcHardware {
public:
    virtual ~AdcHardware() = default;
    // Makes the channel's pin an analog input.
    virtual void enable(int channel) = 0;
    // One conversion, 0 .. 4095; -1 when none finished in time.
    virtual int convert(int channel) = 0;
};

class AdcBank {
public:
    static constexpr int kChannels = 16;
    static constexpr int kMaxValue = 4095;
    static constexpr int kMaxAveraging = 7; // 2^7 = 128 samples
    static constexpr qint64 kSampleSpacingUs = 50;

    explicit AdcBank(BoardClock clock);
    // From now on the samples are the hardware's (not owned; it outlives the bank).
    void attach(AdcHardware *hardware) { hardware_ = hardware; }

    // "A00".."A07", "B00", "B01", "C00".."C05" as channel index 0 .. 15; -1 otherwise.
    static int channelIndex(const QByteArray &code);
    static QByteArray channelCode(int channel);

    // Every channel disabled, no averaging.
    void reset();
    void enable(int channel);
    bool enabled(int channel) const { return enabled_[size_t(channel)]; }
    void setAveraging(int n) { averaging_ = n; }
    int averaging() const { return averaging_; }

    // A read now, with the averaging set; -1 when the hardware gave no sample.
    int read(int channel) const;
    // One conversion at the given time in microseconds.
    static int sample(int channel, qint64 timeUs);

private:
    BoardClock clock_;
    AdcHardware *hardware_ = nullptr;
    std::array<bool, kChannels> enabled_{};
    int averaging_ = 0;
};
