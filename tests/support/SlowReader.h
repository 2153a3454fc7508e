// SPDX-License-Identifier: MIT
#pragma once
// A board that reads slowly, on the master side of a pseudo-terminal, in a
// thread of its own: it takes what it is sent at a fixed rate (by default
// 11.5 kB/s, a 115200-baud line) and answers nothing. It can stop reading
// (a board halted in the debugger) and go on again.

#include <QByteArray>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <unistd.h>

class SlowReader {
public:
    explicit SlowReader(int masterFd, int bytesPerSecond = 11500)
        : fd_(masterFd), rate_(bytesPerSecond), thread_([this] { run(); })
    {
    }
    ~SlowReader() { stop(); }
    SlowReader(const SlowReader &) = delete;
    SlowReader &operator=(const SlowReader &) = delete;

    // Stops reading or goes on; while stopped the line fills up.
    void setReading(bool on) { reading_ = on; }
    // Ends the thread (before the line goes away).
    void stop()
    {
        done_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    QByteArray received() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return in_;
    }
    qsizetype count() const { return count_; }

private:
    void run()
    {
        using namespace std::chrono;
        constexpr auto kStep = milliseconds(5);
        auto last = steady_clock::now();
        double allowance = 0;
        while (!done_) {
            std::this_thread::sleep_for(kStep);
            const auto now = steady_clock::now();
            allowance += rate_ * duration<double>(now - last).count();
            last = now;
            if (!reading_) {
                allowance = 0;
                continue;
            }
            char buffer[4096];
            const int want = int(std::min<double>(allowance, sizeof buffer));
            if (want <= 0)
                continue;
            const ssize_t got = ::read(fd_, buffer, size_t(want));
            if (got > 0) {
                std::lock_guard<std::mutex> lock(mutex_);
                in_.append(buffer, got);
                count_ += got;
                allowance -= double(got);
            } else {
                allowance = std::min<double>(allowance, rate_ / 100.0); // nothing waiting: no credit piles up
            }
        }
    }

    int fd_;
    double rate_;
    std::atomic<bool> reading_{true};
    std::atomic<bool> done_{false};
    std::atomic<qsizetype> count_{0};
    mutable std::mutex mutex_;
    QByteArray in_;
    std::thread thread_;
};
