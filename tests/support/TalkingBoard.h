// SPDX-License-Identifier: MIT
#pragma once
// A slow board that keeps talking, on the master side of a pseudo-terminal, in
// a thread of its own: it takes what it is sent at 115200 baud (11.5 kB/s) and
// meanwhile sends back its own bytes (by default at 50 kB/s) without flow control,
// each write non-blocking, as a UART pushes them whether anyone reads or not.
// A write the pseudo-terminal does not take whole is an overflow: a real line
// would have lost those bytes.

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <thread>
#include <unistd.h>

class TalkingBoard {
public:
    // Runs until it has received expectIn bytes and sent all of talk.
    TalkingBoard(int masterFd, qsizetype expectIn, QByteArray talk, int talkBytesPerSecond = 50000)
        : fd_(masterFd), expectIn_(expectIn), talk_(std::move(talk)), writePerStep_(talkBytesPerSecond * kStepMs / 1000),
          thread_([this] { run(); })
    {
    }
    ~TalkingBoard() { join(); }
    TalkingBoard(const TalkingBoard &) = delete;
    TalkingBoard &operator=(const TalkingBoard &) = delete;

    void join()
    {
        if (thread_.joinable())
            thread_.join();
    }
    // After join():
    QByteArray received() const { return in_; }
    qsizetype talked() const { return out_; }
    int overflows() const { return overflows_; }

private:
    static constexpr int kStepMs = 10;

    void run()
    {
        using namespace std::chrono;
        constexpr int kReadPerStep = 11500 * kStepMs / 1000; // 115200 baud
        const auto giveUp = steady_clock::now() + seconds(60);
        while ((in_.size() < expectIn_ || out_ < talk_.size()) && steady_clock::now() < giveUp) {
            char buffer[kReadPerStep];
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got > 0)
                in_.append(buffer, got);
            const qsizetype chunk = qMin<qsizetype>(writePerStep_, talk_.size() - out_);
            if (chunk > 0) {
                const ssize_t put = ::write(fd_, talk_.constData() + out_, size_t(chunk));
                if (put > 0)
                    out_ += put;
                if (put < chunk) // EAGAIN or a short write: the driver's buffer is full
                    ++overflows_;
            }
            std::this_thread::sleep_for(milliseconds(kStepMs));
        }
    }

    int fd_;
    qsizetype expectIn_;
    QByteArray talk_;
    int writePerStep_;
    QByteArray in_;
    qsizetype out_ = 0;
    std::atomic<int> overflows_{0};
    std::thread thread_;
};
