// SPDX-License-Identifier: MIT
#pragma once
// A board that sends over a line without flow control, in a thread of its
// own, on the master side of a pseudo-terminal: its bytes go out at the line's
// pace (921600 baud by default) whether anyone reads or not, and the driver at
// the program's end holds only a few kilobytes, as a USB serial adapter's
// does. What does not fit is lost, as a real line loses it, and counted; the
// stream goes on with the bytes after it.
//
// (A pseudo-terminal itself would hold some 64 KiB and then make the writer
// wait: both would hide what a real line loses while the program does not
// read.)

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <thread>
#include <unistd.h>

#include "PtyPair.h"

class LossyLine {
public:
    LossyLine(PtyPair &pty, QByteArray stream, int bytesPerSecond = 92160, int driverBytes = 16384)
        : pty_(pty), stream_(std::move(stream)), rate_(bytesPerSecond), driver_(driverBytes), thread_([this] { run(); })
    {
    }
    ~LossyLine() { join(); }
    LossyLine(const LossyLine &) = delete;
    LossyLine &operator=(const LossyLine &) = delete;

    void join()
    {
        if (thread_.joinable())
            thread_.join();
    }
    bool finished() const { return finished_; }
    // Bytes the line carried to the program's end, and bytes lost there.
    qint64 delivered() const { return delivered_; }
    qint64 dropped() const { return dropped_; }

private:
    void run()
    {
        using namespace std::chrono;
        const auto start = steady_clock::now();
        qint64 at = 0; // the stream's bytes due so far, delivered or lost
        while (at < stream_.size()) {
            std::this_thread::sleep_for(milliseconds(1));
            const qint64 elapsedUs = duration_cast<microseconds>(steady_clock::now() - start).count();
            const qint64 due = qMin<qint64>(stream_.size(), elapsedUs * rate_ / 1000000) - at;
            if (due <= 0)
                continue;
            const qint64 room = qMax<qint64>(0, driver_ - qMax(0, pty_.unread()));
            const qint64 fits = qMin(due, room);
            qint64 put = 0;
            while (put < fits) {
                const ssize_t n = ::write(pty_.masterFd(), stream_.constData() + at + put, size_t(fits - put));
                if (n <= 0)
                    break; // the pseudo-terminal's own buffer is full: lost as well
                put += n;
            }
            delivered_ += put;
            dropped_ += due - put;
            at += due;
        }
        finished_ = true;
    }

    PtyPair &pty_;
    QByteArray stream_;
    qint64 rate_;
    qint64 driver_;
    std::atomic<qint64> delivered_{0};
    std::atomic<qint64> dropped_{0};
    std::atomic<bool> finished_{false};
    std::thread thread_;
};
