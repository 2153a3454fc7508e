// SPDX-License-Identifier: MIT
#include "terminal/AdcHistory.h"

namespace {
// Keeps each channel's recent samples in a ring made at its first sample, with times as 32-bit
// offsets from one shared epoch. add() drops what has left the window before it appends. Well
// before the offsets could overflow, rebase() moves the epoch up: 2^30 ms is half the positive
// range of qint32.
constexpr qint64 kRebaseAfterMs = qint64(1) << 30; // about 12 days
}

// With times 10, 20, 30 and ms 20 this gives index 1; when all samples are older it gives count.
int AdcHistory::Ring::firstAtOrAfter(qint64 ms, qint64 epoch) const
{
    // The samples are in time order: a binary search over the ring.
    int lo = 0, hi = count;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (epoch + at(mid).ms < ms)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

void AdcHistory::rebase(qint64 ms)
{
    // Samples older than the window are dropped; the rest move to the new epoch.
    const qint64 newEpoch = ms - kWindowMs;
    // Every ring has to move in the same pass, because they share epoch_.
    for (auto &ring : rings_) {
        if (!ring)
            continue;
        const int first = ring->firstAtOrAfter(newEpoch, epoch_);
        ring->head = (ring->head + first) & (kCapacity - 1);
        ring->count -= first;
        for (int i = 0; i < ring->count; ++i) {
            Stored &s = ring->samples[size_t((ring->head + i) & (kCapacity - 1))];
            // A sample 1000 ms older than ms gets the offset kWindowMs - 1000.
            s.ms = qint32(epoch_ + s.ms - newEpoch);
        }
    }
    epoch_ = newEpoch;
}

void AdcHistory::add(int channel, qint64 ms, int value)
{
    if (channel < 0 || channel >= kChannels)
        return;
    if (!started_) {
        epoch_ = ms;
        started_ = true;
    } else if (ms - epoch_ >= kRebaseAfterMs) {
        rebase(ms);
    }
    auto &ring = rings_[size_t(channel)];
    if (!ring)
        ring = std::make_unique<Ring>();
    // Samples that left the window give way first, then the oldest when full.
    const qint64 from = ms - kWindowMs;
    // The comparison is strict: a sample exactly kWindowMs old stays.
    while (ring->count > 0 && epoch_ + ring->at(0).ms < from) {
        ring->head = (ring->head + 1) & (kCapacity - 1);
        --ring->count;
    }
    if (ring->count == kCapacity) {
        ring->head = (ring->head + 1) & (kCapacity - 1);
        --ring->count;
    }
    ring->samples[size_t((ring->head + ring->count) & (kCapacity - 1))] = {qint32(ms - epoch_), value};
    ++ring->count;
}

void AdcHistory::addGap(int channel, qint64 ms)
{
    const Ring *ring = ringOf(channel);
    // A break needs a value before it, and a second one in a row would add nothing.
    if (!ring || ring->count == 0 || ring->at(ring->count - 1).value == kGap)
        return;
    add(channel, ms, kGap);
}

void AdcHistory::clear()
{
    // The rings stay allocated and epoch_ stays valid, so the next add() simply goes on.
    for (auto &ring : rings_)
        if (ring)
            ring->head = ring->count = 0;
}

QList<AdcHistory::Sample> AdcHistory::series(int channel, qint64 nowMs) const
{
    QList<Sample> out;
    forEach(channel, nowMs, [&out](qint64 ms, int value) { out.append({ms, value}); });
    return out;
}

bool AdcHistory::hasSamples(int channel, qint64 nowMs) const
{
    const Ring *ring = ringOf(channel);
    // The newest sample decides, as the ring is in time order; a break counts as one too.
    return ring && ring->count > 0 && epoch_ + ring->at(ring->count - 1).ms >= nowMs - kWindowMs;
}
