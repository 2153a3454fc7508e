// SPDX-License-Identifier: MIT
#pragma once
// The values of the 16 ADC channels over the last minute, for the chart: one
// ring of time-stamped samples per channel, made at the channel's first
// sample. Adding a sample costs no allocation; a ring keeps up to kCapacity
// samples (a thousand answers a second for the whole window), beyond which
// the oldest give way.

#include <QList>
#include <array>
#include <limits>
#include <memory>

class AdcHistory {
public:
    static constexpr int kChannels = 16;
    static constexpr qint64 kWindowMs = 60000;
    static constexpr int kCapacity = 65536;

    // The value of a gap: the channel's line is broken there (no answers
    // came for a while).
    static constexpr int kGap = std::numeric_limits<int>::min();

    struct Sample {
        qint64 ms;
        int value;
        bool operator==(const Sample &o) const { return ms == o.ms && value == o.value; }
    };

    // Times never go back (the clock is monotonic); a channel outside 0..15
    // is ignored.
    void add(int channel, qint64 ms, int value);
    // A break in the channel's line at ms; a second one in a row, or one
    // before any sample, adds nothing.
    void addGap(int channel, qint64 ms);
    void clear();

    // The channel's samples within the window that ends at nowMs, oldest
    // first.
    QList<Sample> series(int channel, qint64 nowMs) const;
    bool hasSamples(int channel, qint64 nowMs) const;

    // Calls f(ms, value) for each sample of the window, oldest first, without
    // copying.
    template <class F> void forEach(int channel, qint64 nowMs, F &&f) const
    {
        forEachFrom(channel, nowMs - kWindowMs, nowMs, f);
    }
    // The same for the samples of the window at fromMs or later.
    template <class F> void forEachFrom(int channel, qint64 fromMs, qint64 nowMs, F &&f) const
    {
        const Ring *ring = ringOf(channel);
        if (!ring)
            return;
        const qint64 from = qMax(fromMs, nowMs - kWindowMs);
        for (int i = ring->firstAtOrAfter(from, epoch_); i < ring->count; ++i) {
            const Stored &s = ring->at(i);
            f(epoch_ + s.ms, s.value);
        }
    }

private:
    // Times are kept as 32-bit offsets from epoch_ (8 bytes a sample); the
    // epoch moves forward long before an offset could overflow.
    struct Stored {
        qint32 ms;
        qint32 value;
    };
    struct Ring {
        std::unique_ptr<Stored[]> samples{new Stored[kCapacity]};
        int head = 0; // the oldest sample
        int count = 0;
        const Stored &at(int i) const { return samples[size_t((head + i) & (kCapacity - 1))]; }
        int firstAtOrAfter(qint64 ms, qint64 epoch) const;
    };
    static_assert((kCapacity & (kCapacity - 1)) == 0, "the ring's index wraps by a mask");

    const Ring *ringOf(int channel) const
    {
        return channel >= 0 && channel < kChannels ? rings_[size_t(channel)].get() : nullptr;
    }
    void rebase(qint64 ms);

    std::array<std::unique_ptr<Ring>, kChannels> rings_;
    qint64 epoch_ = 0;
    bool started_ = false;
};
