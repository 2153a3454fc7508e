// SPDX-License-Identifier: MIT
#include "board/AdcBank.h"

#include <QtMath>

namespace {

// Gives readings for the board's 16 analog channels, computed from a table of signals or converted
// by an attached AdcHardware. read() takes the time from the clock, adds up 2^n samples and rounds
// their mean. A computed sample depends only on channel and time: it goes from table entry through
// shape and noise to a final clamp, with no stored state. The enabled flags are kept for the
// caller; read() does not consult them.
enum class Shape { Flat, Sine, Ramp, RampDown, Triangle };

// One channel's signal: a shape between low and high repeating every period,
// shifted by a phase (a fraction of the period), plus noise of up to
// +/- noise counts.
struct Signal {
    Shape shape;
    // Also the divisor in sample(), so a Flat signal needs a nonzero period too.
    qint64 periodMs;
    int low, high;
    double phase;
    int noise;
};

// In channel order: A00 .. A07, B00, B01, C00 .. C05.
constexpr Signal kSignals[AdcBank::kChannels] = {
    {Shape::Sine, 4000, 0, 4095, 0.0, 0},
    {Shape::Ramp, 5000, 0, 4095, 0.0, 0},
    {Shape::Flat, 1, 2048, 2048, 0.0, 600},
    {Shape::Sine, 2500, 1000, 3000, 0.25, 0},
    {Shape::Triangle, 6000, 0, 4095, 0.0, 0},
    {Shape::RampDown, 3000, 500, 3500, 0.0, 0},
    {Shape::Sine, 10000, 0, 4095, 0.5, 0},
    {Shape::Flat, 1, 3800, 3800, 0.0, 300},
    {Shape::Sine, 1500, 1500, 2500, 0.0, 0},
    {Shape::Ramp, 8000, 0, 4095, 0.5, 0},
    {Shape::Triangle, 2000, 200, 3900, 0.0, 0},
    {Shape::Flat, 1, 1000, 1000, 0.0, 400},
    {Shape::Sine, 7000, 0, 4095, 0.5, 0},
    {Shape::Ramp, 2000, 0, 2047, 0.0, 0},
    {Shape::Triangle, 12000, 1000, 4095, 0.3, 0},
    {Shape::Sine, 5000, 500, 3500, 0.75, 150},
};

constexpr const char *kCodes[AdcBank::kChannels] = {"A00", "A01", "A02", "A03", "A04", "A05", "A06", "A07",
                                                    "B00", "B01", "C00", "C01", "C02", "C03", "C04", "C05"};

// The shape's value at a position 0 <= x < 1 of its period, from 0 to 1.
double shapeAt(Shape shape, double x)
{
    switch (shape) {
    case Shape::Flat:
        return 0.0;
    case Shape::Sine:
        return 0.5 + 0.5 * qSin(2.0 * M_PI * x);
    case Shape::Ramp:
        return x;
    case Shape::RampDown:
        return 1.0 - x;
    case Shape::Triangle:
        return x < 0.5 ? 2.0 * x : 2.0 - 2.0 * x;
    }
    return 0.0;
}

// A repeatable pseudo-random number in [-1, 1] for a channel and a moment.
double noiseAt(int channel, qint64 timeUs)
{
    quint64 z = quint64(timeUs) * 0x9E3779B97F4A7C15ULL + quint64(channel + 1) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    // The top 53 bits fit a double exactly; divided by 2^52 they span 0 to just under 2.
    return double(z >> 11) / double(1ULL << 52) - 1.0;
}

} // namespace

AdcBank::AdcBank(BoardClock clock) : clock_(std::move(clock)) {}

int AdcBank::channelIndex(const QByteArray &code)
{
    for (int i = 0; i < kChannels; ++i)
        if (code == kCodes[i])
            return i;
    return -1;
}

QByteArray AdcBank::channelCode(int channel) { return QByteArray(kCodes[channel]); }

void AdcBank::enable(int channel)
{
    enabled_[size_t(channel)] = true;
    if (hardware_)
        hardware_->enable(channel);
}

void AdcBank::reset()
{
    enabled_.fill(false);
    averaging_ = 0;
}

int AdcBank::sample(int channel, qint64 timeUs)
{
    const Signal &s = kSignals[channel];
    const qint64 periodUs = s.periodMs * 1000;
    const qint64 shift = qint64(s.phase * double(periodUs));
    // The remainder of a negative time is negative in C++, and averaging can reach back before
    // time 0: at -50 µs with a 4 s period, -50 becomes 3999950.
    const qint64 pos = ((timeUs + shift) % periodUs + periodUs) % periodUs;
    const double x = double(pos) / double(periodUs);
    double value = s.low + (s.high - s.low) * shapeAt(s.shape, x) + s.noise * noiseAt(channel, timeUs);
    // Noise can leave the 12-bit range: A07 can come near 3800 + 300 = 4100, which is held at
    // 4095.
    return qBound(0, qRound(value), kMaxValue);
}

int AdcBank::read(int channel) const
{
    const int samples = 1 << averaging_;
    const qint64 endUs = clock_() * 1000;
    qint64 sum = 0;
    for (int k = 0; k < samples; ++k) {
        const int value = hardware_ ? hardware_->convert(channel) : sample(channel, endUs - k * kSampleSpacingUs);
        // One failed conversion drops the whole read, since a mean over fewer samples would need
        // another divisor.
        if (value < 0)
            return -1;
        sum += value;
    }
    // Adding half the divisor rounds to nearest: a sum of 10 over 4 samples gives 12 / 4 = 3.
    return int((sum + samples / 2) / samples);
}
