// SPDX-License-Identifier: MIT
#include "serial/PortReader.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <unistd.h>

#include "serial/PortDevice.h"

QString PortReader::failedText(int code)
{
    return QStringLiteral("ReadFile function failed (win error code: %1)").arg(code);
}

void PortReader::setDevice(PortDevice *device)
{
    setDescriptor(device ? device->descriptor() : -1);
    device_ = device;
}

void PortReader::setDescriptor(int fd)
{
    device_ = nullptr;
    fd_ = fd;
    rx_.clear();
    head_ = 0;
}

qsizetype PortReader::readAhead() const
{
    // In a flood no more than the next two slices: reading a driver that keeps
    // refilling costs time too, and the window must get its turn between slices.
    return qMin<qsizetype>(kBacklogLimit, qMax<qsizetype>(65536, 2LL * sliceBytes_));
}

qsizetype PortReader::room(bool writing) const
{
    return qMax<qsizetype>(0, (writing ? kBacklogLimit : readAhead()) - backlog());
}

int PortReader::read(bool writing, int &error)
{
    // Everything waiting (a terminal driver hands out at most a few KiB per
    // read), as long as there is room.
    constexpr int kChunk = 65536;
    int total = 0;
    error = 0;
    while (room(writing) > 0) {
        const qsizetype at = rx_.size();
        rx_.resize(at + kChunk);
        const ssize_t n = device_ ? device_->read(rx_.data() + at, kChunk) : ::read(fd_, rx_.data() + at, kChunk);
        error = n < 0 ? errno : 0;
        rx_.resize(at + qMax<ssize_t>(n, 0));
        if (n > 0) {
            total += int(n);
            continue;
        }
        if (n < 0 && error == EINTR)
            continue;
        if (n < 0 && (error == EAGAIN || error == EWOULDBLOCK))
            return total;
        // End of file or an error: the bytes read so far are delivered first,
        // the next read meets the failure again.
        return total > 0 ? total : -1;
    }
    return total;
}

void PortReader::offer(int slice)
{
    offering_ = true;
    offered_ = slice;
}

int PortReader::endOffer()
{
    offering_ = false;
    return offered_;
}

void PortReader::adaptSlice(int taken, qint64 ns)
{
    if (taken < kMinSliceBytes || ns <= 0)
        return; // too little to tell the cost per byte
    const double fit = double(kSliceTargetNs) * taken / double(ns);
    const int bytes = int(qBound<double>(kMinSliceBytes, fit, maxSlice_));
    sliceBytes_ = qMin(maxSlice_, (sliceBytes_ + bytes) / 2); // smooth out single slow passes
}

void PortReader::setMaxSliceBytes(int bytes)
{
    maxSlice_ = qBound(1, bytes, kMaxSliceBytes);
    sliceBytes_ = qMin(sliceBytes_, maxSlice_);
}

int PortReader::available() const
{
    const qsizetype waiting = qMin<qsizetype>(backlog(), INT_MAX);
    return int(offering_ ? qMin<qsizetype>(waiting, offered_) : waiting);
}

int PortReader::peek(char *buffer, int count) const
{
    const int n = qMax(0, qMin(count, available()));
    std::memcpy(buffer, rx_.constData() + head_, size_t(n));
    return n;
}

void PortReader::discard(int count)
{
    const int taken = qBound(0, count, available());
    if (offering_)
        offered_ -= taken;
    head_ += taken;
    if (head_ == rx_.size()) {
        rx_.resize(0); // keeps the capacity
        head_ = 0;
    } else if (head_ > 65536 && head_ * 2 > rx_.size()) {
        rx_.remove(0, head_);
        head_ = 0;
    }
}
